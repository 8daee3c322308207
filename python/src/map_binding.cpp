#include "map_binding.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>

#include "errors.h"
#include "records.h"

namespace egomap_python {

namespace {

void appendLines(const std::vector<Message>& messages, std::vector<std::string>& lines) {
    for (const Message& message : messages) {
        std::size_t start = 0;
        for (;;) {  // a message may span lines (a row's parse error spans two)
            const std::size_t end = message.text.find('\n', start);
            lines.push_back(message.text.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
}

// None where the run writes the feature's not-found values or its placeholder.
template <typename Record, typename Id>
py::object recordOrNone(const std::vector<Record>& records, Id Record::*id, bool (*isPlaceholder)(int)) {
    if (records.empty() || isPlaceholder(records.front().*id)) return py::none();
    return toPython(records.front());
}

// What lookup() returns.
struct LookupResult {
    py::object link, lane, intersection, crosswalk, stopline, sign;
    py::list trafficlights;
};

LookupResult lookupOne(const MapHandle& handle, double x, double y, double heading) {
    LookupScratch scratch;
    DiscardedMessages reported;  // reported once, when the map was read
    FrameLookups found;
    {
        py::gil_scoped_release release;
        found = lookUpLoaded(*handle.map, Point(x, y, heading), scratch, reported);
    }
    LookupResult r;
    r.link = recordOrNone(found.links, &RoadInfo::link_id, isLinkPlaceholder);
    r.lane = recordOrNone(found.lanes, &LaneInfo::lane_id, isLanePlaceholder);
    r.intersection = recordOrNone(found.inters, &InterInfo::inter_id, isIntersectionPlaceholder);
    r.crosswalk = recordOrNone(found.crosswalks, &CrosswalkInfo::cross_id, isCrosswalkPlaceholder);
    r.stopline = recordOrNone(found.stoplines, &StoplineInfo::stopline_id, isStoplinePlaceholder);
    r.sign = recordOrNone(found.signs, &SignalInfo::sign_id, isSignPlaceholder);
    for (const TrafficlightInfo& t : found.trafficlights) {
        if (!isTrafficlightPlaceholder(t.trafficlight_id)) r.trafficlights.append(toPython(t));
    }
    return r;
}

// ---- lookup_many: one row of EgoMap.csv values per pose ----

// The values of one pose's row.
struct PoseValues {
    double x = 0, y = 0, heading = 0;
    FrameColumns frame;
    std::int64_t lights = 0;
    TrafficlightColumns nearest;
};

// A column of the frame: its EgoMap.csv name and how to take its value (an integer or a double).
struct Column {
    const char* name;
    std::int64_t (*integer)(const PoseValues&);
    double (*real)(const PoseValues&);
};

#define EGOMAP_INT(name, expr) Column{name, [](const PoseValues& v) -> std::int64_t { return (expr); }, nullptr}
#define EGOMAP_REAL(name, expr) Column{name, nullptr, [](const PoseValues& v) -> double { return (expr); }}

// In the order of EgoMap.csv; trafficlight_count comes before the nearest light's columns.
const Column kColumns[] = {
    EGOMAP_REAL("posX", v.x),
    EGOMAP_REAL("posY", v.y),
    EGOMAP_REAL("posH", v.heading),
    EGOMAP_INT("lane_id", v.frame.lane.id),
    EGOMAP_INT("lane_type", v.frame.lane.type),
    EGOMAP_REAL("lane_width", v.frame.lane.width),
    EGOMAP_INT("lane_turn", v.frame.lane.turn),
    EGOMAP_INT("road_id", v.frame.link.id),
    EGOMAP_INT("road_fc", v.frame.link.fc),
    EGOMAP_INT("road_type", v.frame.link.type),
    EGOMAP_INT("road_speed_max", v.frame.link.speedMax),
    EGOMAP_INT("road_speed_min", v.frame.link.speedMin),
    EGOMAP_INT("interid", v.frame.interId),
    EGOMAP_INT("crossid", v.frame.crossId),
    EGOMAP_INT("stopline_id", v.frame.stopline.id),
    EGOMAP_INT("stopline_type", v.frame.stopline.type),
    EGOMAP_INT("stopline_ref_link", v.frame.stopline.refLink),
    EGOMAP_INT("stopline_ref_lane", v.frame.stopline.refLane),
    EGOMAP_REAL("stopline_x1", v.frame.stopline.x1),
    EGOMAP_REAL("stopline_y1", v.frame.stopline.y1),
    EGOMAP_REAL("stopline_x2", v.frame.stopline.x2),
    EGOMAP_REAL("stopline_y2", v.frame.stopline.y2),
    EGOMAP_INT("trafficlight_count", v.lights),
    EGOMAP_INT("trafficlight_id", v.nearest.id),
    EGOMAP_INT("traffic_light_type", v.nearest.type),
    EGOMAP_INT("trafficlight_ref_link", v.nearest.refLink),
    EGOMAP_INT("traffic_head", v.nearest.head),
    EGOMAP_REAL("traffic_light_x", v.nearest.x),
    EGOMAP_REAL("traffic_light_y", v.nearest.y),
    EGOMAP_INT("sign_id", v.frame.sign.id),
    EGOMAP_INT("sign_type1", v.frame.sign.type1),
    EGOMAP_INT("sign_ref_link", v.frame.sign.refLink),
    EGOMAP_REAL("sign_x", v.frame.sign.x),
    EGOMAP_REAL("sign_y", v.frame.sign.y),
};
constexpr std::size_t kColumnCount = sizeof kColumns / sizeof kColumns[0];

#undef EGOMAP_INT
#undef EGOMAP_REAL

PoseValues poseValues(const LoadedMap& map, double x, double y, double heading, LookupScratch& scratch) {
    PoseValues v;
    v.x = x;
    v.y = y;
    v.heading = heading;
    DiscardedMessages reported;  // reported once, when the map was read
    const FrameLookups found = lookUpLoaded(map, Point(x, y, heading), scratch, reported);
    v.frame = frameColumns(found);
    v.lights = static_cast<std::int64_t>(trafficlightCount(found.trafficlights));
    v.nearest = trafficlightRows(found.trafficlights).front();
    return v;
}

// The column buffers, one per column of kColumns, n values each.
struct Outputs {
    void* data[kColumnCount];
    void write(std::size_t row, const PoseValues& v) const {
        for (std::size_t c = 0; c < kColumnCount; ++c) {
            if (kColumns[c].integer != nullptr) {
                static_cast<std::int64_t*>(data[c])[row] = kColumns[c].integer(v);
            } else {
                static_cast<double*>(data[c])[row] = kColumns[c].real(v);
            }
        }
    }
};

// Poses are handed out in blocks: few enough to keep every thread busy to the end, large
// enough that taking one costs nothing against its lookups.
constexpr std::size_t kBlock = 256;

void lookUpAll(const LoadedMap& map, const double* x, const double* y, const double* h, std::size_t n,
               std::size_t threads, const Outputs& out) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto work = [&] {
        try {
            LookupScratch scratch;
            for (;;) {
                const std::size_t begin = next.fetch_add(kBlock);
                if (begin >= n || failed.load()) return;
                const std::size_t end = std::min(n, begin + kBlock);
                for (std::size_t i = begin; i < end; ++i) out.write(i, poseValues(map, x[i], y[i], h[i], scratch));
            }
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure) failure = std::current_exception();
            failed = true;
        }
    };
    threads = std::max<std::size_t>(1, std::min(threads, (n + kBlock - 1) / kBlock));
    if (threads == 1) {
        work();
    } else {
        std::vector<std::thread> pool;
        pool.reserve(threads);
        for (std::size_t t = 0; t < threads; ++t) pool.emplace_back(work);
        for (std::thread& t : pool) t.join();
    }
    if (failure) std::rethrow_exception(failure);
}

// The cores this process may run on.
std::size_t coreCount() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<std::size_t>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// A one-dimensional array of numbers as doubles, or ValueError.
py::array_t<double, py::array::c_style> poseArray(const py::object& values, const char* name) {
    py::array a = py::module_::import("numpy").attr("asarray")(values);
    if (a.ndim() != 1) {
        throw py::value_error(std::string(name) + " must be a one-dimensional array, not one of " +
                              std::to_string(a.ndim()) + " dimensions");
    }
    const char kind = a.dtype().kind();
    if (kind != 'f' && kind != 'i' && kind != 'u') {
        throw py::value_error(std::string(name) + " must hold numbers, not " +
                              py::str(a.dtype()).cast<std::string>());
    }
    return py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(a);
}

py::object lookupMany(const MapHandle& handle, const py::object& xs, const py::object& ys, const py::object& hs,
                      const py::object& threadsArg) {
    const auto x = poseArray(xs, "x");
    const auto y = poseArray(ys, "y");
    const auto h = poseArray(hs, "heading");
    const auto n = static_cast<std::size_t>(x.shape(0));
    if (static_cast<std::size_t>(y.shape(0)) != n || static_cast<std::size_t>(h.shape(0)) != n) {
        throw py::value_error("x, y and heading must have the same length, not " + std::to_string(x.shape(0)) +
                              ", " + std::to_string(y.shape(0)) + " and " + std::to_string(h.shape(0)));
    }
    std::size_t threads = coreCount();
    if (!threadsArg.is_none()) {
        if (!py::isinstance<py::int_>(threadsArg)) throw py::type_error("threads must be an int or None");
        const long long wanted = threadsArg.cast<long long>();
        if (wanted < 1) throw py::value_error("threads must be at least 1, not " + std::to_string(wanted));
        threads = static_cast<std::size_t>(wanted);
    }

    py::dict columns;
    Outputs out{};
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        const auto size = static_cast<py::ssize_t>(n);
        if (kColumns[c].integer != nullptr) {
            py::array_t<std::int64_t> a(size);
            out.data[c] = a.mutable_data();
            columns[kColumns[c].name] = a;
        } else {
            py::array_t<double> a(size);
            out.data[c] = a.mutable_data();
            columns[kColumns[c].name] = a;
        }
    }
    {
        py::gil_scoped_release release;
        lookUpAll(*handle.map, x.data(), y.data(), h.data(), n, threads, out);
    }
    return dataFrame(columns);
}

py::dict tableFrames(MapHandle& handle) {
    if (handle.tables.is_none()) {
        const LoadedMap& m = *handle.map;
        py::dict t;
        t["link"] = recordFrame(m.links->records);
        t["lane"] = recordFrame(m.lanes->records);
        t["intersection"] = recordFrame(m.inters->records);
        t["crosswalk"] = recordFrame(m.crosswalks->records);
        t["stopline"] = recordFrame(m.stoplines->records);
        t["trafficlight"] = recordFrame(m.trafficlights->records);
        t["sign"] = recordFrame(m.signs->records);
        t["arrow"] = recordFrame(handle.arrows);
        handle.tables = t;
    }
    return handle.tables;
}

std::string mapRepr(const MapHandle& handle) {
    const LoadedMap& m = *handle.map;
    return "<egomap.Map " + py::repr(py::str(handle.dir)).cast<std::string>() + ": " +
           std::to_string(m.links->records.size()) + " links, " + std::to_string(m.lanes->records.size()) +
           " lanes, " + std::to_string(m.trafficlights->records.size()) + " traffic lights, " +
           std::to_string(handle.messages.size()) + " message lines>";
}

}  // namespace

std::shared_ptr<MapHandle> openMap(const std::string& dir) {
    requireFolder(dir, "map folder");
    auto handle = std::make_shared<MapHandle>();
    handle->dir = dir;
    MessageLog arrowMessages;
    {
        py::gil_scoped_release release;
        handle->map = loadMap(mapPathsIn(dir));
        handle->arrows = readArrowsFromCSV(dir + "/" + kArrowTable, arrowMessages);
    }
    const LoadedMap& m = *handle->map;
    for (const auto* messages : {&m.links->messages, &m.lanes->messages, &m.inters->messages,
                                 &m.crosswalks->messages, &m.stoplines->messages, &m.trafficlights->messages,
                                 &m.signs->messages}) {
        appendLines(*messages, handle->messages);
    }
    appendLines(arrowMessages.messages, handle->arrowMessages);
    warnLines(handle->messages, "the map " + dir + " reports:");
    warnLines(handle->arrowMessages, "the arrow table of the map " + dir + " reports:");
    return handle;
}

std::shared_ptr<MapHandle> mapArgument(const py::object& mapOrDir) {
    if (py::isinstance<MapHandle>(mapOrDir)) return mapOrDir.cast<std::shared_ptr<MapHandle>>();
    return openMap(pathText(mapOrDir));
}

void bindMap(py::module_& m) {
    py::class_<LookupResult>(m, "Lookup", R"(What the map holds around one pose, as a run of egomap finds it.

Each attribute is the record the run writes to EgoMap.csv, or None where the run writes
its not-found values or a placeholder (nothing within reach, or the table unusable).)")
        .def_readonly("link", &LookupResult::link, "The matched link (egomap.Link), or None.")
        .def_readonly("lane", &LookupResult::lane, "The matched lane (egomap.Lane), or None.")
        .def_readonly("intersection", &LookupResult::intersection,
                      "The first intersection within 1 m, in file order (egomap.Intersection), or None.")
        .def_readonly("crosswalk", &LookupResult::crosswalk,
                      "The first crosswalk within 1 m, in file order (egomap.Crosswalk), or None.")
        .def_readonly("stopline", &LookupResult::stopline,
                      "The first stop line within 5 m, in file order (egomap.StopLine), or None.")
        .def_readonly("trafficlights", &LookupResult::trafficlights,
                      "Every traffic light within 90 m, nearest first (a list of egomap.TrafficLight).")
        .def_readonly("sign", &LookupResult::sign,
                      "The nearest sign ahead within 5 m (egomap.Sign), or None.")
        .def("__repr__", [](const LookupResult& r) {
            return "Lookup(link=" + py::repr(r.link).cast<std::string>() +
                   ", lane=" + py::repr(r.lane).cast<std::string>() +
                   ", intersection=" + py::repr(r.intersection).cast<std::string>() +
                   ", crosswalk=" + py::repr(r.crosswalk).cast<std::string>() +
                   ", stopline=" + py::repr(r.stopline).cast<std::string>() +
                   ", trafficlights=" + py::repr(r.trafficlights).cast<std::string>() +
                   ", sign=" + py::repr(r.sign).cast<std::string>() + ")";
        });

    py::class_<MapHandle, std::shared_ptr<MapHandle>>(m, "Map", R"(A map folder, read once.

Map(map_dir) reads the tables of the folder (hd_link.csv, hd_lane.csv, ...) with the
readers of the egomap command and keeps them indexed as its fast path does, so that any
number of lookups, on any number of threads, ask the same loaded map.

What the readers report goes to Map.messages, and once to Python's warnings as one
egomap.MapWarning. Raises FileNotFoundError when map_dir is not there.)")
        .def(py::init([](const py::object& mapDir) { return openMap(pathText(mapDir)); }), py::arg("map_dir"))
        .def_property_readonly("map_dir", [](const MapHandle& h) { return h.dir; }, "The folder read.")
        .def_property_readonly(
            "messages", [](const MapHandle& h) { return h.messages; },
            R"(The lines the egomap command prints on standard error for this map on an ego frame
(it prints them again on every one), in order: the readers' lines and the queries' lines
for tables without records. Empty for a clean map.)")
        .def_property_readonly(
            "arrow_messages", [](const MapHandle& h) { return h.arrowMessages; },
            "The lines of the arrow table's reader (hd_arrow.csv, which no run reads).")
        .def_property_readonly("tables", &tableFrames,
                               R"(The tables as read, a dict of pandas DataFrames: link, lane, intersection,
crosswalk, stopline, trafficlight, sign and arrow. One row per record in file order, one
column per record field; point lists are lists of (x, y) tuples, id lists lists of ints.)")
        .def(
            "lookup", [](const MapHandle& h, double x, double y, double heading) { return lookupOne(h, x, y, heading); },
            py::arg("x"), py::arg("y"), py::arg("heading"),
            R"(Looks up one pose (map coordinates in metres, heading in radians counter-clockwise
from +x) and returns an egomap.Lookup.)")
        .def("lookup_many", &lookupMany, py::arg("x"), py::arg("y"), py::arg("heading"),
             py::arg("threads") = py::none(),
             R"(Looks up many poses: x, y and heading are one-dimensional arrays of numbers of one length.

Returns a pandas DataFrame with one row per pose, in input order, and the columns of
EgoMap.csv from posX to sign_y (the input pose in posX, posY and posH), where the per-light
columns are those of the nearest light and trafficlight_count says how many lights lie
within 90 m. The values are those a run writes for the pose, not-found values included;
where a run writes no row (the link or lane table has no records) the lane or link columns
hold -1. The lookups run without the interpreter lock on `threads` threads (default: the
cores this process may use). Raises ValueError for arrays of other lengths or shapes, or
that do not hold numbers.)")
        .def("__repr__", &mapRepr);
}

}  // namespace egomap_python
