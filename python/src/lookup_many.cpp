#include "lookup_many.h"

#include <pybind11/numpy.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "records.h"

namespace egomap_python {

namespace {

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

}  // namespace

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

}  // namespace egomap_python
