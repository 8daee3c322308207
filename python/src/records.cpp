/*
 * Turns the map's record types into Python classes and pandas DataFrames. One list of fields per
 * record type, taken from the table schema, drives everything: attributes, dicts, pickling,
 * equality, repr and frame columns. Each field holds a pointer to a member, and std::visit picks
 * the conversion that fits the member's type. A column added to the schema therefore shows up in
 * all of these at once, as long as its type is one that Field can hold.
 */
#include "records.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace egomap_python {

namespace {

// One field of a record: its name (the column that fills it) and where it lives.
template <typename Record>
struct Field {
    // The text is not copied: the pointer has to stay valid as long as the field lists, which live
    // until the program ends.
    const char* name;
    // A member of another type needs a new alternative here and a matching overload of value;
    // assign, sameValue and column must also compile for it.
    std::variant<int Record::*, double Record::*, std::vector<int> Record::*, std::vector<Point> Record::*> member;
};

// Left undefined on purpose of the type check: a record type without a specialization below fails
// to compile when it is bound.
template <typename Record>
struct Fields;

template <>
struct Fields<RoadInfo> {
    // Both the class name in the module and the word that opens the record's repr.
    static constexpr const char* python = "Link";
    static constexpr const char* doc = "A road link: one row of hd_link.csv.";
};
template <>
struct Fields<LaneInfo> {
    static constexpr const char* python = "Lane";
    static constexpr const char* doc = "A lane: one row of hd_lane.csv (lane_width is the full width).";
};
template <>
struct Fields<InterInfo> {
    static constexpr const char* python = "Intersection";
    static constexpr const char* doc = "An intersection area: one row of hd_intersections.csv.";
};
template <>
struct Fields<CrosswalkInfo> {
    static constexpr const char* python = "Crosswalk";
    static constexpr const char* doc = "A crosswalk area: one row of hd_crosswalks.csv.";
};
template <>
struct Fields<StoplineInfo> {
    static constexpr const char* python = "StopLine";
    static constexpr const char* doc = "A stop line: one row of hd_stopline.csv.";
};
template <>
struct Fields<TrafficlightInfo> {
    static constexpr const char* python = "TrafficLight";
    static constexpr const char* doc = "A traffic light: one row of hd_trafficlight.csv.";
};
template <>
struct Fields<SignalInfo> {
    static constexpr const char* python = "Sign";
    static constexpr const char* doc = "A traffic sign: one row of hd_sign.csv.";
};
template <>
struct Fields<ArrowInfo> {
    static constexpr const char* python = "Arrow";
    static constexpr const char* doc = "A lane arrow: one row of hd_arrow.csv.";
};

// The fields of a record as the module shows them: the columns of its schema, in the order of
// the record's members (egomap/map/records.h).
template <typename Record>
std::vector<Field<Record>> fieldsInMemberOrder() {
    std::vector<Field<Record>> fields;
    fields.reserve(kColumnCount<Record>);
    // The columns differ in type, so the lambda is generic; storing the member pointer in the
    // variant is what lets them share one vector.
    forEachColumnInMemberOrder<Record>([&](const auto& column) {
        fields.push_back(Field<Record>{column.name, column.member});
    });
    return fields;
}

template <typename Record>
const std::vector<Field<Record>>& fieldsOf() {
    // Built on first use and then shared. C++ makes this initialization thread-safe, and the
    // returned reference stays valid for the rest of the program.
    static const std::vector<Field<Record>> fields = fieldsInMemberOrder<Record>();
    return fields;
}

// One overload per type that Field can hold, chosen at compile time inside std::visit. Points
// become (x, y) tuples, so their heading does not reach Python.
py::object value(const std::vector<int>& list) { return py::cast(list); }
py::object value(const std::vector<Point>& points) { return pointList(points); }
py::object value(int v) { return py::int_(v); }
py::object value(double v) { return py::float_(v); }

template <typename Record>
py::object fieldValue(const Record& record, const Field<Record>& field) {
    return std::visit([&](auto member) { return value(record.*member); }, field.member);
}

template <typename Record>
py::dict asDict(const Record& record) {
    py::dict d;
    for (const Field<Record>& f : fieldsOf<Record>()) d[f.name] = fieldValue(record, f);
    return d;
}

template <typename T>
void assign(T& target, const py::handle& v) {
    // The reverse of pointList: each item must cast to a pair of numbers, otherwise the cast
    // throws. Clearing first makes the result independent of what the target held.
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

// The reverse of asDict, used for unpickling. A missing key raises KeyError, and keys that are no
// field are ignored.
template <typename Record>
Record fromDict(const py::dict& d) {
    Record r;
    for (const Field<Record>& f : fieldsOf<Record>()) {
        std::visit([&](auto member) { assign(r.*member, d[f.name]); }, f.member);
    }
    return r;
}

bool samePoints(const std::vector<Point>& a, const std::vector<Point>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The heading counts too, although Python sees only x and y.
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].heading != b[i].heading) return false;
    }
    return true;
}
template <typename T>
bool sameValue(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, std::vector<Point>>) {
        return samePoints(a, b);
    } else {
        // Doubles are compared exactly, without a tolerance, so a record with a NaN field is not
        // equal even to its own copy.
        return a == b;
    }
}

