// The convex hull of a set of plane points, counter-clockwise from the lowest-left point,
// not closed (the last point is not the first again). Fewer than three distinct points
// come back as they are, deduplicated.
#pragma once

#include <vector>

#include "curve_sampling.h"

namespace egomap::import {

std::vector<Vec2> convexHull(std::vector<Vec2> points);

}  // namespace egomap::import
