// The lane boundary export: centre, left and right points of each lane the ego enters.
#pragma once

#include <iostream>
#include <string>

#include "egomap/map/records.h"
#include "output/frame.h"

namespace egomap {

// Lives for the whole run; only the export changes it.
struct LaneExportState {
    int lastExportedLaneId = -1;
};

// The line written to standard output, without its line end, for each segment of length 0.
inline constexpr const char* kZeroLengthWarning = "Warning: Zero length segment between points";

// Whether the lane is due for export (its id differs from the last exported one); records it
// as exported last either way.
bool laneExportDue(LaneExportState& state, int laneId);

// Appends the LaneMap.csv rows of the lane's segments to rows; returns the number of
// segments of length 0, which give a warning each instead of a row.
int appendLaneBoundaries(std::string& rows, const ObjStateRow& row, const LaneInfo& lane);

// Writes the rows of the lane to LaneMap.csv, and its warnings to out, when its id differs
// from the last exported one.
void exportLaneBoundaries(LaneExportState& state, const ObjStateRow& row, const LaneInfo& lane, LaneMapWriter& laneMap,
                          std::ostream& out = std::cout);

}  // namespace egomap
