// The convex hull of a set of plane points, counter-clockwise from the lowest-left point,
// not closed (the last point is not the first again). Fewer than three distinct points
// come back as they are, deduplicated.
#pragma once

#include <vector>

#include "curve_sampling.h"

namespace egomap::import {

std::vector<PlanePoint> convexHull(std::vector<PlanePoint> points);

}  // namespace egomap::import
