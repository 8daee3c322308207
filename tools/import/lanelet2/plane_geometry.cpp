/*
 * Plane measurements for the importer: whether a point lies in a ring, how far it is from a ring
 * or a line, and which point lies at a share of a line's length. runsInside combines isInside with
 * distanceToRing, because that distance has no sign and cannot tell which side of the edge a point
 * is on. No state is kept between calls.
 */
#include "lanelet2/plane_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "convex_hull.h"
#include "lanelet2/centre_line.h"

namespace egomap::import::lanelet2 {

bool isInside(Vec2 p, const std::vector<Vec2>& ring) {
    bool inside = false;
    const std::size_t n = ring.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2 a = ring[i];
        const Vec2 b = ring[j];
        // An end at p's own height counts as below it, so a ring passing through that height at a
        // vertex is counted once, not twice. The same test rules out a.y == b.y before the
        // division.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

double distanceToRing(Vec2 p, const std::vector<Vec2>& ring) {
    double best = HUGE_VAL;
    const std::size_t n = ring.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2 a = ring[j];
        const Vec2 ab = ring[i] - a;
        const double squared = dot(ab, ab);
        // The clamp measures a point beyond an edge's end to that end. A ring that repeats its
        // first point has an edge of length zero, for which k stays 0.
        const double k = squared > 0 ? std::clamp(dot(p - a, ab) / squared, 0.0, 1.0) : 0.0;
        best = std::min(best, distance(p, a + ab * k));
    }
    return best;
}

double distanceToPolyline(Vec2 p, const std::vector<Vec2>& line) {
    double best = HUGE_VAL;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const Vec2 ab = line[i] - line[i - 1];
        const double squared = dot(ab, ab);
        const double k = squared > 0 ? std::clamp(dot(p - line[i - 1], ab) / squared, 0.0, 1.0) : 0.0;
        best = std::min(best, distance(p, line[i - 1] + ab * k));
    }
    return best;
}

bool segmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    const double d1 = cross(b - a, c - a);
    const double d2 = cross(b - a, d - a);
    const double d3 = cross(d - c, a - c);
    const double d4 = cross(d - c, b - c);
    // The signs are strict: an end lying on the other segment's line gives a zero product, hence
    // no crossing.
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

std::vector<Vec2> convexHull(const std::vector<Vec2>& points) {
    std::vector<Vec2> plane;
    plane.reserve(points.size());
    for (const Vec2& p : points) plane.push_back({p.x, p.y});
    std::vector<Vec2> hull;
    for (const Vec2& p : import::convexHull(std::move(plane))) hull.push_back({p.x, p.y});
    return hull;
}

Vec2 meanPoint(const std::vector<Vec2>& points) {
    Vec2 sum;
    for (const Vec2& p : points) sum = sum + p;
    return points.empty() ? sum : sum * (1.0 / static_cast<double>(points.size()));
}

Vec2 midpointAlong(const std::vector<Vec2>& points) { return pointAlong(points, 0.5); }

Vec2 pointAlong(const std::vector<Vec2>& points, double share) {
    const double half = polylineLength(points) * share;
    double walked = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double step = distance(points[i - 1], points[i]);
        // For (0,0), (4,0), (10,0) and share 0.5, half is 5: the first step reaches 4, the second
        // adds (5 - 4) / 6 of its length, giving (5,0). A zero step would divide by zero.
        if (walked + step >= half && step > 0)
            return points[i - 1] + (points[i] - points[i - 1]) * ((half - walked) / step);
        walked += step;
    }
    return points.empty() ? Vec2{} : points.back();
}

bool runsInside(const std::vector<Vec2>& line, const std::vector<Vec2>& outline, double depth) {
    const auto deepInside = [&](Vec2 p) { return isInside(p, outline) && distanceToRing(p, outline) > depth; };
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (i + 1 < line.size() && deepInside(line[i])) return true;
        // A line of two points has no inner vertex, so its middle is all that is tested.
        if (deepInside((line[i - 1] + line[i]) * 0.5)) return true;
    }
    return false;
}

}  // namespace egomap::import::lanelet2
