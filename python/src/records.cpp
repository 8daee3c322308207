/*
 * Exposes the map's record structs to Python as read-only classes and as pandas DataFrames, both
 * driven by one list of fields per record kind. The templates walk that list to read, compare,
 * print, pickle and tabulate a record, so a field added to a list reaches all of these at once.
 * Each entry holds a pointer to member in a std::variant, and std::visit picks the code for its
 * type. bindRecords has to run before a record can be cast to its Python class; recordFrame does
 * not depend on it, since its columns hold plain values.
 */
#include "records.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

namespace egomap_python {

namespace {

// One field of a record: its name (the column that fills it) and where it lives.
template <typename Record>
struct Field {
    const char* name;
    // The types a field can have. A field of another type needs an alternative here and a value()
    // overload, and the generic branches of assign, sameValue and column must suit it.
    std::variant<int Record::*, double Record::*, std::vector<int> Record::*, std::vector<Point> Record::*> member;
};

// Declared without a body, so using the templates below with a record kind that has no
// specialization fails to compile.
template <typename Record>
struct Fields;

// The member's own name becomes the Python name: EGOMAP_FIELD(RoadInfo, link_id) gives {
// "link_id", &RoadInfo::link_id }. Renaming a struct member therefore renames the attribute, the
// DataFrame column and the key in pickles.
#define EGOMAP_FIELD(record, field) \
    Field<record> { #field, &record::field }

template <>
struct Fields<RoadInfo> {
    static constexpr const char* python = "Link";
    static constexpr const char* doc = "A road link: one row of hd_link.csv.";
    // The order here is the order of _fields, of the dict, of the repr and of the DataFrame's
    // columns.
    static inline const std::vector<Field<RoadInfo>> list = {
        EGOMAP_FIELD(RoadInfo, link_id),        EGOMAP_FIELD(RoadInfo, link_fc),
        EGOMAP_FIELD(RoadInfo, link_type),      EGOMAP_FIELD(RoadInfo, link_speed_max),
        EGOMAP_FIELD(RoadInfo, link_speed_min), EGOMAP_FIELD(RoadInfo, link_direction),
        EGOMAP_FIELD(RoadInfo, link_lanenum),   EGOMAP_FIELD(RoadInfo, link_coords)};
};
template <>
struct Fields<LaneInfo> {
    static constexpr const char* python = "Lane";
    static constexpr const char* doc = "A lane: one row of hd_lane.csv (lane_width is the full width).";
    static inline const std::vector<Field<LaneInfo>> list = {
        EGOMAP_FIELD(LaneInfo, lane_id),        EGOMAP_FIELD(LaneInfo, lane_length),
        EGOMAP_FIELD(LaneInfo, lane_type),      EGOMAP_FIELD(LaneInfo, lane_width),
        EGOMAP_FIELD(LaneInfo, lane_turn),      EGOMAP_FIELD(LaneInfo, lane_ref_link),
        EGOMAP_FIELD(LaneInfo, lane_speed_max), EGOMAP_FIELD(LaneInfo, lane_speed_min),
        EGOMAP_FIELD(LaneInfo, lane_coords)};
};
template <>
struct Fields<InterInfo> {
    static constexpr const char* python = "Intersection";
    static constexpr const char* doc = "An intersection area: one row of hd_intersections.csv.";
    static inline const std::vector<Field<InterInfo>> list = {
        EGOMAP_FIELD(InterInfo, inter_id), EGOMAP_FIELD(InterInfo, inter_ref_link), EGOMAP_FIELD(InterInfo, inter_type),
        EGOMAP_FIELD(InterInfo, inter_in_shape), EGOMAP_FIELD(InterInfo, inter_coords)};
};
template <>
struct Fields<CrosswalkInfo> {
    static constexpr const char* python = "Crosswalk";
    static constexpr const char* doc = "A crosswalk area: one row of hd_crosswalks.csv.";
    static inline const std::vector<Field<CrosswalkInfo>> list = {EGOMAP_FIELD(CrosswalkInfo, cross_id),
                                                                  EGOMAP_FIELD(CrosswalkInfo, cross_coords)};
};
template <>
struct Fields<StoplineInfo> {
    static constexpr const char* python = "StopLine";
    static constexpr const char* doc = "A stop line: one row of hd_stopline.csv.";
    static inline const std::vector<Field<StoplineInfo>> list = {
        EGOMAP_FIELD(StoplineInfo, stopline_id),       EGOMAP_FIELD(StoplineInfo, stopline_ref_link),
        EGOMAP_FIELD(StoplineInfo, stopline_ref_lane), EGOMAP_FIELD(StoplineInfo, stopline_color),
        EGOMAP_FIELD(StoplineInfo, stopline_type),     EGOMAP_FIELD(StoplineInfo, stopline_coords)};
};
template <>
struct Fields<TrafficlightInfo> {
    static constexpr const char* python = "TrafficLight";
    static constexpr const char* doc = "A traffic light: one row of hd_trafficlight.csv.";
    static inline const std::vector<Field<TrafficlightInfo>> list = {
        EGOMAP_FIELD(TrafficlightInfo, trafficlight_id),       EGOMAP_FIELD(TrafficlightInfo, trafficlight_ref_link),
        EGOMAP_FIELD(TrafficlightInfo, trafficlight_ref_lane), EGOMAP_FIELD(TrafficlightInfo, trafficlight_type),
        EGOMAP_FIELD(TrafficlightInfo, trafficlight_head),     EGOMAP_FIELD(TrafficlightInfo, trafficlight_coords)};
};
template <>
struct Fields<SignalInfo> {
    static constexpr const char* python = "Sign";
    static constexpr const char* doc = "A traffic sign: one row of hd_sign.csv.";
    static inline const std::vector<Field<SignalInfo>> list = {
        EGOMAP_FIELD(SignalInfo, sign_id), EGOMAP_FIELD(SignalInfo, sign_type), EGOMAP_FIELD(SignalInfo, sign_type1),
        EGOMAP_FIELD(SignalInfo, sign_ref_link), EGOMAP_FIELD(SignalInfo, sign_coords)};
};
template <>
struct Fields<ArrowInfo> {
    static constexpr const char* python = "Arrow";
    static constexpr const char* doc = "A lane arrow: one row of hd_arrow.csv.";
    static inline const std::vector<Field<ArrowInfo>> list = {
        EGOMAP_FIELD(ArrowInfo, arrow_id), EGOMAP_FIELD(ArrowInfo, arrow_ref_lane),
        EGOMAP_FIELD(ArrowInfo, arrow_direction), EGOMAP_FIELD(ArrowInfo, arrow_coords)};
};

#undef EGOMAP_FIELD

// The value() overloads build a new Python object on each call, so changing a returned list in
// Python leaves the record as it was.
py::object value(const std::vector<int>& list) { return py::cast(list); }
py::object value(const std::vector<Point>& points) { return pointList(points); }
py::object value(int v) { return py::int_(v); }
py::object value(double v) { return py::float_(v); }

template <typename Record>
py::object fieldValue(const Record& record, const Field<Record>& field) {
    // The lambda is compiled once per alternative of the variant; overload resolution on the type
    // of record.*member then picks the matching value().
    return std::visit([&](auto member) { return value(record.*member); }, field.member);
}

template <typename Record>
py::dict asDict(const Record& record) {
    py::dict d;
    for (const Field<Record>& f : Fields<Record>::list) d[f.name] = fieldValue(record, f);
    return d;
}

template <typename T>
void assign(T& target, const py::handle& v) {
    // Vertices arrive as (x, y) pairs, the shape pointList gives them, and are rebuilt one by one;
    // an item that is not a pair of numbers makes the cast throw.
    if constexpr (std::is_same_v<T, std::vector<Point>>) {
        target.clear();
        for (const py::handle& p : v) {
            const auto xy = p.cast<std::pair<double, double>>();
            target.emplace_back(xy.first, xy.second, 0.0);  // map vertices carry heading 0
        }
    } else {
        target = v.cast<T>();
    }
}

template <typename Record>
Record fromDict(const py::dict& d) {
    // Only listed fields are filled from the dict, so a struct member left out of the list would
    // not survive pickling.
    Record r;
    for (const Field<Record>& f : Fields<Record>::list) {
        // Fields are looked up by name, so the order of the dict does not matter and extra keys
        // are ignored; a missing key raises KeyError.
        std::visit([&](auto member) { assign(r.*member, d[f.name]); }, f.member);
    }
    return r;
}

bool samePoints(const std::vector<Point>& a, const std::vector<Point>& b) {
    // Checking the sizes first keeps b[i] in range below. The comparison is exact, without
    // tolerance, and a NaN coordinate makes a list unequal even to itself.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].heading != b[i].heading) return false;
    }
    return true;
}
template <typename T>
bool sameValue(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, std::vector<Point>>) {
        return samePoints(a, b);
    } else {
        return a == b;
    }
}

template <typename Record>
bool equal(const Record& a, const Record& b) {
    // Stops at the first field that differs.
    for (const Field<Record>& f : Fields<Record>::list) {
        const bool same = std::visit([&](auto member) { return sameValue(a.*member, b.*member); }, f.member);
        if (!same) return false;
    }
    return true;
}

template <typename Record>
std::string repr(const Record& record) {
    std::string out = std::string(Fields<Record>::python) + "(";
    bool first = true;
    for (const Field<Record>& f : Fields<Record>::list) {
        if (!first) out += ", ";
        first = false;
        // Values are printed by Python's own repr, so a crosswalk with the single vertex (1, 2)
        // ends in cross_coords=[(1.0, 2.0)]).
        out += std::string(f.name) + "=" + py::repr(fieldValue(record, f)).template cast<std::string>();
    }
    return out + ")";
}

template <typename Record>
void bindRecord(py::module_& m) {
    py::class_<Record> c(m, Fields<Record>::python, Fields<Record>::doc);
    for (const Field<Record>& f : Fields<Record>::list) {
        // The getter captures its own copy of the field entry, which lives as long as the
        // property. With no setter given, assigning to the attribute raises AttributeError.
        c.def_property_readonly(
            f.name, [f](const Record& r) { return fieldValue(r, f); }, "The record's value of this column.");
    }
    c.def("_asdict", &asDict<Record>, "The fields as a dict, in column order.");
    c.def("__repr__", &repr<Record>);
    c.def("__eq__", [](const Record& a, const py::object& b) -> py::object {
        // NotImplemented lets Python try the other operand's comparison and then fall back to
        // identity, so comparing a record with 5 gives False instead of an error. It is an
        // existing shared object, hence the borrow, which takes a new reference.
        if (!py::isinstance<Record>(b)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
        return py::bool_(equal(a, b.cast<const Record&>()));
    });
    // Records compare by value and have no matching hash, so hash() raises TypeError and a record
    // cannot be a dict key or a set member.
    c.attr("__hash__") = py::none();
    c.attr("_fields") = [] {
        py::tuple names(Fields<Record>::list.size());
        for (std::size_t i = 0; i < Fields<Record>::list.size(); ++i) names[i] = Fields<Record>::list[i].name;
        return names;
    }();
    // The pickled state is the dict of asDict. Point lists travel as (x, y) pairs, so a vertex
    // whose heading is not 0 would come back with 0 and compare unequal.
    c.def(py::pickle([](const Record& r) { return asDict(r); }, [](const py::dict& d) { return fromDict<Record>(d); }));
}

// One DataFrame column of a field over all records.
template <typename Record, typename T>
py::object column(const std::vector<Record>& records, T Record::*member) {
    // Numbers go into typed numpy arrays, ints widened to 64 bits; id and point lists have no such
    // form and become a Python list with one list per record.
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, double>) {
        using Out = std::conditional_t<std::is_same_v<T, int>, std::int64_t, double>;
        py::array_t<Out> out(static_cast<py::ssize_t>(records.size()));
        Out* data = out.mutable_data();
        for (std::size_t i = 0; i < records.size(); ++i) data[i] = static_cast<Out>(records[i].*member);
        return std::move(out);
    } else {
        // A list made with a size starts with empty slots, so each one has to be filled before the
        // list is handed out.
        py::list out(records.size());
        for (std::size_t i = 0; i < records.size(); ++i) out[i] = value(records[i].*member);
        return std::move(out);
    }
}

}  // namespace

