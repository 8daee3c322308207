// The records that stand on a road: stop lines, traffic lights and signs from its signals;
// crosswalks, stop lines, signs and arrows from its objects. Lights and stop lines name the
// approach they control (the link and lanes whose traffic stops for them), which may be a
// road further up: they are kept until every road is imported (FeatureRecords::finish).
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "compact_ids.h"
#include "import_report.h"
#include "imported_map.h"
#include "opendrive/road_positions.h"
#include "opendrive/road_records.h"

namespace egomap::import::odr {

struct FeatureIds {
    CompactIds intersections, crosswalks, stoplines, trafficlights, signs, arrows;
};

// What other roads' records need of a road once it is released: its links and the lanes at
// each end.
struct RoadEnds {
    struct LaneEnd {
        int odr_id = 0, lane_id = 0, link = 0;
        bool along = true;
    };
    std::vector<LaneEnd> start, end;
};
RoadEnds endsOf(const ImportedRoad& road);

// Lanes an approach is made of: a link and lanes of it, or (road not empty) the lanes of
// another road arriving at one of its ends, found once every road is imported (link and lanes
// are then what stands when that road is not there).
struct ApproachTarget {
    int link = 0;
    std::vector<int> lanes;
    std::string road;
    bool at_end = false;  // traffic arrives at that road's end (driving along s), else its start
    int odr_lane = 0;     // that road's lane, or 0: every lane arriving there
};

// The approaches of lanes of a road: on an ordinary road their own link per side; on a junction
// road the incoming road side each lane comes from.
std::vector<ApproachTarget> approachesOf(const ImportedRoad& road, const std::vector<LaneAtS>& lanes);

class FeatureRecords {
public:
    FeatureRecords(const LaneFilter& filter, FeatureIds& ids) : filter_(filter), ids_(ids) {}

    // The road's signals, signal references and objects; arrows, crosswalks and signs from
    // objects go into the map at once, lights, stop lines and signs from signals wait for
    // finish().
    void addRoad(const ImportedRoad& road, ImportedMap& map, ImportReport& report);
    // Writes the lights (one per approach, grouped by controller), stop lines and signs from
    // signals (one per approach, when signal references name them), and the summary of object
    // classes taken.
    // junction_roads: the imported roads inside junctions, for stop lines that stand on
    // another road of their junction than the one whose lanes they cross.
    void finish(const std::unordered_map<std::string, std::string>& controller_of,
                const std::vector<ImportedRoad>& junction_roads, ImportedMap& map, ImportReport& report);

private:
    template <class Record>
    struct Waiting {
        Sourced<Record> record;
        std::string signal_id;
        std::vector<ApproachTarget> targets;
        std::string junction;  // a stop line that crosses no lane of its junction road: its junction
    };
    struct Taken {
        std::size_t count = 0;
        std::string into;
    };
    void addSignals(const ImportedRoad& road, ImportReport& report);
    void addObjects(const ImportedRoad& road, ImportedMap& map, ImportReport& report);
    // A stop line's parts, one per lane it crosses (the part across that lane), or the whole
    // line when it crosses none; finish() joins the parts that lead to one approach.
    std::vector<Waiting<StoplineInfo>> stoplineParts(const ImportedRoad& road, const std::string& source,
                                                     const std::vector<LaneCrossing>& lanes,
                                                     const std::vector<Point>& points) const;
    // The link and lanes of each approach of the targets, links in the order first named.
    std::vector<std::pair<int, std::vector<int>>> resolve(const std::vector<ApproachTarget>& targets) const;

    const LaneFilter& filter_;
    FeatureIds& ids_;
    std::unordered_map<std::string, RoadEnds> ends_;  // by road id
    std::vector<Waiting<TrafficlightInfo>> lights_;
    std::vector<Waiting<SignalInfo>> signs_;  // from signals
    std::vector<Waiting<StoplineInfo>> stoplines_;
    std::unordered_map<std::string, std::vector<ApproachTarget>> referenced_;  // by signal id
    std::map<std::string, Taken> taken_;                                       // object classes taken, by name
    // The steps along lane centre lines that the search for the lanes a stop line crosses may
    // take in all: a hostile file of long roads and many lines cannot make it take hours.
    std::size_t crossing_steps_ = std::size_t{20} * 1000 * 1000;
};

}  // namespace egomap::import::odr
