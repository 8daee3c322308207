// Map folders for the tests of egomap-check: a clean small map, and the same map with one
// problem of each kind that the check names.
#pragma once

#include <map>
#include <string>

#include "support/test_support.h"

namespace check_test {

using Tables = std::map<std::string, std::string>;

// A road along +x (links 10 and 11, lanes 101 and 102) with one of every other feature.
// An ego at (10, 0.5) heading along +x is on lane 101.
inline const Tables kCleanMap = {
    {"hd_link.csv",
     "link_id,link_fc,link_type,link_speed_max,link_speed_min,link_direction,link_lanenum,link_coords\n"
     "10,2,1,60.5,20,1,2,\"[[0, 0], [100, 0]]\"\n"
     "11,3,1,80,0,2,1,\"[[0, 5], [100, 5]]\"\n"},
    {"hd_lane.csv",
     "lane_id,lane_length,lane_type,lane_width,lane_turn,lane_ref_link,lane_speed_max,lane_speed_min,lane_coords\n"
     "101,100.0,1,3.5,0,10,60,20,\"[[0, 0.5], [50, 0.5], [100, 0.5]]\"\n"
     "102,100.0,2,3.5,1,11,60,0,\"[[0, 3.5], [100, 3.5]]\"\n"},
    {"hd_intersections.csv",
     "inter_id,inter_type,inter_in_shape,inter_ref_link,inter_coords\n"
     "7,1,0,\"[10,11]\",\"[[90, -5], [110, -5], [110, 10], [90, 10]]\"\n"},
    {"hd_crosswalks.csv", "cross_id,cross_coords\n8,\"[[28, -2], [32, -2], [32, 6], [28, 6]]\"\n"},
    {"hd_stopline.csv",
     "stopline_id,stopline_ref_link,stopline_ref_lane,stopline_color,stopline_type,stopline_coords\n"
     "5,10,\"[101]\",1,2,\"[[33, -1], [33, 5]]\"\n"},
    {"hd_trafficlight.csv",
     "trafficlight_id,trafficlight_ref_link,trafficlight_ref_lane,trafficlight_type,trafficlight_head,"
     "trafficlight_coords\n"
     "3,10,\"[101]\",4,\"[1,2]\",\"[[80, 6], [81, 6], [81, 7], [80, 7]]\"\n"},
    {"hd_sign.csv", "sign_id,sign_type,sign_type1,sign_ref_link,sign_coords\n6,1,12,10,\"[[13, 2]]\"\n"},
    {"hd_arrow.csv",
     "arrow_id,arrow_ref_lane,arrow_direction,arrow_coords\n9,101,\"[1]\",\"[[20, 0], [22, 0], [21, 1]]\"\n"},
};

// One problem of each kind, each on a line of its own (see the expectations in check_test.cpp).
inline const Tables kBrokenMap = {
    {"hd_link.csv",
     "link_id,link_fc,link_type,link_speed_max,link_speed_min,link_direction,link_lanenum,link_coords\n"
     "10,2,1,60,20,1,2,\"[[0, 0], [100, 0]]\"\n"
     "11,2,1,60,20,1,2,\"[[0, 20], [100, 20]]\"\n"
     "99999999999,2,1,60,20,1,2,\"[[0, 40], [100, 40]]\"\n"
     "12,2,1,60,20,1,2,\"[[0, 60]]\"\n"
     "13,2,1,20,60,1,2,\"[[0, 80], [100, 80]]\"\n"},
    {"hd_lane.csv",
     "lane_id,lane_length,lane_type,lane_width,lane_turn,lane_ref_link,lane_speed_max,lane_speed_min,lane_coords\n"
     "101,100,1,3.5,0,10,60,20,\"[[0, 0.5], [50, 0.5], [100, 0.5]]\"\n"
     "102,100,1,abc,0,10,60,20,\"[[0, 3.5], [100, 3.5]]\"\n"
     "103,100,1,3.5\n"
     "101,100,1,3.5,0,10,60,20,\"[[0, -0.5], [100, -0.5]]\"\n"
     "104,100,1,3.5,0,77,60,20,\"[[0, 21], [100, 21]]\"\n"
     "105,100,1,3.5,0,11,60,20,\"[[0, 19], [50, 19], [50, 19], [100, 19]]\"\n"
     "106,100,1,3.5,0,10,60,20,\"[[0, 60], [100, 60]]\"\n"
     "107,100,1,12,0,11,60,20,\"[[0, 20.5], [100, 20.5]]\"\n"},
    {"hd_intersections.csv",
     "inter_id,inter_type,inter_in_shape,inter_ref_link,inter_coords\n"
     "7,1,0,\"[10,11]\",\"[[90, -5], [110, -5], [110, 10], [90, 10]]\"\n"
     "8,1,0,\"[10]\",\"[[0, 10], [5, 10]]\"\n"},
    {"hd_crosswalks.csv", "cross_id,cross_coordinates\n8,\"[[28, -2], [32, -2], [32, 6], [28, 6]]\"\n"},
    {"hd_stopline.csv",
     "stopline_id,stopline_ref_link,stopline_ref_lane,stopline_color,stopline_type,stopline_coords\n"
     "5,10,\"[101,x]\",1,2,\"[[33, -1], [33, 5]]\"\n"
     "6,10,\"[101]\",1,2,\"[[50000, -1], [50000, 5]]\"\n"},
    {"hd_trafficlight.csv",
     "trafficlight_id,trafficlight_ref_link,trafficlight_ref_lane,trafficlight_type,trafficlight_head,"
     "trafficlight_coords\n"
     "3,10,\"[101]\",4,\"[1,2]\",\"[[80, 6], [81, 6], [81, 7], [80, 7]]\"\n"
     "4,10,\"[555]\",4,\"[3]\",\"[[40, -6], [41, -6]]\"\n"},
    {"hd_sign.csv",
     "sign_id,sign_type,sign_type1,sign_ref_link,sign_coords\n6,1,12,10,\"[[13, 2]]\"\n7,1,12,10,\"[[1e8, 2]]\"\n"},
    // no hd_arrow.csv
};

// Writes the tables of base into the folder `name` of dir, those named in changes replaced by
// (or added as) their text there; returns the folder's path.
inline std::string writeMap(const egomap::test::TempDir& dir, const std::string& name, const Tables& base,
                            const Tables& changes = {}) {
    Tables tables = base;
    for (const auto& [file, text] : changes) tables[file] = text;
    for (const auto& [file, text] : tables) dir.write(name + "/" + file, text);
    return dir.file(name);
}

}  // namespace check_test