template <typename Record>
bool equal(const Record& a, const Record& b) {
    for (const Field<Record>& f : fieldsOf<Record>()) {
        const bool same = std::visit([&](auto member) { return sameValue(a.*member, b.*member); }, f.member);
        if (!same) return false;
    }
    return true;
}

// Gives the class name with the fields in member order, such as Link(a=1, b=2.0) for an int field
// a and a double field b.
template <typename Record>
std::string repr(const Record& record) {
    std::string out = std::string(Fields<Record>::python) + "(";
    bool first = true;
    for (const Field<Record>& f : fieldsOf<Record>()) {
        if (!first) out += ", ";
        first = false;
        out += std::string(f.name) + "=" + py::repr(fieldValue(record, f)).template cast<std::string>();
    }
    return out + ")";
}

template <typename Record>
void bindRecord(py::module_& m) {
    py::class_<Record> c(m, Fields<Record>::python, Fields<Record>::doc);
    for (const Field<Record>& f : fieldsOf<Record>()) {
        // The lambda captures its own copy of the field, so the getter does not depend on the loop
        // variable.
        c.def_property_readonly(
            f.name, [f](const Record& r) { return fieldValue(r, f); }, "The record's value of this column.");
    }
    c.def("_asdict", &asDict<Record>, "The fields as a dict, in column order.");
    c.def("__repr__", &repr<Record>);
    c.def("__eq__", [](const Record& a, const py::object& b) -> py::object {
        // NotImplemented lets Python ask the other operand and then fall back to identity, so
        // comparing with a foreign type gives False instead of an error.
        if (!py::isinstance<Record>(b)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
        return py::bool_(equal(a, b.cast<const Record&>()));
    });
    // Records compare by value and are unhashable, so they cannot be dict keys or members of a
    // set.
    c.attr("__hash__") = py::none();
    c.attr("_fields") = [] {
        py::tuple names(fieldsOf<Record>().size());
        for (std::size_t i = 0; i < fieldsOf<Record>().size(); ++i) names[i] = fieldsOf<Record>()[i].name;
        return names;
    }();
    // The pickled state is a dict of plain Python values keyed by field name, so loading does not
    // depend on the order of the fields.
    c.def(py::pickle([](const Record& r) { return asDict(r); }, [](const py::dict& d) { return fromDict<Record>(d); }));
}

// One DataFrame column of a field over all records.
template <typename Record, typename T>
py::object column(const std::vector<Record>& records, T Record::*member) {
    // Numbers go into a NumPy array, with int widened to 64 bits; lists of ids or points have no
    // fixed size per row and become a Python list with one object per record.
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, double>) {
        using Out = std::conditional_t<std::is_same_v<T, int>, std::int64_t, double>;
        py::array_t<Out> out(static_cast<py::ssize_t>(records.size()));
        Out* data = out.mutable_data();
        for (std::size_t i = 0; i < records.size(); ++i) data[i] = static_cast<Out>(records[i].*member);
        return std::move(out);
    } else {
        // A list made with a size has empty slots, so the loop must fill every one before Python
        // sees it.
        py::list out(records.size());
        for (std::size_t i = 0; i < records.size(); ++i) out[i] = value(records[i].*member);
        return std::move(out);
    }
}

}  // namespace

py::list pointList(const std::vector<Point>& points) {
    py::list out(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) out[i] = py::make_tuple(points[i].x, points[i].y);
    return out;
}

// With copy=False pandas may use the column arrays as they are instead of duplicating them, so a
// caller should not write to them afterwards.
py::object dataFrame(const py::dict& columns) {
    return py::module_::import("pandas").attr("DataFrame")(columns, py::arg("copy") = false);
}

// A table without records still gives a frame with all its columns, each of length zero.
template <typename Record>
py::object recordFrame(const std::vector<Record>& records) {
    py::dict columns;
    for (const Field<Record>& f : fieldsOf<Record>()) {
        columns[f.name] = std::visit([&](auto member) { return column(records, member); }, f.member);
    }
    return dataFrame(columns);
}

// The template's body is in this file alone, so other files can link only to the instantiations
// listed here; a new record type needs its own line.
template py::object recordFrame(const std::vector<RoadInfo>&);
template py::object recordFrame(const std::vector<LaneInfo>&);
template py::object recordFrame(const std::vector<InterInfo>&);
template py::object recordFrame(const std::vector<CrosswalkInfo>&);
template py::object recordFrame(const std::vector<StoplineInfo>&);
template py::object recordFrame(const std::vector<TrafficlightInfo>&);
template py::object recordFrame(const std::vector<SignalInfo>&);
template py::object recordFrame(const std::vector<ArrowInfo>&);

// pybind11 can convert a record to Python only after its class is registered, so this has to run
// before any record is handed out.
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
