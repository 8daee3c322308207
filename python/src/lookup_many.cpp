#include "lookup_many.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include "interrupts.h"
#include "records.h"

namespace egomap_python {

namespace {

// The values of one pose's row: the pose and its columns.
struct PoseValues {
    double x = 0, y = 0, heading = 0;
    PoseColumns columns;
};

// A column of the frame: its EgoMap.csv name and how to take its value (an integer or a double).
struct Column {
    const char* name;
    std::int64_t (*integer)(const PoseValues&);
    double (*real)(const PoseValues&);
};

#define EGOMAP_INT(name, expr)                                                    \
    Column {                                                                      \
        name, [](const PoseValues& v) -> std::int64_t { return (expr); }, nullptr \
    }
#define EGOMAP_REAL(name, expr)                                             \
    Column {                                                                \
        name, nullptr, [](const PoseValues& v) -> double { return (expr); } \
    }

// In the order of EgoMap.csv; trafficlight_count comes before the nearest light's columns.
const Column kColumns[] = {
    EGOMAP_REAL("posX", v.x),
    EGOMAP_REAL("posY", v.y),
    EGOMAP_REAL("posH", v.heading),
    EGOMAP_INT("lane_id", v.columns.frame.lane.id),
    EGOMAP_INT("lane_type", v.columns.frame.lane.type),
    EGOMAP_REAL("lane_width", v.columns.frame.lane.width),
    EGOMAP_INT("lane_turn", v.columns.frame.lane.turn),
    EGOMAP_INT("road_id", v.columns.frame.link.id),
    EGOMAP_INT("road_fc", v.columns.frame.link.fc),
    EGOMAP_INT("road_type", v.columns.frame.link.type),
    EGOMAP_INT("road_speed_max", v.columns.frame.link.speedMax),
    EGOMAP_INT("road_speed_min", v.columns.frame.link.speedMin),
    EGOMAP_INT("interid", v.columns.frame.interId),
    EGOMAP_INT("crossid", v.columns.frame.crossId),
    EGOMAP_INT("stopline_id", v.columns.frame.stopline.id),
    EGOMAP_INT("stopline_type", v.columns.frame.stopline.type),
    EGOMAP_INT("stopline_ref_link", v.columns.frame.stopline.refLink),
    EGOMAP_INT("stopline_ref_lane", v.columns.frame.stopline.refLane),
    EGOMAP_REAL("stopline_x1", v.columns.frame.stopline.x1),
    EGOMAP_REAL("stopline_y1", v.columns.frame.stopline.y1),
    EGOMAP_REAL("stopline_x2", v.columns.frame.stopline.x2),
    EGOMAP_REAL("stopline_y2", v.columns.frame.stopline.y2),
    EGOMAP_INT("trafficlight_count", static_cast<std::int64_t>(v.columns.lights)),
    EGOMAP_INT("trafficlight_id", v.columns.nearest.id),
    EGOMAP_INT("traffic_light_type", v.columns.nearest.type),
    EGOMAP_INT("trafficlight_ref_link", v.columns.nearest.refLink),
    EGOMAP_INT("traffic_head", v.columns.nearest.head),
    EGOMAP_REAL("traffic_light_x", v.columns.nearest.x),
    EGOMAP_REAL("traffic_light_y", v.columns.nearest.y),
    EGOMAP_INT("sign_id", v.columns.frame.sign.id),
    EGOMAP_INT("sign_type1", v.columns.frame.sign.type1),
    EGOMAP_INT("sign_ref_link", v.columns.frame.sign.refLink),
    EGOMAP_REAL("sign_x", v.columns.frame.sign.x),
    EGOMAP_REAL("sign_y", v.columns.frame.sign.y),
};
constexpr std::size_t kColumnCount = sizeof kColumns / sizeof kColumns[0];

#undef EGOMAP_INT
#undef EGOMAP_REAL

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

// A one-dimensional array of numbers as doubles, or ValueError.
py::array_t<double, py::array::c_style> poseArray(const py::object& values, const char* name) {
    py::array a = py::module_::import("numpy").attr("asarray")(values);
    if (a.ndim() != 1) {
        throw py::value_error(std::string(name) + " must be a one-dimensional array, not one of " +
                              std::to_string(a.ndim()) + " dimensions");
    }
    const char kind = a.dtype().kind();
    if (kind != 'f' && kind != 'i' && kind != 'u') {
        throw py::value_error(std::string(name) + " must hold numbers, not " + py::str(a.dtype()).cast<std::string>());
    }
    return py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(a);
}

// The poses are looked up in slices of about kSliceSeconds, with a check for Ctrl-C between
// two slices; each slice is sized from the time the last one took.
constexpr double kSliceSeconds = 0.05;
constexpr std::size_t kFirstSlice = 4096;

std::size_t nextSlice(std::size_t done, std::chrono::steady_clock::duration took) {
    const double seconds = std::max(std::chrono::duration<double>(took).count(), 1e-6);
    const auto wanted = static_cast<std::size_t>(static_cast<double>(done) * kSliceSeconds / seconds);
    // Grown or shrunk by a factor of 4 at most: a slow stretch of poses stays within bounds.
    return std::clamp(wanted, std::max<std::size_t>(done / 4, kFirstSlice),
                      std::max<std::size_t>(done * 4, kFirstSlice));
}

}  // namespace

std::size_t threadCount(const py::object& threadsArg) {
    if (threadsArg.is_none()) return processorsAvailable();
    if (!py::isinstance<py::int_>(threadsArg) || py::isinstance<py::bool_>(threadsArg)) {
        throw py::type_error("threads must be an int or None");
    }
    int overflow = 0;
    const long long wanted = PyLong_AsLongLongAndOverflow(threadsArg.ptr(), &overflow);
    if (overflow < 0 || (overflow == 0 && wanted < 1)) {
        throw py::value_error("threads must be at least 1, not " + py::str(threadsArg).cast<std::string>());
    }
    // More threads than work would find nothing to do: the engines start no more.
    return overflow > 0 ? SIZE_MAX : static_cast<std::size_t>(wanted);
}

py::object lookupMany(const MapHandle& handle, const py::object& xs, const py::object& ys, const py::object& hs,
                      const py::object& threadsArg) {
    const auto x = poseArray(xs, "x");
    const auto y = poseArray(ys, "y");
    const auto h = poseArray(hs, "heading");
    const auto n = static_cast<std::size_t>(x.shape(0));
    if (static_cast<std::size_t>(y.shape(0)) != n || static_cast<std::size_t>(h.shape(0)) != n) {
        throw py::value_error("x, y and heading must have the same length, not " + std::to_string(x.shape(0)) + ", " +
                              std::to_string(y.shape(0)) + " and " + std::to_string(h.shape(0)));
    }
    const std::size_t threads = threadCount(threadsArg);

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
    bool interrupted = false;
    {
        py::gil_scoped_release release;
        InterruptCheck check;
        std::size_t slice = kFirstSlice;
        for (std::size_t start = 0; start < n && !interrupted;) {
            const std::size_t count = std::min(slice, n - start);
            const PoseArrays poses{x.data() + start, y.data() + start, h.data() + start, count};
            const auto began = std::chrono::steady_clock::now();
            lookUpPoses(*handle.map, poses, threads, [&](std::size_t i, const PoseColumns& found) {
                out.write(start + i, PoseValues{poses.x[i], poses.y[i], poses.heading[i], found});
            });
            start += count;
            slice = nextSlice(count, std::chrono::steady_clock::now() - began);
            interrupted = check.interrupted();
        }
    }
    if (interrupted) throw py::error_already_set();
    return dataFrame(columns);
}

}  // namespace egomap_python
