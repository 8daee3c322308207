#include "tables.h"

namespace check {

namespace {

constexpr CellKind kInt = CellKind::integer;
constexpr CellKind kDec = CellKind::decimal;
constexpr CellKind kTrunc = CellKind::truncatedDecimal;
constexpr CellKind kRefs = CellKind::referenceList;
constexpr CellKind kPoints = CellKind::coordinateList;

}  // namespace

const std::array<TableDescription, kTableCount>& tableDescriptions() {
    static const std::array<TableDescription, kTableCount> tables = {{
        {TableId::link, "hd_link.csv", "link", "link_id",
         {{"link_id", kInt}, {"link_fc", kInt}, {"link_type", kInt}, {"link_speed_max", kTrunc},
          {"link_speed_min", kTrunc}, {"link_direction", kInt}, {"link_lanenum", kInt}, {"link_coords", kPoints}},
         true},
        {TableId::lane, "hd_lane.csv", "lane", "lane_id",
         {{"lane_id", kInt}, {"lane_length", kDec}, {"lane_type", kInt}, {"lane_width", kDec}, {"lane_turn", kInt},
          {"lane_ref_link", kInt}, {"lane_speed_max", kInt}, {"lane_speed_min", kInt}, {"lane_coords", kPoints}},
         true},
        {TableId::inters, "hd_intersections.csv", "intersection", "inter_id",
         {{"inter_id", kInt}, {"inter_type", kInt}, {"inter_in_shape", kInt}, {"inter_ref_link", kRefs},
          {"inter_coords", kPoints}},
         true},
        {TableId::crosswalks, "hd_crosswalks.csv", "crosswalk", "cross_id",
         {{"cross_id", kInt}, {"cross_coords", kPoints}},
         true},
        {TableId::stopline, "hd_stopline.csv", "stop line", "stopline_id",
         {{"stopline_id", kInt}, {"stopline_ref_link", kInt}, {"stopline_ref_lane", kRefs}, {"stopline_color", kInt},
          {"stopline_type", kInt}, {"stopline_coords", kPoints}},
         true},
        {TableId::trafficlight, "hd_trafficlight.csv", "traffic light", "trafficlight_id",
         {{"trafficlight_id", kInt}, {"trafficlight_ref_link", kInt}, {"trafficlight_ref_lane", kRefs},
          {"trafficlight_type", kInt}, {"trafficlight_head", kRefs}, {"trafficlight_coords", kPoints}},
         true},
        {TableId::sign, "hd_sign.csv", "sign", "sign_id",
         {{"sign_id", kInt}, {"sign_type", kInt}, {"sign_type1", kInt}, {"sign_ref_link", kInt},
          {"sign_coords", kPoints}},
         true},
        {TableId::arrow, "hd_arrow.csv", "arrow", "arrow_id",
         {{"arrow_id", kInt}, {"arrow_ref_lane", kInt}, {"arrow_direction", kRefs}, {"arrow_coords", kPoints}},
         false},
    }};
    return tables;
}

const TableDescription& describeTable(TableId id) { return tableDescriptions()[static_cast<std::size_t>(id)]; }

}  // namespace check
