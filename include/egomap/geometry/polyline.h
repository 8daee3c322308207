// Distance and heading of a position against polylines and point lists.
#pragma once

#include <cstddef>
#include <vector>

#include "egomap/map/point.h"

namespace egomap {

// The no-distance value: every minimum search starts from it, and a distance function
// returns it when there is nothing to measure.
inline constexpr double kNoDistance = 1.7976931348623157e308;

double computeBazierDistanceToCurve(const Point& p, const std::vector<Point>& polyline);
double computeMinDistanceCurve(const Point& p, const std::vector<Point>& polyline);
double computeMinDistanceToCurve(const Point& p, const std::vector<Point>& polyline, std::size_t w);
double computeRoadHeadingAtClosestPoint(const Point& p, const std::vector<Point>& polyline);
double getTrafficlightDistance(const std::vector<Point>& points, const Point& p);

}  // namespace egomap
