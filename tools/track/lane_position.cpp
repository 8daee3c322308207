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
    best.distance = std::hypot(p.x - line[0].x, p.y - line[0].y);
    bool found = false;
    double along = 0.0;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const Point& a = line[i - 1];
        const Point& b = line[i];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double len = std::hypot(dx, dy);
        if (len <= 0.0) continue;
        double u = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (len * len);
        u = u < 0.0 ? 0.0 : (u > 1.0 ? 1.0 : u);
        const double fx = a.x + u * dx;
        const double fy = a.y + u * dy;
        const double d = std::hypot(p.x - fx, p.y - fy);
        // Of equal distances the first segment stays, so a vertex belongs to the segment before it.
        if (!found || d < best.distance) {
            found = true;
            best.distance = d;
            best.s = along + u * len;
            best.t = (dx * (p.y - a.y) - dy * (p.x - a.x)) / len;
            best.heading = segmentHeading(a, b);
        }
        along += len;
    }
    best.length = along;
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
