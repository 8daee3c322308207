// The schema of the map tables: one descriptor per record, listing each column once, in the
// order the reader looks the columns up in the header and converts the cells of a row (the
// order the importers write them in): its name, the record member it fills and how its cell
// is read. The readers, the importers' table writer, the check's cell checks and the viewer's
// tables are driven by these descriptors; adding a column to a table is adding it to the
// record and to its descriptor.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "egomap/map/point.h"
#include "egomap/map/records.h"

namespace egomap {

// How the reader converts a cell: an integer (std::stoi), a decimal truncated toward zero
// into an int, a decimal (std::stod), an id list ("[1,2]"), a point list ("[[x, y], ...]").
enum class CellKind { integer, truncatedDecimal, decimal, referenceList, coordinateList };

// One column of a table, filling the member of Record of type Value.
template <typename Record, typename Value>
struct Column {
    const char* name;
    CellKind kind;
    Value Record::*member;
};

template <typename Record, typename Value>
constexpr Column<Record, Value> mapColumn(const char* name, CellKind kind, Value Record::*member) {
    return {name, kind, member};
}

// The descriptor of a record: its file, the word the reader's messages name the table by,
// and its columns (a tuple of Column). Defined for the eight records below.
template <typename Record>
struct Schema;

template <>
struct Schema<RoadInfo> {
    static constexpr const char* word = "道路";
    static constexpr auto columns =
        std::make_tuple(mapColumn("link_id", CellKind::integer, &RoadInfo::link_id),
                        mapColumn("link_fc", CellKind::integer, &RoadInfo::link_fc),
                        mapColumn("link_type", CellKind::integer, &RoadInfo::link_type),
                        mapColumn("link_speed_max", CellKind::truncatedDecimal, &RoadInfo::link_speed_max),
                        mapColumn("link_speed_min", CellKind::truncatedDecimal, &RoadInfo::link_speed_min),
                        mapColumn("link_direction", CellKind::integer, &RoadInfo::link_direction),
                        mapColumn("link_lanenum", CellKind::integer, &RoadInfo::link_lanenum),
                        mapColumn("link_coords", CellKind::coordinateList, &RoadInfo::link_coords));
};

template <>
struct Schema<LaneInfo> {
    static constexpr const char* word = "车道";
    static constexpr auto columns =
        std::make_tuple(mapColumn("lane_id", CellKind::integer, &LaneInfo::lane_id),
                        mapColumn("lane_length", CellKind::decimal, &LaneInfo::lane_length),
                        mapColumn("lane_type", CellKind::integer, &LaneInfo::lane_type),
                        mapColumn("lane_width", CellKind::decimal, &LaneInfo::lane_width),
                        mapColumn("lane_turn", CellKind::integer, &LaneInfo::lane_turn),
                        mapColumn("lane_ref_link", CellKind::integer, &LaneInfo::lane_ref_link),
                        mapColumn("lane_speed_max", CellKind::integer, &LaneInfo::lane_speed_max),
                        mapColumn("lane_speed_min", CellKind::integer, &LaneInfo::lane_speed_min),
                        mapColumn("lane_coords", CellKind::coordinateList, &LaneInfo::lane_coords));
};

template <>
struct Schema<InterInfo> {
    static constexpr const char* word = "路口";
    static constexpr auto columns =
        std::make_tuple(mapColumn("inter_id", CellKind::integer, &InterInfo::inter_id),
                        mapColumn("inter_type", CellKind::integer, &InterInfo::inter_type),
                        mapColumn("inter_in_shape", CellKind::integer, &InterInfo::inter_in_shape),
                        mapColumn("inter_ref_link", CellKind::referenceList, &InterInfo::inter_ref_link),
                        mapColumn("inter_coords", CellKind::coordinateList, &InterInfo::inter_coords));
};

template <>
struct Schema<CrosswalkInfo> {
    static constexpr const char* word = "人行横道";
    static constexpr auto columns =
        std::make_tuple(mapColumn("cross_id", CellKind::integer, &CrosswalkInfo::cross_id),
                        mapColumn("cross_coords", CellKind::coordinateList, &CrosswalkInfo::cross_coords));
};

template <>
struct Schema<StoplineInfo> {
    static constexpr const char* word = "停止线";
    static constexpr auto columns =
        std::make_tuple(mapColumn("stopline_id", CellKind::integer, &StoplineInfo::stopline_id),
                        mapColumn("stopline_ref_link", CellKind::integer, &StoplineInfo::stopline_ref_link),
                        mapColumn("stopline_ref_lane", CellKind::referenceList, &StoplineInfo::stopline_ref_lane),
                        mapColumn("stopline_color", CellKind::integer, &StoplineInfo::stopline_color),
                        mapColumn("stopline_type", CellKind::integer, &StoplineInfo::stopline_type),
                        mapColumn("stopline_coords", CellKind::coordinateList, &StoplineInfo::stopline_coords));
};

template <>
struct Schema<TrafficlightInfo> {
    static constexpr const char* word = "交通信号灯";
    static constexpr auto columns = std::make_tuple(
        mapColumn("trafficlight_id", CellKind::integer, &TrafficlightInfo::trafficlight_id),
        mapColumn("trafficlight_ref_link", CellKind::integer, &TrafficlightInfo::trafficlight_ref_link),
        mapColumn("trafficlight_ref_lane", CellKind::referenceList, &TrafficlightInfo::trafficlight_ref_lane),
        mapColumn("trafficlight_type", CellKind::integer, &TrafficlightInfo::trafficlight_type),
        mapColumn("trafficlight_head", CellKind::referenceList, &TrafficlightInfo::trafficlight_head),
        mapColumn("trafficlight_coords", CellKind::coordinateList, &TrafficlightInfo::trafficlight_coords));
};

template <>
struct Schema<SignalInfo> {
    static constexpr const char* word = "交通标牌";
    static constexpr auto columns =
        std::make_tuple(mapColumn("sign_id", CellKind::integer, &SignalInfo::sign_id),
                        mapColumn("sign_type", CellKind::integer, &SignalInfo::sign_type),
                        mapColumn("sign_type1", CellKind::integer, &SignalInfo::sign_type1),
                        mapColumn("sign_ref_link", CellKind::integer, &SignalInfo::sign_ref_link),
                        mapColumn("sign_coords", CellKind::coordinateList, &SignalInfo::sign_coords));
};

template <>
struct Schema<ArrowInfo> {
    static constexpr const char* word = "箭头";
    static constexpr auto columns =
        std::make_tuple(mapColumn("arrow_id", CellKind::integer, &ArrowInfo::arrow_id),
                        mapColumn("arrow_ref_lane", CellKind::integer, &ArrowInfo::arrow_ref_lane),
                        mapColumn("arrow_direction", CellKind::referenceList, &ArrowInfo::arrow_direction),
                        mapColumn("arrow_coords", CellKind::coordinateList, &ArrowInfo::arrow_coords));
};

// The number of columns of a record's table.
template <typename Record>
inline constexpr std::size_t kColumnCount = std::tuple_size_v<decltype(Schema<Record>::columns)>;

// Calls f(column) for each column of the record's table, in order.
template <typename Record, typename F>
constexpr void forEachColumn(F&& f) {
    std::apply([&](const auto&... column) { (f(column), ...); }, Schema<Record>::columns);
}

// Whether a column's kind is one its member can hold: an int for integers and truncated
// decimals, a double for decimals, the lists for the lists.
template <typename Record, typename Value>
constexpr bool kindFitsMember(const Column<Record, Value>& column) {
    if constexpr (std::is_same_v<Value, int>) {
        return column.kind == CellKind::integer || column.kind == CellKind::truncatedDecimal;
    } else if constexpr (std::is_same_v<Value, double>) {
        return column.kind == CellKind::decimal;
    } else if constexpr (std::is_same_v<Value, std::vector<int>>) {
        return column.kind == CellKind::referenceList;
    } else {
        return std::is_same_v<Value, std::vector<Point>> && column.kind == CellKind::coordinateList;
    }
}

template <typename Record>
constexpr bool kindsFitMembers() {
    return std::apply([](const auto&... column) { return (kindFitsMember(column) && ...); }, Schema<Record>::columns);
}

static_assert(kindsFitMembers<RoadInfo>() && kindsFitMembers<LaneInfo>() && kindsFitMembers<InterInfo>() &&
                  kindsFitMembers<CrosswalkInfo>() && kindsFitMembers<StoplineInfo>() &&
                  kindsFitMembers<TrafficlightInfo>() && kindsFitMembers<SignalInfo>() && kindsFitMembers<ArrowInfo>(),
              "every column's cell kind fits its member");

// The column names of the record's table, in order.
template <typename Record>
constexpr std::array<const char*, kColumnCount<Record>> columnNamesOf() {
    return std::apply([](const auto&... column) { return std::array<const char*, sizeof...(column)>{column.name...}; },
                      Schema<Record>::columns);
}

// The cell kinds of the record's table, in order.
template <typename Record>
constexpr std::array<CellKind, kColumnCount<Record>> cellKindsOf() {
    return std::apply([](const auto&... column) { return std::array<CellKind, sizeof...(column)>{column.kind...}; },
                      Schema<Record>::columns);
}

// The positions in Schema<Record>::columns of the record's columns in the order of its members
// (egomap/map/records.h), which is the readers' order but for the intersection's
// inter_ref_link. Found once, from where each member lies in a record.
template <typename Record>
const std::array<std::size_t, kColumnCount<Record>>& memberOrder() {
    static const std::array<std::size_t, kColumnCount<Record>> order = [] {
        const Record record{};
        std::array<std::uintptr_t, kColumnCount<Record>> offsets{};
        std::size_t i = 0;
        forEachColumn<Record>([&](const auto& column) {
            offsets[i++] =
                reinterpret_cast<std::uintptr_t>(&(record.*column.member)) - reinterpret_cast<std::uintptr_t>(&record);
        });
        std::array<std::size_t, kColumnCount<Record>> positions{};
        for (std::size_t p = 0; p < positions.size(); ++p) positions[p] = p;
        std::stable_sort(positions.begin(), positions.end(),
                         [&](std::size_t a, std::size_t b) { return offsets[a] < offsets[b]; });
        return positions;
    }();
    return order;
}

// Calls f(column) for each column of the record's table, in the order of its members.
template <typename Record, typename F>
void forEachColumnInMemberOrder(F&& f) {
    for (const std::size_t position : memberOrder<Record>()) {
        std::size_t i = 0;
        forEachColumn<Record>([&](const auto& column) {
            if (i++ == position) f(column);
        });
    }
}

// The eight tables of a map folder, in the order of the run's queries, the arrow table last.
enum class MapTable : std::size_t { link, lane, intersection, crosswalk, stopline, trafficlight, sign, arrow };
inline constexpr std::size_t kMapTableCount = 8;

// The table of a record.
template <typename Record>
constexpr MapTable tableOf();
template <>
constexpr MapTable tableOf<RoadInfo>() {
    return MapTable::link;
}
template <>
constexpr MapTable tableOf<LaneInfo>() {
    return MapTable::lane;
}
template <>
constexpr MapTable tableOf<InterInfo>() {
    return MapTable::intersection;
}
template <>
constexpr MapTable tableOf<CrosswalkInfo>() {
    return MapTable::crosswalk;
}
template <>
constexpr MapTable tableOf<StoplineInfo>() {
    return MapTable::stopline;
}
template <>
constexpr MapTable tableOf<TrafficlightInfo>() {
    return MapTable::trafficlight;
}
template <>
constexpr MapTable tableOf<SignalInfo>() {
    return MapTable::sign;
}
template <>
constexpr MapTable tableOf<ArrowInfo>() {
    return MapTable::arrow;
}

// One value per table a run reads, in the order of the run's queries: in place of a struct
// with one member per table. T<Record> is the value for the table of Record.
template <template <typename> class T>
struct PerRunTable {
    T<RoadInfo> links;
    T<LaneInfo> lanes;
    T<InterInfo> inters;
    T<CrosswalkInfo> crosswalks;
    T<StoplineInfo> stoplines;
    T<TrafficlightInfo> trafficlights;
    T<SignalInfo> signs;

