#include "lookup_many.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "interrupts.h"
#include "records.h"

namespace egomap_python {

namespace {

// A column of the frame: an EgoMap.csv column of the pose or the map, or (none) the count of
// the lights within reach.
struct FrameColumn {
    const char* name;
    const EgoMapColumn* column;
};

// The EgoMap.csv columns without those of the recording, and trafficlight_count before the
// nearest light's columns.
std::vector<FrameColumn> frameColumnsOfPoses() {
    std::vector<FrameColumn> columns;
    for (const EgoMapColumn& column : kEgoMapColumns) {
        if (column.source == ColumnSource::recording) continue;
        if (column.source == ColumnSource::trafficlight &&
            columns.back().column->source != ColumnSource::trafficlight) {
            columns.push_back({"trafficlight_count", nullptr});
        }
        columns.push_back({column.name, &column});
    }
    return columns;
}

// The column buffers, one per frame column, n values each.
struct Outputs {
    std::vector<FrameColumn> columns;
    std::vector<void*> data;
    void write(std::size_t row, const Point& pose, const PoseColumns& found) const {
        ObjStateRow objState;
        objState.posX = pose.x;
        objState.posY = pose.y;
        objState.posH = pose.heading;
        const EgoMapRow values{objState, found.frame, found.nearest};
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const EgoMapColumn* column = columns[c].column;
            if (column == nullptr) {
                static_cast<std::int64_t*>(data[c])[row] = static_cast<std::int64_t>(found.lights);
            } else if (column->kind == ColumnKind::integer) {
                static_cast<std::int64_t*>(data[c])[row] = column->integer(values);
            } else {
                static_cast<double*>(data[c])[row] = column->decimal(values);
            }
        }
    }
};

// A one-dimensional array of numbers as doubles, or ValueError.
py::array_t<double, py::array::c_style> poseArray(const py::object& values, const char* name) {
    // Accepts lists and other sequences as well as arrays. A bare number becomes an array of 0
    // dimensions and is refused below.
    py::array a = py::module_::import("numpy").attr("asarray")(values);
    if (a.ndim() != 1) {
        throw py::value_error(std::string(name) + " must be a one-dimensional array, not one of " +
                              std::to_string(a.ndim()) + " dimensions");
    }
    const char kind = a.dtype().kind();
    // Checked before the conversion, because forcecast would otherwise turn booleans into 0 and 1
    // and drop imaginary parts.
    if (kind != 'f' && kind != 'i' && kind != 'u') {
        throw py::value_error(std::string(name) + " must hold numbers, not " + py::str(a.dtype()).cast<std::string>());
    }
    // The result is contiguous even for a strided slice, which the plain x.data()[i] access of the
    // lookup relies on.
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
    Outputs out{frameColumnsOfPoses(), {}};
    for (const FrameColumn& column : out.columns) {
        const auto size = static_cast<py::ssize_t>(n);
        if (column.column == nullptr || column.column->kind == ColumnKind::integer) {
            py::array_t<std::int64_t> a(size);
            out.data.push_back(a.mutable_data());
            columns[column.name] = a;
        } else {
            py::array_t<double> a(size);
            out.data.push_back(a.mutable_data());
            columns[column.name] = a;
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
                out.write(start + i, Point(poses.x[i], poses.y[i], poses.heading[i]), found);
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
