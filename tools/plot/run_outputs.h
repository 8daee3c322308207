// Reading back what a run wrote: the ego path of EgoMap.csv and the lanes of LaneMap.csv.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "egomap/geometry/vec2.h"

namespace egomap {

// One ego frame of EgoMap.csv (a frame with several traffic lights has several rows).
struct EgoFrame {
    double simFrame;
    Vec2 position;
    int laneId;
};

struct EgoPath {
    std::vector<EgoFrame> frames;
    // Features named in at least one row (not-found values left out).
    std::set<int> trafficlights;
    std::set<int> stoplines;
    std::set<int> signs;
};

// One export of LaneMap.csv: the rows one frame wrote for one lane.
struct LaneExport {
    double simFrame;
    int laneId;
    std::vector<Vec2> centre;
    std::vector<Vec2> left;
    std::vector<Vec2> right;
};

// What reading one output file gave: nothing when it could not be read, and a note for the
// user when it could not be read or had rows that made no sense.
struct OutputProblem {
    bool readable = true;
    std::string note;
};

// The cells of one line of an output table; the outputs have no quoting, so every comma splits.
std::vector<std::string> splitCells(const std::string& line);

OutputProblem readEgoPath(const std::string& path, EgoPath& path_out);
OutputProblem readLaneExports(const std::string& path, std::vector<LaneExport>& exports);

}  // namespace egomap
