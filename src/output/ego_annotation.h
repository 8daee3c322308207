// The annotation of one ego frame: the seven map queries, then the rows of both outputs.
#pragma once

#include <iostream>
#include <string>

#include "egomap/map/records.h"
#include "egomap/query/frame_lookup.h"
#include "output/frame.h"
#include "output/lane_export.h"

namespace egomap {

// Appends the frame's EgoMap.csv rows to rows: one per traffic light (one when there is
// none); nothing when links or lanes is empty.
void appendEgoMapRows(std::string& rows, const ObjStateRow& row, const FrameLookups& found);

// What writeEgoFrame writes, appended to text: the lane export's rows to laneRows, the
// EgoMap rows to egoRows; returns the number of warnings of the export.
int appendEgoFrame(const ObjStateRow& row, const FrameLookups& found, LaneExportState& laneExport, std::string& egoRows,
                   std::string& laneRows);

// Writes the frame: nothing when links or lanes is empty; otherwise the lane export first
// (its warnings to out), then the EgoMap rows.
void writeEgoFrame(const ObjStateRow& row, const FrameLookups& found, EgoMapWriter& egoMap, LaneMapWriter& laneMap,
                   LaneExportState& laneExport, std::ostream& out = std::cout);

}  // namespace egomap
