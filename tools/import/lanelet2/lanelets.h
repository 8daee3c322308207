// The lanelets of the map: each relation of type lanelet with one usable left and one usable
// right bound, both turned into the lanelet's direction: a bound that does not have the other
// one on its proper side (a way shared with an opposite neighbour, or drawn the wrong way) is
// reversed. A lanelet that lacks a bound, or whose bound way cannot be used, is left out with
// one message naming it.
#pragma once

#include <string>
#include <vector>

#include "import_report.h"
#include "lanelet2/osm_model.h"
#include "lanelet2/way_lines.h"

namespace egomap::import::lanelet2 {

struct Bound {
    OsmId way;
    bool reversed = false;  // the way runs against the lanelet
    std::vector<OsmId> nodes;
    std::vector<Vec2> points;  // in the lanelet's direction
};

struct Lanelet {
    OsmId id;
    std::string subtype;  // "road" when the relation names none
    const OsmTags* tags = nullptr;
    Bound left, right;
    bool bidirectional = false;             // one_way=no: driven both ways, a lane each way
    std::vector<OsmId> regulatoryElements;  // live regulatory element relations it names
};

std::vector<Lanelet> buildLanelets(const OsmData& data, const WayLines& ways, ImportReport& report);

// The outline of a lanelet: the left bound, then the right bound backwards.
std::vector<Vec2> laneletOutline(const Lanelet& lanelet);

}  // namespace egomap::import::lanelet2
