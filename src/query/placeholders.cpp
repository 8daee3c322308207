// Placeholder records: the id is the feature's placeholder id (k × 10000 for its digit k),
// further numbers count up from it in field order (speed limits aside), and the one point is
// (k, k).
#include "query/placeholders.h"

#include "egomap/query/rules.h"

namespace egomap {

// With id 10000 the link reference is a list holding 10001, the type is 10002 and the shape 10003.
// The count follows the order of the assignments here.
InterInfo intersectionPlaceholder() {
    InterInfo r;
    r.inter_id = kIntersectionPlaceholderId;
    r.inter_ref_link = {kIntersectionPlaceholderId + 1};
    r.inter_type = kIntersectionPlaceholderId + 2;
    r.inter_in_shape = kIntersectionPlaceholderId + 3;
    r.inter_coords = {Point(1.0, 1.0, 0.0)};
    return r;
}

// There are no further numeric fields to count up, so the id and the point are all that is set.
CrosswalkInfo crosswalkPlaceholder() {
    CrosswalkInfo r;
    r.cross_id = kCrosswalkPlaceholderId;
    r.cross_coords = {Point(2.0, 2.0, 0.0)};
    return r;
}

// A list field takes one number of the count and holds it as its only element: the lane list is
// {30002} and the head list {30004}.
TrafficlightInfo trafficlightPlaceholder() {
    TrafficlightInfo r;
    r.trafficlight_id = kTrafficlightPlaceholderId;
    r.trafficlight_ref_link = kTrafficlightPlaceholderId + 1;
    r.trafficlight_ref_lane = {kTrafficlightPlaceholderId + 2};
    r.trafficlight_type = kTrafficlightPlaceholderId + 3;
    r.trafficlight_head = {kTrafficlightPlaceholderId + 4};
    r.trafficlight_coords = {Point(3.0, 3.0, 0.0)};
    return r;
}

RoadInfo linkPlaceholder() {
    RoadInfo r;
    r.link_id = kLinkPlaceholderId;
    r.link_fc = kLinkPlaceholderId + 1;
    r.link_type = kLinkPlaceholderId + 2;
    // Fixed limits that take no number from the count: the type is 40002 and the direction after
    // them 40003.
    r.link_speed_max = 180;
    r.link_speed_min = 0;
    r.link_direction = kLinkPlaceholderId + 3;
    r.link_lanenum = kLinkPlaceholderId + 4;
    r.link_coords = {Point(4.0, 4.0, 0.0)};
    return r;
}

LaneInfo lanePlaceholder() {
    LaneInfo r;
    r.lane_id = kLanePlaceholderId;
    // Length and width are doubles but still take their turn in the count, as 50001.0 and 50003.0.
    r.lane_length = static_cast<double>(kLanePlaceholderId + 1);
    r.lane_type = kLanePlaceholderId + 2;
    r.lane_width = static_cast<double>(kLanePlaceholderId + 3);
    r.lane_turn = kLanePlaceholderId + 4;
    r.lane_ref_link = kLanePlaceholderId + 5;
    r.lane_speed_max = 180;
    r.lane_speed_min = 0;
    r.lane_coords = {Point(5.0, 5.0, 0.0)};
    return r;
}

// selectSigns returns this record when its range search finds no sign at all.
SignalInfo signPlaceholder() {
    SignalInfo r;
    r.sign_id = kSignPlaceholderId;
    r.sign_type = kSignPlaceholderId + 1;
    r.sign_type1 = kSignPlaceholderId + 2;
    r.sign_ref_link = kSignPlaceholderId + 3;
    r.sign_coords = {Point(6.0, 6.0, 0.0)};
    return r;
}

// The direction is a list, so it holds the single element 70002.
ArrowInfo arrowPlaceholder() {
    ArrowInfo r;
    r.arrow_id = kArrowPlaceholderId;
    r.arrow_ref_lane = kArrowPlaceholderId + 1;
    r.arrow_direction = {kArrowPlaceholderId + 2};
    r.arrow_coords = {Point(7.0, 7.0, 0.0)};
    return r;
}

// Takes no arguments, like the other placeholders, because the selections receive these functions
// as plain function pointers and call them only when nothing matched.
StoplineInfo stoplinePlaceholder() {
    StoplineInfo r;
    r.stopline_id = kStoplinePlaceholderId;
    r.stopline_ref_link = kStoplinePlaceholderId + 1;
    r.stopline_ref_lane = {kStoplinePlaceholderId + 2};
    r.stopline_color = kStoplinePlaceholderId + 3;
    r.stopline_type = kStoplinePlaceholderId + 4;
    r.stopline_coords = {Point(8.0, 8.0, 0.0)};
    return r;
}

}  // namespace egomap