    // Calls f(value) for each table's value, in order.
    template <typename F>
    void forEach(F&& f) {
        f(links), f(lanes), f(inters), f(crosswalks), f(stoplines), f(trafficlights), f(signs);
    }
    template <typename F>
    void forEach(F&& f) const {
        f(links), f(lanes), f(inters), f(crosswalks), f(stoplines), f(trafficlights), f(signs);
    }
};

// The same for all eight tables of a map folder, the arrow table (which no run reads) last.
template <template <typename> class T>
struct PerTable : PerRunTable<T> {
    T<ArrowInfo> arrows;

    template <typename F>
    void forEach(F&& f) {
        PerRunTable<T>::forEach(f);
        f(arrows);
    }
    template <typename F>
    void forEach(F&& f) const {
        PerRunTable<T>::forEach(f);
        f(arrows);
    }
};

// The records of a table, for PerTable<Records>.
template <typename Record>
using Records = std::vector<Record>;

// Calls f(points) for each point list of the record.
template <typename Record, typename F>
void forEachPointList(const Record& record, F&& f) {
    forEachColumn<Record>([&](const auto& column) {
        if constexpr (std::is_same_v<std::decay_t<decltype(record.*column.member)>, std::vector<Point>>) {
            f(record.*column.member);
        }
    });
}

}  // namespace egomap
