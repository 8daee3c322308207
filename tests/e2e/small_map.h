// A small map shared by the end-to-end fault tests: a straight road along +x with two lanes,
// an intersection, a crosswalk, a stop line, two traffic lights and a sign. An ego at
// (10, 0.5) heading along +x is on link 10 and lane 101.
#pragma once

#include <map>
#include <string>

#include "support/test_support.h"

namespace egomap {

inline const std::map<std::string, std::string> kSmallMap = {
    {"hd_link.csv",
     "link_id,link_fc,link_type,link_speed_max,link_speed_min,link_direction,link_lanenum,link_coords\n"
     "10,2,1,60.5,20,1,2,\"[[0, 0], [100, 0]]\"\n"
     "11,3,1,80,0,2,1,\"[[0, 5], [100, 5]]\"\n"},
    {"hd_lane.csv",
     "lane_id,lane_length,lane_type,lane_width,lane_turn,lane_ref_link,lane_speed_max,lane_speed_min,lane_coords\n"
     "101,100.0,1,3.5,0,10,60,20,\"[[0, 0.5], [50, 0.5], [100, 0.5]]\"\n"
     "102,100.0,2,3.5,1,10,60,0,\"[[0, 3.5], [100, 3.5]]\"\n"},
    {"hd_intersections.csv",
     "inter_id,inter_type,inter_in_shape,inter_ref_link,inter_coords\n"
     "7,1,0,\"[10,11]\",\"[[90, -5], [110, -5], [110, 10], [90, 10]]\"\n"},
    {"hd_crosswalks.csv", "cross_id,cross_coords\n8,\"[[28, -2], [32, -2], [32, 6], [28, 6]]\"\n"},
    {"hd_stopline.csv",
     "stopline_id,stopline_ref_link,stopline_ref_lane,stopline_color,stopline_type,stopline_coords\n"
     "5,10,\"[101,102]\",1,2,\"[[33, -1], [33, 5]]\"\n"},
    {"hd_trafficlight.csv",
     "trafficlight_id,trafficlight_ref_link,trafficlight_ref_lane,trafficlight_type,trafficlight_head,"
     "trafficlight_coords\n"
     "3,10,\"[101]\",4,\"[1,2]\",\"[[80, 6], [81, 6], [81, 7], [80, 7]]\"\n"
     "4,10,\"[102]\",4,\"[3]\",\"[[40, -6], [41, -6], [41, -5], [40, -5]]\"\n"},
    {"hd_sign.csv", "sign_id,sign_type,sign_type1,sign_ref_link,sign_coords\n6,1,12,10,\"[[13, 2]]\"\n"},
};

// A recording of `rows` rows on the small map: every third row another player's, the ego
// driving along the road and changing between lanes 101 and 102 every few frames.
inline std::string smallMapRecording(int rows) {
    std::string text = test::kObjStateHeader;
    for (int i = 0; i < rows; ++i) {
        const int player = i % 3 == 2 ? 2 : 1;
        const double x = (i % 400) * 0.25;
        const char* y = i % 10 < 6 ? ",0.5" : ",3.5";
        text += std::to_string(i * 0.01) + "," + std::to_string(i) + "," + std::to_string(player) + "," +
                std::to_string(x) + y + ",0,0,0,0\n";
    }
    return text;
}

}  // namespace egomap
