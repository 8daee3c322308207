/*
 * Computes the midline between two bounds, and thins polylines. computeCentreLine measures both
 * bounds with cumulativeLengths, merges the relative positions of their vertices and has pointAt
 * find the pair of points at each position. The midpoints form the line and the distances within
 * the pairs give the mean width. thinPolyline comes last, so the width is taken from the full set
 * of midpoints and not from the thinned one.
 */
#include "lanelet2/centre_line.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace egomap::import::lanelet2 {

namespace {

std::vector<double> cumulativeLengths(const std::vector<Vec2>& points) {
    std::vector<double> lengths(points.size(), 0.0);
    for (std::size_t i = 1; i < points.size(); ++i) lengths[i] = lengths[i - 1] + distance(points[i - 1], points[i]);
    return lengths;
}

// The point at relative position t (0 start, 1 end) along a polyline with its cumulative lengths.
Vec2 pointAt(const std::vector<Vec2>& points, const std::vector<double>& lengths, double t) {
    const double total = lengths.back();
    // A bound whose points all coincide has no length to divide, so every position maps to its
    // first point.
    if (total <= 0 || t <= 0) return points.front();
    if (t >= 1) return points.back();
    const double s = t * total;
    // Finds the first vertex beyond s, so i - 1 is the last one at or before it. With lengths 0,
    // 4, 10 and t = 0.7, s is 7, i is 2 and k is (7 - 4) / 6 = 0.5.
    const auto after = std::upper_bound(lengths.begin(), lengths.end(), s);
    const std::size_t i = static_cast<std::size_t>(after - lengths.begin());
    // Rounding can lift s to the total length, and then no vertex lies beyond it.
    if (i >= points.size()) return points.back();
    const double segment = lengths[i] - lengths[i - 1];
    const double k = segment > 0 ? (s - lengths[i - 1]) / segment : 0.0;
    return points[i - 1] + (points[i] - points[i - 1]) * k;
}

double distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const double squared = dot(ab, ab);
    // Clamping keeps the nearest point on the segment instead of its extension. When a and b
    // coincide, as for the ends of a closed line, the result is the distance to that point.
    const double k = squared > 0 ? std::clamp(dot(p - a, ab) / squared, 0.0, 1.0) : 0.0;
    return distance(p, a + ab * k);
}

}  // namespace

double polylineLength(const std::vector<Vec2>& points) {
    double total = 0;
    for (std::size_t i = 1; i < points.size(); ++i) total += distance(points[i - 1], points[i]);
    return total;
}

std::vector<Vec2> thinPolyline(const std::vector<Vec2>& input, double tolerance, double maxStep) {
    std::vector<Vec2> points;
    for (const Vec2& p : input)
        if (points.empty() || !(points.back() == p)) points.push_back(p);
    if (points.size() < 2) return points;

    std::vector<bool> keep(points.size(), false);
    keep.front() = keep.back() = true;
    // Spans still to be examined, kept on an explicit stack so that a long line does not mean deep
    // recursion.
    std::vector<std::pair<std::size_t, std::size_t>> spans{{0, points.size() - 1}};
    while (!spans.empty()) {
        const auto [first, last] = spans.back();
        spans.pop_back();
        // Stays at -1 for a span without inner vertices, which therefore is not split under a
        // tolerance of zero or more.
        double worst = -1;
        std::size_t worstIndex = first;
        for (std::size_t i = first + 1; i < last; ++i) {
            const double d = distanceToSegment(points[i], points[first], points[last]);
            if (d > worst) {
                worst = d;
                worstIndex = i;
            }
        }
        if (worst > tolerance) {
            keep[worstIndex] = true;
            spans.emplace_back(first, worstIndex);
            spans.emplace_back(worstIndex, last);
        }
    }

    std::vector<Vec2> result;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!keep[i]) continue;
        if (!result.empty() && maxStep > 0) {
            const Vec2 from = result.back();
            const double step = distance(from, points[i]);
            // With 12 m and a maxStep of 5, parts is 3 and points are added at 4 and 8 m; the
            // vertex itself follows after the loop. A segment that would need a million parts or
            // more is left whole.
            const double parts = std::ceil(step / maxStep);
            for (double k = 1; k < parts && parts < 1e6; ++k) result.push_back(from + (points[i] - from) * (k / parts));
        }
        result.push_back(points[i]);
    }
    return result;
}

CentreLine computeCentreLine(const std::vector<Vec2>& left, const std::vector<Vec2>& right, double tolerance,
                             double maxStep) {
    const std::vector<double> leftLengths = cumulativeLengths(left);
    const std::vector<double> rightLengths = cumulativeLengths(right);
    std::vector<double> positions;
    positions.reserve(left.size() + right.size());
    for (const std::vector<double>* lengths : {&leftLengths, &rightLengths}) {
        // Needs a non-empty bound, since back() of an empty vector is undefined.
        const double total = lengths->back();
        for (double s : *lengths) positions.push_back(total > 0 ? s / total : 0.0);
    }
    // Both ends must be present even if a bound has no length and contributes only zeros. Left
    // vertices at 0, 0.4, 1 and right ones at 0, 0.5, 1 merge to 0, 0.4, 0.5, 1.
    positions.push_back(0.0);
    positions.push_back(1.0);
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());

    std::vector<Vec2> middle;
    std::vector<double> widths;
    middle.reserve(positions.size());
    widths.reserve(positions.size());
    for (double t : positions) {
        const Vec2 l = pointAt(left, leftLengths, t);
        const Vec2 r = pointAt(right, rightLengths, t);
        middle.push_back((l + r) * 0.5);
        widths.push_back(distance(l, r));
    }

    CentreLine centre;
    double weighted = 0;
    double along = 0;
    for (std::size_t i = 1; i < middle.size(); ++i) {
        const double step = distance(middle[i - 1], middle[i]);
        // Weights the mean width of each step by its length, so closely spaced vertices do not
        // dominate. Steps of 2 m (widths 3 and 4) and 6 m (4 and 4) give (7 + 24) / 8 = 3.875.
        weighted += step * (widths[i - 1] + widths[i]) * 0.5;
        along += step;
    }
    if (along > 0) {
        centre.meanWidth = weighted / along;
    } else {
        // The midline stays on one point, so there is no length to weight by and the plain mean is
        // used. widths holds at least the entries for positions 0 and 1.
        for (double w : widths) centre.meanWidth += w;
        centre.meanWidth /= static_cast<double>(widths.size());
    }
    centre.points = thinPolyline(middle, tolerance, maxStep);
    return centre;
}

}  // namespace egomap::import::lanelet2
