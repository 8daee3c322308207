// The lane boundary export: centre, left and right points of each lane the ego enters.
#pragma once

#include <iostream>

#include "driver/frame.h"
#include "egomap/map/records.h"

namespace egomap {

// Lives for the whole run; only the export changes it.
struct LaneExportState {
    int lastExportedLaneId = -1;
};

// Writes the rows of the lane to LaneMap.csv when its id differs from the last exported one;
// the warning for a segment of length 0 goes to out (the run's frame line stream).
void exportLaneBoundaries(LaneExportState& state, const ObjStateRow& row, const LaneInfo& lane, LaneMapWriter& laneMap,
                          std::ostream& out = std::cout);

}  // namespace egomap
