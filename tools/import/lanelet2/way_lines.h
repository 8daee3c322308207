// Each live way as a polyline of positioned nodes. A way that names a missing, deleted or
// unpositioned node, or has fewer than two nodes, is left out with one message naming it; the
// reason is kept so that a lanelet or a regulatory element that needs the way can say why.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "egomap/geometry/vec2.h"
#include "import_report.h"
#include "lanelet2/osm_model.h"

namespace egomap::import::lanelet2 {

struct WayLine {
    OsmId id;
    std::vector<OsmId> nodes;
    std::vector<Vec2> points;  // one per node, in the way's order
    const OsmTags* tags = nullptr;
};

struct WayLines {
    std::unordered_map<OsmId, WayLine, OsmIdHash> lines;
    std::unordered_map<OsmId, std::string, OsmIdHash> unusable;  // way id -> why it was left out

    const WayLine* find(const OsmId& id) const;
    // Why a way cannot be used ("is missing", "is deleted", ...), empty when it can.
    std::string whyUnusable(const OsmData& data, const OsmId& id) const;
};

WayLines resolveWays(const OsmData& data, ImportReport& report);

// The points of a multipolygon's usable outer ways, one way after the other.
std::vector<Vec2> outerOutline(const OsmRelation& multipolygon, const WayLines& ways);

}  // namespace egomap::import::lanelet2
