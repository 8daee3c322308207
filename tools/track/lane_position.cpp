/*
 * Measures poses against polylines in the plane: the foot point and offset, the point at a given
 * distance, the length, and differences of heading. The heading travels in the third component of
 * a Point, in radians. Segments without length are passed over in both searches, and both sum the
 * lengths of the others from the first vertex, so an s from locateOnLine has the same meaning in
 * pointAlongLine.
 */
#include "lane_position.h"

#include <cmath>

namespace egomap::track {

namespace {

constexpr double kPi = 3.141592653589793;

double segmentHeading(const Point& a, const Point& b) {
    double h = std::atan2(b.y - a.y, b.x - a.x);
    if (h < 0) h += 2 * kPi;
    return h;
}

}  // namespace

double headingDifference(double a, double b) {
    // fmod leaves a value between -2π and 2π, so one correction is enough. For 0.1 and 6.2 it
    // gives -6.1, which becomes 0.18.
    double d = std::fmod(a - b, 2 * kPi);
    if (d <= -kPi) d += 2 * kPi;
    if (d > kPi) d -= 2 * kPi;
    return d;
}

double lineLength(const std::vector<Point>& line) {
    double total = 0.0;
    for (std::size_t i = 1; i < line.size(); ++i)
        total += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
    return total;
}

LanePosition locateOnLine(const Point& p, const std::vector<Point>& line) {
    LanePosition best;
    if (line.empty()) {
        best.distance = HUGE_VAL;
        return best;
    }
    // Squared distances while searching; the root, the side and the heading of the best only.
    double bestSquared = (p.x - line[0].x) * (p.x - line[0].x) + (p.y - line[0].y) * (p.y - line[0].y);
    std::size_t bestSegment = 0;  // 0: none; i: the segment from vertex i - 1 to i
    double bestU = 0.0, bestAlong = 0.0, bestLength = 0.0;
    double along = 0.0;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const Point& a = line[i - 1];
        const Point& b = line[i];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double squaredLength = dx * dx + dy * dy;
        if (!(squaredLength > 0.0)) continue;
        double u = ((p.x - a.x) * dx + (p.y - a.y) * dy) / squaredLength;
        u = u < 0.0 ? 0.0 : (u > 1.0 ? 1.0 : u);
        const double ex = p.x - (a.x + u * dx);
        const double ey = p.y - (a.y + u * dy);
        const double squared = ex * ex + ey * ey;
        const double len = std::sqrt(squaredLength);
        // Of equal distances the first segment stays, so a vertex belongs to the segment before it.
        if (bestSegment == 0 || squared < bestSquared) {
            // The first usable segment is taken even when it is no nearer than vertex 0; otherwise
            // a pose lying before the line's start could end with no segment and no heading.
            bestSegment = i;
            bestSquared = squared;
            bestU = u;
            bestAlong = along;
            bestLength = len;
        }
        along += len;
    }
    best.length = along;
    best.distance = std::sqrt(bestSquared);
    if (bestSegment == 0) return best;
    const Point& a = line[bestSegment - 1];
    const Point& b = line[bestSegment];
    best.s = bestAlong + bestU * bestLength;
    // Cross product over length. For (0, 0) to (10, 0) and the pose (4, 3), u is 0.4, s is 4 and t
    // is 3. Past an end t is taken from the segment's extension: the pose (12, 3) has t 3 but
    // distance 3.61.
    best.t = ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / bestLength;
    best.heading = segmentHeading(a, b);
    return best;
}

Point pointAlongLine(const std::vector<Point>& line, double s) {
    if (line.empty()) return Point(0, 0, 0);
    double along = 0.0;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const Point& a = line[i - 1];
        const Point& b = line[i];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        if (len <= 0.0) continue;
        if (s <= along + len || i + 1 == line.size()) {
            double u = (s - along) / len;
            u = u < 0.0 ? 0.0 : (u > 1.0 ? 1.0 : u);
            return Point(a.x + u * (b.x - a.x), a.y + u * (b.y - a.y), segmentHeading(a, b));
        }
        along += len;
    }
    return Point(line[0].x, line[0].y, 0);
}

}  // namespace egomap::track
