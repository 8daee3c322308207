#include "output/ego_annotation.h"

#include "egomap/driver/ego_columns.h"

namespace egomap {

void appendEgoMapRows(std::string& rows, const ObjStateRow& row, const FrameLookups& found) {
    // Without a link or a lane the frame leaves no trace.
    if (!writesRows(found)) return;
    const FrameColumns c = frameColumns(found);
    for (const TrafficlightColumns& light : trafficlightRows(found.trafficlights)) {
        appendRow<kEgoMapColumns>(rows, EgoMapRow{row, c, light});
    }
}

int appendEgoFrame(const ObjStateRow& row, const FrameLookups& found, LaneExportState& laneExport, std::string& egoRows,
                   std::string& laneRows) {
    if (!writesRows(found)) return 0;
    const LaneInfo& lane = found.lanes.front();
    const int warnings = laneExportDue(laneExport, lane.lane_id) ? appendLaneBoundaries(laneRows, row, lane) : 0;
    appendEgoMapRows(egoRows, row, found);
    return warnings;
}

void writeEgoFrame(const ObjStateRow& row, const FrameLookups& found, EgoMapWriter& egoMap, LaneMapWriter& laneMap,
                   LaneExportState& laneExport, std::ostream& out) {
    // Without a link or a lane the frame leaves no trace, not even in the lane export state.
    if (!writesRows(found)) return;
    exportLaneBoundaries(laneExport, row, found.lanes.front(), laneMap, out);
    std::string rows;
    appendEgoMapRows(rows, row, found);
    egoMap.write_rows(rows);
}

}  // namespace egomap
