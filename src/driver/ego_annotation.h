// The annotation of one ego frame: the seven map queries, then the rows of both outputs.
#pragma once

#include "driver/frame.h"
#include "driver/lane_export.h"
#include "egomap/map/records.h"
#include "egomap/query/frame_lookup.h"

namespace egomap {

// Writes the frame: nothing when links or lanes is empty; otherwise the lane export first
// (its warnings to out), then one EgoMap row per traffic light (one row when there is none).
void writeEgoFrame(const ObjStateRow& row, const FrameLookups& found, EgoMapWriter& egoMap, LaneMapWriter& laneMap,
                   LaneExportState& laneExport, std::ostream& out = std::cout);

}  // namespace egomap
