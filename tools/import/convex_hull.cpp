/*
 * Sorts and deduplicates the points, then builds the hull in one array: the lower chain left to
 * right, the upper chain back.
 */
#include "convex_hull.h"

#include <algorithm>

namespace egomap::import {

namespace {

// Positive when o, a, b turn left: (0,0), (1,0), (1,1) gives 1; collinear points give 0.
double cross(const Vec2& o, const Vec2& a, const Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

}  // namespace

// Andrew's monotone chain.
std::vector<Vec2> convexHull(std::vector<Vec2> points) {
    auto less = [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
    std::sort(points.begin(), points.end(), less);
    points.erase(std::unique(points.begin(), points.end(),
                             [](const Vec2& a, const Vec2& b) { return a.x == b.x && a.y == b.y; }),
                 points.end());
    if (points.size() < 3) return points;
    std::vector<Vec2> hull(2 * points.size());
    std::size_t k = 0;
    for (const Vec2& p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    // lower stops the pops at the rightmost point, already placed, so the lower chain stays whole.
    for (std::size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
        const Vec2& p = points[i - 1];
        while (k >= lower && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    // The upper chain ends on the first point again; that copy is dropped.
    hull.resize(k - 1);
    return hull;
}

}  // namespace egomap::import
