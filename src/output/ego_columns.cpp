/*
 * Turns the query results of one frame into the plain values that the output columns are written
 * from. The frame-wide values come from the first record of each list, so the order set by the
 * queries decides which feature is written; traffic lights alone give one set of values per row.
 * Columns start at their not-found values and are overwritten only where a record supplies
 * something. Callers check writesRows first, then build the frame's columns once and pair them
 * with each traffic light row.
 */
#include "egomap/driver/ego_columns.h"

namespace egomap {

namespace {

// A list field may be shorter than the column needs: the column then keeps its not-found value.
int elementOr(const std::vector<int>& list, std::size_t index) {
    // Only the first entry of a list field reaches the output; an empty list gives kMissingInt.
    return index < list.size() ? list[index] : kMissingInt;
}
double xOr(const std::vector<Point>& points, std::size_t index) {
    return index < points.size() ? points[index].x : kMissingDouble;
}
double yOr(const std::vector<Point>& points, std::size_t index) {
    return index < points.size() ? points[index].y : kMissingDouble;
}

// The placeholder lane is not filtered here: a position that matches no lane is written with id
// 50000, unlike stop lines and signs.
LaneColumns laneColumns(const std::vector<LaneInfo>& lanes) {
    LaneColumns c;
    if (lanes.empty()) return c;
    const LaneInfo& l = lanes.front();
    c.id = l.lane_id;
    c.type = l.lane_type;
    c.width = l.lane_width;
    c.turn = l.lane_turn;
    return c;
}

LinkColumns linkColumns(const std::vector<RoadInfo>& links) {
    LinkColumns c;
    if (links.empty()) return c;
    const RoadInfo& l = links.front();
    c.id = l.link_id;
    c.fc = l.link_fc;
    c.type = l.link_type;
    c.speedMax = l.link_speed_max;
    c.speedMin = l.link_speed_min;
    return c;
}

StoplineColumns stoplineColumns(const std::vector<StoplineInfo>& stoplines) {
    StoplineColumns c;
    // Emptiness is tested first because front() on an empty vector is undefined. A placeholder
    // leaves the columns as an empty list does, so its id 80000 and point (8, 8) stay out of the
    // output.
    if (stoplines.empty() || isStoplinePlaceholder(stoplines.front().stopline_id)) return c;
    const StoplineInfo& s = stoplines.front();
    c.id = s.stopline_id;
    c.type = s.stopline_type;
    c.refLink = s.stopline_ref_link;
    c.refLane = elementOr(s.stopline_ref_lane, 0);
    c.x1 = xOr(s.stopline_coords, 0);
    c.y1 = yOr(s.stopline_coords, 0);
    // A stop line with a single point fills x1 and y1 and leaves this pair at kMissingDouble;
    // points after the second are ignored.
    c.x2 = xOr(s.stopline_coords, 1);
    c.y2 = yOr(s.stopline_coords, 1);
    return c;
}

SignColumns signColumns(const std::vector<SignalInfo>& signs) {
    SignColumns c;
    // The list is also empty when the signs in reach all lie behind the ego, so that case and the
    // placeholder give the same columns.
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

bool writesRows(const FrameLookups& found) { return !found.links.empty() && !found.lanes.empty(); }

FrameColumns frameColumns(const FrameLookups& found) {
    FrameColumns c;
    c.lane = laneColumns(found.lanes);
    c.link = linkColumns(found.links);
    // Placeholders of intersections and crosswalks are written as they are; only a list
    // without any record (an unusable table) gives the not-found id.
    c.interId = found.inters.empty() ? kMissingInt : found.inters.front().inter_id;
    c.crossId = found.crosswalks.empty() ? kMissingInt : found.crosswalks.front().cross_id;
    c.stopline = stoplineColumns(found.stoplines);
    c.sign = signColumns(found.signs);
    return c;
}

std::vector<TrafficlightColumns> trafficlightRows(const std::vector<TrafficlightInfo>& lights) {
    // Set once per frame: a placeholder light (which never follows a real one) keeps the
    // not-found values.
    TrafficlightColumns light;
    std::vector<TrafficlightColumns> rows;
    rows.reserve(lights.empty() ? 1 : lights.size());
    for (const TrafficlightInfo& t : lights) {
        if (!isTrafficlightPlaceholder(t.trafficlight_id)) light = trafficlightColumns(t);
        rows.push_back(light);
    }
    // Keeps the frame's lane and link values in the output when there is no light to carry them.
    if (lights.empty()) rows.push_back(light);
    return rows;
}

// Can be lower than the number of rows: a list holding just the placeholder counts 0 but still
// gives one row.
std::size_t trafficlightCount(const std::vector<TrafficlightInfo>& lights) {
    std::size_t count = 0;
    for (const TrafficlightInfo& t : lights) count += isTrafficlightPlaceholder(t.trafficlight_id) ? 0 : 1;
    return count;
}

}  // namespace egomap
