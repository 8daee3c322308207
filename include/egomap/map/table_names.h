// The tables of a map folder: their file names, the columns each reader requires (in the
// order the reader looks them up and converts them), and the paths a run reads.
#pragma once

#include <string>

namespace egomap {

inline constexpr char kLinkTable[] = "hd_link.csv";
inline constexpr char kLaneTable[] = "hd_lane.csv";
inline constexpr char kIntersectionTable[] = "hd_intersections.csv";
inline constexpr char kCrosswalkTable[] = "hd_crosswalks.csv";
inline constexpr char kStoplineTable[] = "hd_stopline.csv";
inline constexpr char kTrafficlightTable[] = "hd_trafficlight.csv";
inline constexpr char kSignTable[] = "hd_sign.csv";
inline constexpr char kArrowTable[] = "hd_arrow.csv";

// The seven tables a run reads, in the order of the queries of a frame; the eighth, the
// arrow table, is read by no run.
inline constexpr const char* kRunTables[] = {kLinkTable,     kLaneTable,         kIntersectionTable, kCrosswalkTable,
                                             kStoplineTable, kTrafficlightTable, kSignTable};

inline constexpr const char* kLinkColumns[] = {"link_id",        "link_fc",        "link_type",
                                               "link_speed_max", "link_speed_min", "link_direction",
                                               "link_lanenum",   "link_coords"};
inline constexpr const char* kLaneColumns[] = {"lane_id",        "lane_length",    "lane_type",
                                               "lane_width",     "lane_turn",      "lane_ref_link",
                                               "lane_speed_max", "lane_speed_min", "lane_coords"};
inline constexpr const char* kIntersectionColumns[] = {"inter_id", "inter_type", "inter_in_shape",
                                                       "inter_ref_link", "inter_coords"};
inline constexpr const char* kCrosswalkColumns[] = {"cross_id", "cross_coords"};
inline constexpr const char* kStoplineColumns[] = {"stopline_id",    "stopline_ref_link", "stopline_ref_lane",
                                                   "stopline_color", "stopline_type",     "stopline_coords"};
inline constexpr const char* kTrafficlightColumns[] = {"trafficlight_id",   "trafficlight_ref_link",
                                                       "trafficlight_ref_lane", "trafficlight_type",
                                                       "trafficlight_head", "trafficlight_coords"};
inline constexpr const char* kSignColumns[] = {"sign_id", "sign_type", "sign_type1", "sign_ref_link",
                                               "sign_coords"};
inline constexpr const char* kArrowColumns[] = {"arrow_id", "arrow_ref_lane", "arrow_direction", "arrow_coords"};

// The map tables a run reads, each the map directory joined with "/<file name>".
struct MapPaths {
    std::string link;
    std::string lane;
    std::string inters;
    std::string crosswalks;
    std::string stopline;
    std::string trafficlight;
    std::string sign;
};

MapPaths mapPathsIn(const std::string& dir);

}  // namespace egomap
