#include "output/ego_annotation.h"

#include "egomap/driver/ego_columns.h"

namespace egomap {

void appendEgoMapRows(std::string& rows, const ObjStateRow& row, const FrameLookups& found) {
    // Without a link or a lane the frame leaves no trace.
    if (!writesRows(found)) return;
    const FrameColumns c = frameColumns(found);
    for (const TrafficlightColumns& light : trafficlightRows(found.trafficlights)) {
        EgoMapWriter::append_row(rows, row.simTime, row.simFrame, row.playerId, row.posX, row.posY, row.posH, c.lane.id,
                                 c.lane.type, c.lane.width, c.lane.turn, c.link.id, c.link.fc, c.link.type,
                                 c.link.speedMax, c.link.speedMin, c.interId, c.crossId, c.stopline.id, c.stopline.type,
                                 c.stopline.refLink, c.stopline.refLane, c.stopline.x1, c.stopline.y1, c.stopline.x2,
                                 c.stopline.y2, light.id, light.type, light.refLink, light.head, light.x, light.y,
                                 c.sign.id, c.sign.type1, c.sign.refLink, c.sign.x, c.sign.y);
    }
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
