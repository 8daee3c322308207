/*
 * Draws a road arrow as a seven-point outline fitted to its footprint. The axis comes from the
 * lane segment nearest to the footprint's centre, or from the longest footprint edge when there is
 * no lane or no usable segment. The footprint is then measured along and across that axis, and the
 * outline is laid out in those coordinates and turned back into map coordinates.
 */
#include "arrow_glyph.h"

#include <algorithm>
#include <cmath>

namespace egomap {

namespace {

constexpr double kMinLength = 1.0;  // metres; a footprint of one point still shows

struct Axis {
    double ux = 1, uy = 0;
};

// Written as !(length > 0) so that NaN fails too; on false the axis is left as it was.
bool unit(double dx, double dy, Axis& axis) {
    const double length = std::hypot(dx, dy);
    if (!(length > 0) || !std::isfinite(length)) return false;
    axis = {dx / length, dy / length};
    return true;
}

// The direction of the lane's segment nearest to the point.
bool laneDirection(const LaneInfo& lane, double x, double y, Axis& axis) {
    const std::vector<Point>& c = lane.lane_coords;
    double best = HUGE_VAL;
    bool found = false;
    for (std::size_t i = 0; i + 1 < c.size(); ++i) {
        const double dx = c[i + 1].x - c[i].x, dy = c[i + 1].y - c[i].y;
        const double len2 = dx * dx + dy * dy;
        if (!(len2 > 0)) continue;
        // Clamped so that the distance is to the segment, not to its endless line: for (0, 0) to
        // (10, 0) and the point (12, 3), t goes from 1.2 to 1 and d is about 3.6.
        const double t = std::clamp(((x - c[i].x) * dx + (y - c[i].y) * dy) / len2, 0.0, 1.0);
        const double d = std::hypot(c[i].x + t * dx - x, c[i].y + t * dy - y);
        if (d < best && unit(dx, dy, axis)) best = d, found = true;
    }
    return found;
}

// Without a lane: the footprint's longest edge, taken in the order of its points.
Axis longestEdge(const std::vector<Point>& p) {
    // Stays at +x when no edge has a length, as with a single point.
    Axis axis;
    double longest = 0;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        const double length = std::hypot(p[i + 1].x - p[i].x, p[i + 1].y - p[i].y);
        Axis candidate;
        if (length > longest && unit(p[i + 1].x - p[i].x, p[i + 1].y - p[i].y, candidate))
            longest = length, axis = candidate;
    }
    return axis;
}

}  // namespace

std::vector<Point> arrowGlyph(const ArrowInfo& arrow, const LaneInfo* lane) {
    std::vector<Point> p;
    // One non-finite point would spoil the centre and with it the whole outline, so such points
    // are dropped first.
    for (const Point& q : arrow.arrow_coords)
        if (std::isfinite(q.x) && std::isfinite(q.y)) p.push_back(q);
    if (p.empty()) return {};
    double cx = 0, cy = 0;
    for (const Point& q : p) cx += q.x / p.size(), cy += q.y / p.size();
    Axis u;
    if (lane == nullptr || !laneDirection(*lane, cx, cy, u)) u = longestEdge(p);
    // The footprint's extent along and across the axis.
    double lo = 0, hi = 0, side = 0;
    for (const Point& q : p) {
        const double along = (q.x - cx) * u.ux + (q.y - cy) * u.uy;
        const double across = -(q.x - cx) * u.uy + (q.y - cy) * u.ux;
        lo = std::min(lo, along), hi = std::max(hi, along), side = std::max(side, std::fabs(across));
    }
    // A single point gives length 1, half 0.25 and shaft 0.0875, with the neck at 0.1 and the tip
    // at 0.5 from the middle.
    const double length = std::max(hi - lo, kMinLength);
    const double half = std::max(side, length / 4);
    const double mid = (lo + hi) / 2;
    // along is measured from the middle of the extent, which need not be the centre (cx, cy);
    // positive across lies to the left of the axis.
    auto at = [&](double along, double across) {
        return Point(cx + (mid + along) * u.ux - across * u.uy, cy + (mid + along) * u.uy + across * u.ux, 0.0);
    };
    const double tail = -length / 2, neck = length / 10, tip = length / 2, shaft = half * 0.35;
    // Runs counter-clockwise from the tail's right corner, with y up; the first point is not
    // repeated at the end.
    return {at(tail, -shaft), at(neck, -shaft), at(neck, -half), at(tip, 0),
            at(neck, half),   at(neck, shaft),  at(tail, shaft)};
}

}  // namespace egomap
