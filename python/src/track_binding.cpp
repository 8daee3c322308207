/*
 * Tracks a drive's poses on a map's lane graph and gives the result to Python as a data frame.
 * Options and arrays are checked first, so bad input raises before a map is made; the map is then
 * taken from the handle, which keeps it for later calls. The output arrays are allocated with the
 * interpreter lock held and filled through raw pointers with it released. Errors are thrown, and
 * the frame built, once the lock is held again.
 */
#include "track_binding.h"

#include <pybind11/numpy.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "errors.h"
#include "interrupts.h"
#include "records.h"
#include "track_columns.h"
#include "track_run.h"

namespace egomap_python {

namespace {

using egomap::track::TrackCellKind;
using egomap::track::TrackColumn;
using egomap::track::TrackRow;

// EgoTrack.csv's columns after posH, in its order: those the frame gives.
std::vector<const TrackColumn*> frameColumns() {
    std::vector<const TrackColumn*> columns;
    for (std::size_t c = 0; c < egomap::track::kTrackColumnCount; ++c)
        if (!egomap::track::kTrackColumns[c].ofPose) columns.push_back(&egomap::track::kTrackColumns[c]);
    return columns;
}

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

// The lane graph and features of the Map, made when first asked for; what making it says
// (the graph inferred, rows of hd_lane_graph.csv left out) comes as one warning then. It is
// made without the interpreter lock and kept with it held.
std::shared_ptr<const egomap::track::TrackMap> trackMapOf(MapHandle& handle) {
    if (!handle.trackMap) {
        const LoadedTables m = loadedTables(*handle.map);
        egomap::track::MapFeatures features;
        features.stoplines = m.stoplines.records;
        features.lights = m.trafficlights.records;
        features.intersections = m.inters.records;
        features.crosswalks = m.crosswalks.records;
        // Collects the messages while the lock is released; they become a Python warning only
        // after it is taken back.
        MessageLog log;
        std::shared_ptr<const egomap::track::TrackMap> made;
        {
            py::gil_scoped_release release;
            made = std::make_shared<const egomap::track::TrackMap>(
                egomap::track::trackMapOf(m.lanes.records, std::move(features), handle.dir, log));
        }
        // Another thread may have made it meanwhile: the first one made is kept, and warned of.
        if (handle.trackMap) return handle.trackMap;
        // Kept before warning: if warnLines throws, the next call still finds the map and does not
        // warn again.
        handle.trackMap = made;
        std::vector<std::string> lines;
        for (const Message& message : log.messages) lines.push_back(message.text);
        warnLines(lines, "the lane graph of the map " + handle.dir + ":");
    }
    return handle.trackMap;
}

egomap::track::TrackOptions trackOptions(const py::dict& given) {
    egomap::track::TrackOptions options;
    // An absent or None option leaves the field at its default.
    const auto take = [&](const char* name, double& field, double scale) {
        if (!given.contains(name) || given[name].is_none()) return;
        const double v = given[name].cast<double>();
        // NaN needs the isfinite test, since NaN <= 0 is false.
        if (!std::isfinite(v) || v <= 0)
            throw py::value_error(std::string(name) + " must be a positive number, not " +
                                  py::repr(given[name]).cast<std::string>());
        field = v * scale;
    };
    take("position_noise", options.positionNoise, 1.0);
    // Given in degrees, kept in radians: 2 becomes about 0.0349.
    take("heading_noise", options.headingNoise, 3.141592653589793 / 180.0);
    take("lane_change_cost", options.laneChangeCost, 1.0);
    take("lag", options.lagSeconds, 1.0);
    return options;
}

// Poses between two checks for Ctrl-C: the check itself looks at the clock only.
constexpr std::size_t kPosesPerCheck = 256;

}  // namespace

py::object trackPoses(MapHandle& handle, const py::object& xs, const py::object& ys, const py::object& hs,
                      const py::object& ts, const py::dict& optionsGiven) {
    const egomap::track::TrackOptions options = trackOptions(optionsGiven);
    // Converted to contiguous doubles, so that data()[i] below is right for strided or integer
    // input too.
    const Doubles x = Doubles::ensure(xs), y = Doubles::ensure(ys), h = Doubles::ensure(hs), t = Doubles::ensure(ts);
    if (!x || !y || !h || !t) throw py::error_already_set();
    const auto n = static_cast<std::size_t>(x.size());
    // The loop below reads all four arrays by raw pointer up to n, with no bounds check.
    if (x.ndim() != 1 || static_cast<std::size_t>(y.size()) != n || static_cast<std::size_t>(h.size()) != n ||
        static_cast<std::size_t>(t.size()) != n) {
        throw py::value_error("x, y, heading and time must be one-dimensional arrays of one length");
    }
    // This shared pointer keeps the map alive while the tracker refers to it without the lock.
    const std::shared_ptr<const egomap::track::TrackMap> map = trackMapOf(handle);

    py::dict columns;
    const std::vector<const TrackColumn*> frame = frameColumns();
    // data[c] is the memory of frame[c]'s array, which the columns dict keeps alive. The arrays
    // start uninitialised, so each of their n rows has to be written.
    std::vector<void*> data;
    for (const TrackColumn* column : frame) {
        const auto size = static_cast<py::ssize_t>(n);
        if (column->kind == TrackCellKind::integer) {
            py::array_t<std::int64_t> a(size);
            data.push_back(a.mutable_data());
            columns[column->name] = a;
        } else {
            py::array_t<double> a(size);
            data.push_back(a.mutable_data());
            columns[column->name] = a;
        }
    }
    bool interrupted = false;
    {
        py::gil_scoped_release release;
        InterruptCheck check;
        // Rows have their own counter because a row need not arrive during the add() of its own
        // pose.
        std::size_t written = 0;
        egomap::track::PoseTracker tracker(*map, options, [&](const TrackRow& row) {
            for (std::size_t c = 0; c < frame.size(); ++c) {
                const TrackColumn& column = *frame[c];
                if (column.kind == TrackCellKind::integer) {
                    // The cast must match the element type allocated above, so both places test
                    // the same kind.
                    static_cast<std::int64_t*>(data[c])[written] = column.integer(row);
                } else {
                    // A lane's geometry is NaN where EgoTrack.csv leaves its cell empty.
                    const bool empty = column.kind == TrackCellKind::laneDecimal && !row.onLane;
                    static_cast<double*>(data[c])[written] = empty ? std::nan("") : column.decimal(row);
                }
            }
            ++written;
        });
        for (std::size_t i = 0; i < n && !interrupted; ++i) {
            TrackRow pose;
            pose.simTime = t.data()[i];
            pose.simFrame = static_cast<double>(i);
            pose.posX = x.data()[i];
            pose.posY = y.data()[i];
            pose.posH = h.data()[i];
            tracker.add(pose);
            // True at i = 255, 511 and so on; a drive of 200 poses is never checked.
            if (i % kPosesPerCheck == kPosesPerCheck - 1) interrupted = check.interrupted();
        }
        if (!interrupted) tracker.finish();
    }
    // Thrown outside the block because taking up the pending Python error needs the lock; the
    // partly filled arrays are dropped.
    if (interrupted) throw py::error_already_set();
    return dataFrame(columns);
}

}  // namespace egomap_python
