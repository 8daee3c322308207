// The touch test, step by step; each step runs only when the one before did not decide.
#include "query/touch_test.h"

#include <cstddef>

#include "egomap/geometry/planar.h"
#include "egomap/geometry/polyline.h"

namespace egomap {

namespace {

bool hasVertexWithin(const Point& position, double radius, const std::vector<Point>& polygon) {
    for (const Point& v : polygon) {
        if (calculateDistance(position.x, position.y, v.x, v.y) <= radius) return true;
    }
    return false;
}

// Inside, and the nearest edge (endpoint form) no nearer than the radius. A position inside
// but nearer to an edge is left to the edge step, since that edge then crosses the circle.
bool isDeepInside(const Point& position, double radius, const std::vector<Point>& polygon) {
    if (!isPointInPolygon(position, polygon)) return false;
    const std::size_t n = polygon.size();
    double nearest = kNoDistance;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = distancePointToSegment(position, polygon[i], polygon[(i + 1) % n]);
        if (d < nearest) nearest = d;
    }
    return nearest >= radius;
}

bool hasEdgeMeetingCircle(const Point& position, double radius, const std::vector<Point>& polygon) {
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (doesLineSegmentIntersectCircle(polygon[i], polygon[(i + 1) % n], position, radius)) return true;
    }
    return false;
}

}  // namespace

bool touchesPolygon(const Point& position, double radius, const std::vector<Point>& polygon) {
    return hasVertexWithin(position, radius, polygon) || isDeepInside(position, radius, polygon) ||
           hasEdgeMeetingCircle(position, radius, polygon);
}

}  // namespace egomap
