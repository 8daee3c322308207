// The map records: plain values that carry one table row each.
// Every field is named after the CSV column that fills it; lists are held by value.
#pragma once

#include <vector>

#include "egomap/map/point.h"

namespace egomap {

// A road link (hd_link.csv). A default link has every number 0.
struct RoadInfo {
    int link_id = 0;
    int link_fc = 0;
    int link_type = 0;
    int link_speed_max = 0;
    int link_speed_min = 0;
    int link_direction = 0;
    int link_lanenum = 0;
    std::vector<Point> link_coords;
};

// A lane (hd_lane.csv). A default lane has every number 0.
struct LaneInfo {
    int lane_id = 0;
    double lane_length = 0.0;
    int lane_type = 0;
    double lane_width = 0.0;  // full width; the boundaries lie half of it to either side
    int lane_turn = 0;
    int lane_ref_link = 0;
    int lane_speed_max = 0;
    int lane_speed_min = 0;
    std::vector<Point> lane_coords;  // centre line
};

// An intersection area (hd_intersections.csv).
struct InterInfo {
    int inter_id = 0;
    std::vector<int> inter_ref_link;
    int inter_type = 0;
    int inter_in_shape = 0;
    std::vector<Point> inter_coords;
};

// A crosswalk area (hd_crosswalks.csv).
struct CrosswalkInfo {
    int cross_id = 0;
    std::vector<Point> cross_coords;
};

// A stop line (hd_stopline.csv).
struct StoplineInfo {
    int stopline_id = 0;
    int stopline_ref_link = 0;
    std::vector<int> stopline_ref_lane;
    int stopline_color = 0;
    int stopline_type = 0;
    std::vector<Point> stopline_coords;
};

// A traffic sign (hd_sign.csv).
struct SignalInfo {
    int sign_id = 0;
    int sign_type = 0;
    int sign_type1 = 0;
    int sign_ref_link = 0;
    std::vector<Point> sign_coords;
};

// A traffic light (hd_trafficlight.csv).
struct TrafficlightInfo {
    int trafficlight_id = 0;
    int trafficlight_ref_link = 0;
    std::vector<int> trafficlight_ref_lane;
    int trafficlight_type = 0;
    std::vector<int> trafficlight_head;
    std::vector<Point> trafficlight_coords;
};

// A lane arrow (hd_arrow.csv).
struct ArrowInfo {
    int arrow_id = 0;
    int arrow_ref_lane = 0;
    std::vector<int> arrow_direction;
    std::vector<Point> arrow_coords;
};

}  // namespace egomap