py::list pointList(const std::vector<Point>& points) {
    py::list out(points.size());
    // The heading is dropped; only x and y reach Python.
    for (std::size_t i = 0; i < points.size(); ++i) out[i] = py::make_tuple(points[i].x, points[i].y);
    return out;
}

py::object dataFrame(const py::dict& columns) {
    // pandas is imported on the call, so the egomap module itself loads without it and only a
    // request for a DataFrame needs it. The columns must have equal lengths, or pandas raises
    // ValueError.
    return py::module_::import("pandas").attr("DataFrame")(columns, py::arg("copy") = false);
}

template <typename Record>
py::object recordFrame(const std::vector<Record>& records) {
    // Each column has records.size() entries, so an empty table still gives a DataFrame with all
    // its columns and no rows.
    py::dict columns;
    for (const Field<Record>& f : Fields<Record>::list) {
        columns[f.name] = std::visit([&](auto member) { return column(records, member); }, f.member);
    }
    return dataFrame(columns);
}

// The header only declares recordFrame and its body is here, so other sources can link only to the
// kinds instantiated below. A new record kind needs a line here and one in bindRecords.
template py::object recordFrame(const std::vector<RoadInfo>&);
template py::object recordFrame(const std::vector<LaneInfo>&);
template py::object recordFrame(const std::vector<InterInfo>&);
template py::object recordFrame(const std::vector<CrosswalkInfo>&);
template py::object recordFrame(const std::vector<StoplineInfo>&);
template py::object recordFrame(const std::vector<TrafficlightInfo>&);
template py::object recordFrame(const std::vector<SignalInfo>&);
template py::object recordFrame(const std::vector<ArrowInfo>&);

// Once per module: pybind11 raises an error when the same C++ type is registered a second time.
void bindRecords(py::module_& m) {
    bindRecord<RoadInfo>(m);
    bindRecord<LaneInfo>(m);
    bindRecord<InterInfo>(m);
    bindRecord<CrosswalkInfo>(m);
    bindRecord<StoplineInfo>(m);
    bindRecord<TrafficlightInfo>(m);
    bindRecord<SignalInfo>(m);
    bindRecord<ArrowInfo>(m);
}

}  // namespace egomap_python
