// The centre line of a lanelet, computed as Lanelet2 does: both bounds are resampled at the
// same relative arc-length positions (every vertex of either bound gives one), and the centre
// is the midpoint of each pair. Between two such positions both bounds are straight, so this
// midline is exact; it is then thinned to the tolerance and cut to the longest step.
#pragma once

#include <vector>

#include "egomap/geometry/vec2.h"

namespace egomap::import::lanelet2 {

struct CentreLine {
    std::vector<Vec2> points;  // in the bounds' direction, no two in a row equal
    double meanWidth = 0;      // mean distance between the paired bound points along the centre
};

// Both bounds in the lanelet's direction, each with at least two points.
CentreLine computeCentreLine(const std::vector<Vec2>& left, const std::vector<Vec2>& right, double tolerance,
                             double maxStep);

// Keeps the fewest vertices of a polyline that leave every dropped vertex within the tolerance
// of the kept line (Douglas-Peucker), then cuts every segment longer than maxStep into equal
// parts. Consecutive equal points are dropped first.
std::vector<Vec2> thinPolyline(const std::vector<Vec2>& input, double tolerance, double maxStep);

double polylineLength(const std::vector<Vec2>& points);

}  // namespace egomap::import::lanelet2
