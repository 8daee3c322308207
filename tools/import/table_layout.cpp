#include "table_layout.h"

namespace egomap::import {

namespace {

const std::array<TableLayout, kTableCount>& layouts() {
    static const std::array<TableLayout, kTableCount> all = {{
        {"hd_link.csv", "link",
         {"link_id", "link_fc", "link_type", "link_speed_max", "link_speed_min", "link_direction", "link_lanenum",
          "link_coords"}},
        {"hd_lane.csv", "lane",
         {"lane_id", "lane_length", "lane_type", "lane_width", "lane_turn", "lane_ref_link", "lane_speed_max",
          "lane_speed_min", "lane_coords"}},
        {"hd_intersections.csv", "intersection",
         {"inter_id", "inter_type", "inter_in_shape", "inter_ref_link", "inter_coords"}},
        {"hd_crosswalks.csv", "crosswalk", {"cross_id", "cross_coords"}},
        {"hd_stopline.csv", "stopline",
         {"stopline_id", "stopline_ref_link", "stopline_ref_lane", "stopline_color", "stopline_type",
          "stopline_coords"}},
        {"hd_trafficlight.csv", "trafficlight",
         {"trafficlight_id", "trafficlight_ref_link", "trafficlight_ref_lane", "trafficlight_type",
          "trafficlight_head", "trafficlight_coords"}},
        {"hd_sign.csv", "sign", {"sign_id", "sign_type", "sign_type1", "sign_ref_link", "sign_coords"}},
        {"hd_arrow.csv", "arrow", {"arrow_id", "arrow_ref_lane", "arrow_direction", "arrow_coords"}},
    }};
    return all;
}

}  // namespace

const TableLayout& layoutOf(Table table) { return layouts()[static_cast<std::size_t>(table)]; }

const std::array<Table, kTableCount>& allTables() {
    static const std::array<Table, kTableCount> all = {Table::link,     Table::lane,         Table::intersection,
                                                       Table::crosswalk, Table::stopline,    Table::trafficlight,
                                                       Table::sign,      Table::arrow};
    return all;
}

}  // namespace egomap::import
