// A road's link record (its reference line) and the lane records of its lane sections (each
// lane's centre line in its driving direction).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "compact_ids.h"
#include "import_report.h"
#include "imported_map.h"
#include "opendrive/lane_layout.h"
#include "opendrive/odr_model.h"
#include "opendrive/plan_view.h"

namespace egomap::import::odr {

// The lane types to import (--lane-types), compared without case.
struct LaneFilter {
    bool all = false;
    std::vector<std::string> types;  // lower case
    bool takes(const std::string& type) const;
};

// An imported road, for the records that refer to it (signals, objects, junctions).
struct ImportedRoad {
    const Road* road = nullptr;
    ReferenceLine line;
    int link_id = 0;
    std::vector<std::map<int, int>> lane_ids;  // per section: OpenDRIVE lane id -> egomap lane id

    ImportedRoad(const Road& r, int link) : road(&r), line(r.plan_view), link_id(link) {}
};

struct RoadImporter {
    const LaneFilter& filter;
    const SamplingLimits& limits;
    std::size_t vertices_left;  // of the import's budget
    CompactIds link_ids;
    CompactIds lane_ids;

    // Adds the road's link and lanes to the map, or reports the road skipped and adds nothing.
    std::optional<ImportedRoad> add(const Road& road, ImportedMap& map, ImportReport& report);
};

// The road's speed limit at s in km/h from its type records, or -1.
double roadSpeedAt(const Road& road, double s);
// The section holding s (the last one starting at or before it), or the first.
std::size_t sectionAt(const Road& road, double s);

std::vector<Point> toPoints(const std::vector<CurveSample>& samples);
double polylineLength(const std::vector<Point>& points);

}  // namespace egomap::import::odr
