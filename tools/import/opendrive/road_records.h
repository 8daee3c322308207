// A road's link record (its reference line) and the lane records of its lane sections (each
// lane's centre line in its driving direction).
#pragma once

#include <optional>
#include <string>
#include <utility>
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

// A lane section's egomap lane ids by OpenDRIVE lane id: a handful, so a plain list.
class SectionLaneIds {
public:
    void add(int odr_id, int lane_id) { ids_.emplace_back(odr_id, lane_id); }
    // The egomap lane id, or 0 for a lane not imported.
    int find(int odr_id) const {
        for (const auto& [odr, lane] : ids_)
            if (odr == odr_id) return lane;
        return 0;
    }

private:
    std::vector<std::pair<int, int>> ids_;
};

// An imported road, for the records that refer to it (signals, objects, junctions).
struct ImportedRoad {
    const Road* road = nullptr;
    ReferenceLine line;
    // The link of the lanes driven along s and of those driven against s (0: the road has no
    // such lane). A road with no imported lane has one link, its reference line, as link_along.
    int link_along = 0, link_against = 0;
    std::vector<SectionLaneIds> lane_ids;  // per section

    explicit ImportedRoad(const Road& r) : road(&r), line(r.plan_view) {}
    // The link of the side driven along s (or against), else the road's other link.
    int linkOf(bool along) const {
        const int wanted = along ? link_along : link_against;
        return wanted != 0 ? wanted : (along ? link_against : link_along);
    }
};

// A road's lines sampled, before its records get their ids.
struct SampledRoad {
    struct Lane {
        Sourced<LaneInfo> lane;
        std::size_t section;
        int odr_id;
        bool along;  // driven along s
    };
    struct Link {
        Sourced<RoadInfo> link;
        bool along = true;
    };
    ImportedRoad road;
    std::vector<Link> links;  // one per side driven, or the reference line's
    std::vector<Lane> lanes;
    std::size_t vertices = 0;  // of the reference line and the lanes
    std::size_t lines = 0;     // how many lines were sampled

    explicit SampledRoad(const Road& r) : road(r) {}
};

// Samples the road's reference line and lane centre lines, each drawing on vertices_left (the
// budget of the import's vertices, which a line that needs more leaves the road out with).
// Reports lanes and roads left out. Touches nothing else: roads may be sampled side by side.
std::optional<SampledRoad> sampleRoad(const Road& road, const LaneFilter& filter, const SamplingLimits& limits,
                                      std::size_t& vertices_left, ImportReport& report);

struct RoadImporter {
    const LaneFilter& filter;
    const SamplingLimits& limits;
    std::size_t vertices_left;  // of the import's budget
    CompactIds link_ids;
    CompactIds lane_ids;

    // Adds the road's link and lanes to the map, or reports the road skipped and adds nothing.
    std::optional<ImportedRoad> add(const Road& road, ImportedMap& map, ImportReport& report);
    // The same for a road sampled ahead, on another thread, on a budget of its own (ahead_report
    // holds its messages): taken as it is when it fits into the budget left, which makes it
    // what add() would have made; sampled again by add() otherwise.
    std::optional<ImportedRoad> add(const Road& road, std::optional<SampledRoad>&& ahead,
                                    const ImportReport& ahead_report, ImportedMap& map, ImportReport& report);

private:
    ImportedRoad giveIds(SampledRoad&& sampled, ImportedMap& map);
};

// The road's speed limit at s in km/h from its type records, or -1.
double roadSpeedAt(const Road& road, double s);
// The same for traffic along s or against it: a road without a speed record takes the speed
// of the road that traffic comes from (Road::inherited_kmh_*), so a junction road carries the
// speed of its approach.
double drivenSpeedAt(const Road& road, double s, bool along);
// Works out Road::inherited_kmh_* for every road without a speed record: the speed where it
// meets its predecessor (traffic along s) or successor (against s), through chains of such
// roads.
void inheritSpeeds(std::vector<Road>& roads);
// The section holding s (the last one starting at or before it), or the first.
std::size_t sectionAt(const Road& road, double s);

std::vector<Point> toPoints(const std::vector<CurveSample>& samples);
double polylineLength(const std::vector<Point>& points);

}  // namespace egomap::import::odr
