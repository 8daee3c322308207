// Where a pose lies against a lane's centre line: the foot point's distance along the line,
// the signed distance beside it, and the line's heading there.
#pragma once

#include <vector>

#include "egomap/map/point.h"

namespace egomap::track {

struct LanePosition {
    double s = 0.0;         // along the centre line from its first vertex to the foot point
    double t = 0.0;         // from the centre line to the pose, left positive
    double distance = 0.0;  // |pose − foot|; beyond either end the distance to that end
    double heading = 0.0;   // of the segment the foot lies on, in [0, 2π)
    double length = 0.0;    // of the whole centre line
};

// The position of p on the polyline; a line of fewer than two distinct vertices gives the
// distance to its first vertex, s 0 and heading 0.
LanePosition locateOnLine(const Point& p, const std::vector<Point>& line);

// The length of a polyline.
double lineLength(const std::vector<Point>& line);

// The point at distance s along a polyline (clamped to its ends), with the heading there.
Point pointAlongLine(const std::vector<Point>& line, double s);

// Angle a − b wrapped to (−π, π].
double headingDifference(double a, double b);

}  // namespace egomap::track
