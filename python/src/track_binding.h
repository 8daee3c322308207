// Map.track: the poses of one drive tracked on the lane graph as egomap-track tracks a
// recording, one row of EgoTrack.csv's columns per pose, in input order.
#pragma once

#include <pybind11/pybind11.h>

#include "map_binding.h"

namespace egomap_python {

// x, y, heading and time: one-dimensional float64 arrays of one length, finite (the package
// checks them). options: position_noise, heading_noise (degrees), lane_change_cost and lag, each a
// positive number or None for egomap-track's default.
pybind11::object trackPoses(MapHandle& handle, const pybind11::object& xs, const pybind11::object& ys,
                            const pybind11::object& hs, const pybind11::object& ts, const pybind11::dict& options);

}  // namespace egomap_python
