// The lane graph egomap-track follows: rows of hd_lane_graph.csv it refuses or that name
// lanes the map lacks, and lanes that end short of a lane continuing them (a likely gap).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "finding.h"
#include "map_tables.h"

namespace check {

// A lane with no next lane ends in a gap when another lane, running its way, starts ahead of
// its end: at most this far (metres), and within half the lane's width of its line.
inline constexpr double kLaneGapReach = 5.0;

struct LaneGraphSummary {
    bool fromTable = false;  // read from hd_lane_graph.csv; else inferred from the lanes' geometry
    std::size_t relations = 0;
};

struct LaneGraphCheck {
    std::vector<Finding> findings;  // the table's by line, then the lanes' gaps by their line
    LaneGraphSummary summary;
};

LaneGraphCheck checkLaneGraph(const CheckedMap& map, const std::string& mapDir);

}  // namespace check
