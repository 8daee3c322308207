#include "driver/ego_annotation.h"

#include "egomap/query/rules.h"

namespace egomap {

namespace {

// A list field may be shorter than the column needs: the column then keeps its not-found value.
int elementOr(const std::vector<int>& list, std::size_t index) {
    return index < list.size() ? list[index] : kMissingInt;
}
double xOr(const std::vector<Point>& points, std::size_t index) {
    return index < points.size() ? points[index].x : kMissingDouble;
}
double yOr(const std::vector<Point>& points, std::size_t index) {
    return index < points.size() ? points[index].y : kMissingDouble;
}

struct StoplineColumns {
    int id = kMissingInt;
    int type = kMissingInt;
    int refLink = kMissingInt;
    int refLane = kMissingInt;
    double x1 = kMissingDouble;
    double y1 = kMissingDouble;
    double x2 = kMissingDouble;
    double y2 = kMissingDouble;
};

struct TrafficlightColumns {
    int id = kMissingInt;
    int type = kMissingInt;
    int refLink = kMissingInt;
    int head = kMissingInt;
    double x = kMissingDouble;
    double y = kMissingDouble;
};

struct SignColumns {
    int id = kMissingInt;
    int type1 = kMissingInt;
    int refLink = kMissingInt;
    double x = kMissingDouble;
    double y = kMissingDouble;
};

StoplineColumns stoplineColumns(const std::vector<StoplineInfo>& stoplines) {
    StoplineColumns c;
    if (stoplines.empty() || isStoplinePlaceholder(stoplines.front().stopline_id)) return c;
    const StoplineInfo& s = stoplines.front();
    c.id = s.stopline_id;
    c.type = s.stopline_type;
    c.refLink = s.stopline_ref_link;
    c.refLane = elementOr(s.stopline_ref_lane, 0);
    c.x1 = xOr(s.stopline_coords, 0);
    c.y1 = yOr(s.stopline_coords, 0);
    c.x2 = xOr(s.stopline_coords, 1);
    c.y2 = yOr(s.stopline_coords, 1);
    return c;
}

SignColumns signColumns(const std::vector<SignalInfo>& signs) {
    SignColumns c;
    if (signs.empty() || isSignPlaceholder(signs.front().sign_id)) return c;
    const SignalInfo& s = signs.front();
    c.id = s.sign_id;
    c.type1 = s.sign_type1;
    c.refLink = s.sign_ref_link;
    c.x = xOr(s.sign_coords, 0);
    c.y = yOr(s.sign_coords, 0);
    return c;
}

TrafficlightColumns trafficlightColumns(const TrafficlightInfo& light) {
    TrafficlightColumns c;
    c.id = light.trafficlight_id;
    c.type = light.trafficlight_type;
    c.refLink = light.trafficlight_ref_link;
    c.head = elementOr(light.trafficlight_head, 0);
    c.x = xOr(light.trafficlight_coords, 0);
    c.y = yOr(light.trafficlight_coords, 0);
    return c;
}

}  // namespace

void appendEgoMapRows(std::string& rows, const ObjStateRow& row, const FrameLookups& found) {
    // Without a link or a lane the frame leaves no trace.
    if (found.links.empty() || found.lanes.empty()) return;

    const RoadInfo& link = found.links.front();
    const LaneInfo& lane = found.lanes.front();
    // Placeholders of intersections and crosswalks are written as they are; only a list
    // without any record (an unusable table) gives the not-found id.
    const int interId = found.inters.empty() ? kMissingInt : found.inters.front().inter_id;
    const int crossId = found.crosswalks.empty() ? kMissingInt : found.crosswalks.front().cross_id;
    const StoplineColumns stop = stoplineColumns(found.stoplines);
    const SignColumns sign = signColumns(found.signs);

    auto appendRow = [&](const TrafficlightColumns& light) {
        EgoMapWriter::append_row(rows, row.simTime, row.simFrame, row.playerId, row.posX, row.posY, row.posH,
                                 lane.lane_id, lane.lane_type, lane.lane_width, lane.lane_turn, link.link_id,
                                 link.link_fc, link.link_type, link.link_speed_max, link.link_speed_min, interId,
                                 crossId, stop.id, stop.type, stop.refLink, stop.refLane, stop.x1, stop.y1, stop.x2,
                                 stop.y2, light.id, light.type, light.refLink, light.head, light.x, light.y, sign.id,
                                 sign.type1, sign.refLink, sign.x, sign.y);
    };

    // Set once per frame: a placeholder light (which never follows a real one) keeps the
    // not-found values.
    TrafficlightColumns light;
    for (const TrafficlightInfo& t : found.trafficlights) {
        if (!isTrafficlightPlaceholder(t.trafficlight_id)) light = trafficlightColumns(t);
        appendRow(light);
    }
    if (found.trafficlights.empty()) appendRow(light);
}

void writeEgoFrame(const ObjStateRow& row, const FrameLookups& found, EgoMapWriter& egoMap, LaneMapWriter& laneMap,
                   LaneExportState& laneExport, std::ostream& out) {
    // Without a link or a lane the frame leaves no trace, not even in the lane export state.
    if (found.links.empty() || found.lanes.empty()) return;
    exportLaneBoundaries(laneExport, row, found.lanes.front(), laneMap, out);
    std::string rows;
    appendEgoMapRows(rows, row, found);
    egoMap.write_rows(rows);
}

}  // namespace egomap
