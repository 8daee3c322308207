// The columns of the run's two outputs, EgoMap.csv and LaneMap.csv, each listed once: its
// name, the kind of its value and how the value is obtained. The run's header and rows, the
// Python module's frames, the viewer's column groups and docs/output-columns.md follow these
// tables.
#pragma once

#include <array>
#include <cstddef>

#include "egomap/driver/ego_columns.h"
#include "egomap/driver/objstate.h"
#include "egomap/map/records.h"

namespace egomap {

// How a value is written: an integer in decimal, a decimal as printf's "%f" writes it.
enum class ColumnKind { integer, decimal };

// Where a value comes from: the ObjState row (recording: as read; pose: the ego's pose,
// shifted into the map), the record a query found, or the lane export's geometry.
enum class ColumnSource {
    recording,
    pose,
    lane,
    link,
    intersection,
    crosswalk,
    stopline,
    trafficlight,
    sign,
    boundary
};

// One column of an output whose rows are made of Row values.
template <typename Row>
struct OutputColumn {
    const char* name;
    ColumnKind kind;
    ColumnSource source;
    long long (*integer)(const Row&);  // the value of an integer column, else null
    double (*decimal)(const Row&);     // the value of a decimal column, else null
};

template <typename Row>
constexpr OutputColumn<Row> integerColumn(const char* name, ColumnSource source, long long (*value)(const Row&)) {
    return {name, ColumnKind::integer, source, value, nullptr};
}
template <typename Row>
constexpr OutputColumn<Row> decimalColumn(const char* name, ColumnSource source, double (*value)(const Row&)) {
    return {name, ColumnKind::decimal, source, nullptr, value};
}

// What one EgoMap.csv row is made of: the ego's ObjState row (posX and posY shifted), the
// columns the frame's rows share and the row's traffic light.
struct EgoMapRow {
    const ObjStateRow& objState;
    const FrameColumns& frame;
    const TrafficlightColumns& light;
};

// clang-format off
using EgoMapColumn = OutputColumn<EgoMapRow>;
inline constexpr std::array kEgoMapColumns{
    decimalColumn<EgoMapRow>("simTime", ColumnSource::recording, [](const EgoMapRow& r) { return r.objState.simTime; }),
    decimalColumn<EgoMapRow>("simFrame", ColumnSource::recording, [](const EgoMapRow& r) { return r.objState.simFrame; }),
    integerColumn<EgoMapRow>("playerId", ColumnSource::recording, [](const EgoMapRow& r) -> long long { return r.objState.playerId; }),
    decimalColumn<EgoMapRow>("posX", ColumnSource::pose, [](const EgoMapRow& r) { return r.objState.posX; }),
    decimalColumn<EgoMapRow>("posY", ColumnSource::pose, [](const EgoMapRow& r) { return r.objState.posY; }),
    decimalColumn<EgoMapRow>("posH", ColumnSource::pose, [](const EgoMapRow& r) { return r.objState.posH; }),
    integerColumn<EgoMapRow>("lane_id", ColumnSource::lane, [](const EgoMapRow& r) -> long long { return r.frame.lane.id; }),
    integerColumn<EgoMapRow>("lane_type", ColumnSource::lane, [](const EgoMapRow& r) -> long long { return r.frame.lane.type; }),
    decimalColumn<EgoMapRow>("lane_width", ColumnSource::lane, [](const EgoMapRow& r) { return r.frame.lane.width; }),
    integerColumn<EgoMapRow>("lane_turn", ColumnSource::lane, [](const EgoMapRow& r) -> long long { return r.frame.lane.turn; }),
    integerColumn<EgoMapRow>("road_id", ColumnSource::link, [](const EgoMapRow& r) -> long long { return r.frame.link.id; }),
    integerColumn<EgoMapRow>("road_fc", ColumnSource::link, [](const EgoMapRow& r) -> long long { return r.frame.link.fc; }),
    integerColumn<EgoMapRow>("road_type", ColumnSource::link, [](const EgoMapRow& r) -> long long { return r.frame.link.type; }),
    integerColumn<EgoMapRow>("road_speed_max", ColumnSource::link, [](const EgoMapRow& r) -> long long { return r.frame.link.speedMax; }),
    integerColumn<EgoMapRow>("road_speed_min", ColumnSource::link, [](const EgoMapRow& r) -> long long { return r.frame.link.speedMin; }),
    integerColumn<EgoMapRow>("interid", ColumnSource::intersection, [](const EgoMapRow& r) -> long long { return r.frame.interId; }),
    integerColumn<EgoMapRow>("crossid", ColumnSource::crosswalk, [](const EgoMapRow& r) -> long long { return r.frame.crossId; }),
    integerColumn<EgoMapRow>("stopline_id", ColumnSource::stopline, [](const EgoMapRow& r) -> long long { return r.frame.stopline.id; }),
    integerColumn<EgoMapRow>("stopline_type", ColumnSource::stopline, [](const EgoMapRow& r) -> long long { return r.frame.stopline.type; }),
    integerColumn<EgoMapRow>("stopline_ref_link", ColumnSource::stopline, [](const EgoMapRow& r) -> long long { return r.frame.stopline.refLink; }),
    integerColumn<EgoMapRow>("stopline_ref_lane", ColumnSource::stopline, [](const EgoMapRow& r) -> long long { return r.frame.stopline.refLane; }),
    decimalColumn<EgoMapRow>("stopline_x1", ColumnSource::stopline, [](const EgoMapRow& r) { return r.frame.stopline.x1; }),
    decimalColumn<EgoMapRow>("stopline_y1", ColumnSource::stopline, [](const EgoMapRow& r) { return r.frame.stopline.y1; }),
    decimalColumn<EgoMapRow>("stopline_x2", ColumnSource::stopline, [](const EgoMapRow& r) { return r.frame.stopline.x2; }),
    decimalColumn<EgoMapRow>("stopline_y2", ColumnSource::stopline, [](const EgoMapRow& r) { return r.frame.stopline.y2; }),
    integerColumn<EgoMapRow>("trafficlight_id", ColumnSource::trafficlight, [](const EgoMapRow& r) -> long long { return r.light.id; }),
    integerColumn<EgoMapRow>("traffic_light_type", ColumnSource::trafficlight, [](const EgoMapRow& r) -> long long { return r.light.type; }),
    integerColumn<EgoMapRow>("trafficlight_ref_link", ColumnSource::trafficlight, [](const EgoMapRow& r) -> long long { return r.light.refLink; }),
    integerColumn<EgoMapRow>("traffic_head", ColumnSource::trafficlight, [](const EgoMapRow& r) -> long long { return r.light.head; }),
    decimalColumn<EgoMapRow>("traffic_light_x", ColumnSource::trafficlight, [](const EgoMapRow& r) { return r.light.x; }),
    decimalColumn<EgoMapRow>("traffic_light_y", ColumnSource::trafficlight, [](const EgoMapRow& r) { return r.light.y; }),
    integerColumn<EgoMapRow>("sign_id", ColumnSource::sign, [](const EgoMapRow& r) -> long long { return r.frame.sign.id; }),
    integerColumn<EgoMapRow>("sign_type1", ColumnSource::sign, [](const EgoMapRow& r) -> long long { return r.frame.sign.type1; }),
    integerColumn<EgoMapRow>("sign_ref_link", ColumnSource::sign, [](const EgoMapRow& r) -> long long { return r.frame.sign.refLink; }),
    decimalColumn<EgoMapRow>("sign_x", ColumnSource::sign, [](const EgoMapRow& r) { return r.frame.sign.x; }),
    decimalColumn<EgoMapRow>("sign_y", ColumnSource::sign, [](const EgoMapRow& r) { return r.frame.sign.y; }),
};
// clang-format on
// A column added above is added here too, and to docs/output-columns.md.
static_assert(kEgoMapColumns.size() == 36, "EgoMap.csv has 36 columns");

// The boundary points of one segment of a lane, at its start vertex.
struct LaneBoundary {
    double centreX = 0, centreY = 0;
    double leftX = 0, leftY = 0;
    double rightX = 0, rightY = 0;
};

// What one LaneMap.csv row is made of: the ego's ObjState row (posX and posY shifted), the
// lane it entered and one segment's boundary points.
struct LaneMapRow {
    const ObjStateRow& objState;
    const LaneInfo& lane;
    const LaneBoundary& boundary;
};

// clang-format off
using LaneMapColumn = OutputColumn<LaneMapRow>;
inline constexpr std::array kLaneMapColumns{
    decimalColumn<LaneMapRow>("simTime", ColumnSource::recording, [](const LaneMapRow& r) { return r.objState.simTime; }),
    decimalColumn<LaneMapRow>("simFrame", ColumnSource::recording, [](const LaneMapRow& r) { return r.objState.simFrame; }),
    integerColumn<LaneMapRow>("playerId", ColumnSource::recording, [](const LaneMapRow& r) -> long long { return r.objState.playerId; }),
    decimalColumn<LaneMapRow>("posX", ColumnSource::pose, [](const LaneMapRow& r) { return r.objState.posX; }),
    decimalColumn<LaneMapRow>("posY", ColumnSource::pose, [](const LaneMapRow& r) { return r.objState.posY; }),
    decimalColumn<LaneMapRow>("posH", ColumnSource::pose, [](const LaneMapRow& r) { return r.objState.posH; }),
    integerColumn<LaneMapRow>("lane_id", ColumnSource::lane, [](const LaneMapRow& r) -> long long { return r.lane.lane_id; }),
    decimalColumn<LaneMapRow>("lane_width", ColumnSource::lane, [](const LaneMapRow& r) { return r.lane.lane_width; }),
    integerColumn<LaneMapRow>("lane_type", ColumnSource::lane, [](const LaneMapRow& r) -> long long { return r.lane.lane_type; }),
    decimalColumn<LaneMapRow>("centerLine_x", ColumnSource::boundary, [](const LaneMapRow& r) { return r.boundary.centreX; }),
    decimalColumn<LaneMapRow>("centerLine_y", ColumnSource::boundary, [](const LaneMapRow& r) { return r.boundary.centreY; }),
    decimalColumn<LaneMapRow>("lane_left_x", ColumnSource::boundary, [](const LaneMapRow& r) { return r.boundary.leftX; }),
    decimalColumn<LaneMapRow>("lane_left_y", ColumnSource::boundary, [](const LaneMapRow& r) { return r.boundary.leftY; }),
    decimalColumn<LaneMapRow>("lane_right_x", ColumnSource::boundary, [](const LaneMapRow& r) { return r.boundary.rightX; }),
    decimalColumn<LaneMapRow>("lane_right_y", ColumnSource::boundary, [](const LaneMapRow& r) { return r.boundary.rightY; }),
};
// clang-format on
static_assert(kLaneMapColumns.size() == 15, "LaneMap.csv has 15 columns");

}  // namespace egomap
