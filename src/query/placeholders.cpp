// Placeholder records: the id is k × 10000 for the feature's digit k, further numbers count
// up from it in field order (speed limits aside), and the one point is (k, k).
#include "query/placeholders.h"

namespace egomap {

InterInfo interPlaceholder() {
    InterInfo r;
    r.inter_id = 10000;
    r.inter_ref_link = {10001};
    r.inter_type = 10002;
    r.inter_in_shape = 10003;
    r.inter_coords = {Point(1.0, 1.0, 0.0)};
    return r;
}

CrosswalkInfo crosswalkPlaceholder() {
    CrosswalkInfo r;
    r.cross_id = 20000;
    r.cross_coords = {Point(2.0, 2.0, 0.0)};
    return r;
}

TrafficlightInfo trafficlightPlaceholder() {
    TrafficlightInfo r;
    r.trafficlight_id = 30000;
    r.trafficlight_ref_link = 30001;
    r.trafficlight_ref_lane = {30002};
    r.trafficlight_type = 30003;
    r.trafficlight_head = {30004};
    r.trafficlight_coords = {Point(3.0, 3.0, 0.0)};
    return r;
}

RoadInfo linkPlaceholder() {
    RoadInfo r;
    r.link_id = 40000;
    r.link_fc = 40001;
    r.link_type = 40002;
    r.link_speed_max = 180;
    r.link_speed_min = 0;
    r.link_direction = 40003;
    r.link_lanenum = 40004;
    r.link_coords = {Point(4.0, 4.0, 0.0)};
    return r;
}

LaneInfo lanePlaceholder() {
    LaneInfo r;
    r.lane_id = 50000;
    r.lane_length = 50001.0;
    r.lane_type = 50002;
    r.lane_width = 50003.0;
    r.lane_turn = 50004;
    r.lane_ref_link = 50005;
    r.lane_speed_max = 180;
    r.lane_speed_min = 0;
    r.lane_coords = {Point(5.0, 5.0, 0.0)};
    return r;
}

SignalInfo signPlaceholder() {
    SignalInfo r;
    r.sign_id = 60000;
    r.sign_type = 60001;
    r.sign_type1 = 60002;
    r.sign_ref_link = 60003;
    r.sign_coords = {Point(6.0, 6.0, 0.0)};
    return r;
}

ArrowInfo arrowPlaceholder() {
    ArrowInfo r;
    r.arrow_id = 70000;
    r.arrow_ref_lane = 70001;
    r.arrow_direction = {70002};
    r.arrow_coords = {Point(7.0, 7.0, 0.0)};
    return r;
}

StoplineInfo stoplinePlaceholder() {
    StoplineInfo r;
    r.stopline_id = 80000;
    r.stopline_ref_link = 80001;
    r.stopline_ref_lane = {80002};
    r.stopline_color = 80003;
    r.stopline_type = 80004;
    r.stopline_coords = {Point(8.0, 8.0, 0.0)};
    return r;
}

}  // namespace egomap
