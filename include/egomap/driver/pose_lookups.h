// Many poses looked up on one loaded map, on several threads: the EgoMap.csv values of each
// pose without its per-light rows, handed over by the pose's index.
#pragma once

#include <cstddef>
#include <functional>

#include "egomap/cache/fast_lookup.h"
#include "egomap/driver/ego_columns.h"

namespace egomap {

// What a run writes for one pose, folded into one row: the shared columns, the nearest
// light's columns (the not-found values without one) and how many lights lie within reach.
struct PoseColumns {
    FrameColumns frame;
    TrafficlightColumns nearest;
    std::size_t lights = 0;
};

// The columns of one pose; the lookups' messages are discarded (a loaded map's were reported
// when it was read).
PoseColumns poseColumns(const LoadedMap& map, const Point& pose, LookupScratch& scratch);

// Poses as three arrays of one length.
struct PoseArrays {
    const double* x = nullptr;
    const double* y = nullptr;
    const double* heading = nullptr;
    std::size_t size = 0;
};

// Looks up every pose on at most `threads` threads (fewer for few poses) and calls
// take(i, columns) once for each pose i, on the thread that looked it up: take must only
// touch what belongs to pose i. The first exception thrown stops the others and is rethrown
// once every thread has stopped.
void lookUpPoses(const LoadedMap& map, const PoseArrays& poses, std::size_t threads,
                 const std::function<void(std::size_t, const PoseColumns&)>& take);

}  // namespace egomap
