/*
 * Finds where stop lines, lights, intersections and crosswalks lie on each lane's centre line,
 * then searches a driven path for the first of them. featuresOnLanes does the geometry once per
 * map and leaves per-lane lists sorted by s; firstAhead only walks those lists and depends on that
 * order. AreaLookup answers a separate question, which area holds a position, through a grid of
 * square cells.
 */
#include "route_ahead.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "egomap/geometry/planar.h"
#include "lane_index.h"
#include "lane_position.h"

namespace egomap::track {

namespace {

// Where segments AB and CD cross, as the parameter along AB; false when they do not.
bool crossing(const Point& a, const Point& b, const Point& c, const Point& d, double& u) {
    // Solves a + u*r = c + v*s with cross products. For A(0,0), B(10,0), C(4,-1), D(4,1): den is
    // 20, u = 8/20 = 0.4 and v = 10/20 = 0.5, so they cross 0.4 of the way along AB.
    const double rx = b.x - a.x, ry = b.y - a.y;
    const double sx = d.x - c.x, sy = d.y - c.y;
    const double den = rx * sy - ry * sx;
    // Parallel segments and segments of no length count as not crossing, even when they overlap.
    if (den == 0.0) return false;
    const double qx = c.x - a.x, qy = c.y - a.y;
    u = (qx * sy - qy * sx) / den;
    const double v = (qx * ry - qy * rx) / den;
    return u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0;
}

// The distances along a line where it meets another polyline (closed: a polygon's outline).
std::vector<double> meetings(const std::vector<Point>& line, const std::vector<Point>& other, bool closed) {
    std::vector<double> out;
    // An open line of n points has n-1 edges; a closed one has n, the last joining point n-1 to
    // point 0 through the modulo below.
    const std::size_t edges = other.size() < 2 ? 0 : (closed ? other.size() : other.size() - 1);
    double along = 0.0;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const double len = std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
        for (std::size_t k = 0; k < edges; ++k) {
            double u = 0.0;
            if (crossing(line[i - 1], line[i], other[k], other[(k + 1) % other.size()], u))
                out.push_back(along + u * len);
        }
        along += len;
    }
    // Within one segment the hits come in the order of the other line's edges, so they are sorted
    // before a caller takes the first as the nearest.
    std::sort(out.begin(), out.end());
    return out;
}

// Where the line is first inside the area: 0 when it starts inside, else where it first
// crosses the outline; none when it never meets it.
bool entersArea(const std::vector<Point>& line, const std::vector<Point>& area, double& s) {
    if (line.empty() || area.size() < 3) return false;
    if (isPointInPolygon(line.front(), area)) {
        s = 0.0;
        return true;
    }
    const std::vector<double> at = meetings(line, area, true);
    if (at.empty()) return false;
    s = at.front();
    return true;
}

// The box of a list of points that has one at least.
BoundingBox boxOf(const std::vector<Point>& points) {
    BoundingBox box{points[0].x, points[0].x, points[0].y, points[0].y};
    for (const Point& p : points) {
        box.minX = std::min(box.minX, p.x), box.maxX = std::max(box.maxX, p.x);
        box.minY = std::min(box.minY, p.y), box.maxY = std::max(box.maxY, p.y);
    }
    return box;
}

// The sort is stable: features at the same s keep the order they were added in, and firstAhead
// then reports the earlier one.
void sortByS(std::vector<std::vector<LaneFeature>>& perLane) {
    for (auto& list : perLane)
        std::stable_sort(list.begin(), list.end(),
                         [](const LaneFeature& a, const LaneFeature& b) { return a.s < b.s; });
}

}  // namespace

LaneFeatures featuresOnLanes(const std::vector<LaneInfo>& lanes, const MapFeatures& map) {
    LaneFeatures f;
    f.stoplines.resize(lanes.size());
    f.lights.resize(lanes.size());
    f.intersections.resize(lanes.size());
    f.crosswalks.resize(lanes.size());
    // Lists rather than single indices, so lanes that share an id all receive the light that names
    // it.
    std::unordered_map<int, std::vector<std::size_t>> lanesById, lanesOfLink;
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        lanesById[lanes[i].lane_id].push_back(i);
        lanesOfLink[lanes[i].lane_ref_link].push_back(i);
    }
    const LaneIndex index(lanes);
    std::vector<std::size_t> near;
    // The lanes that may meet a feature: those near the centre of its bounding box, within half
    // its diagonal.
    const auto lanesNear = [&](const std::vector<Point>& points) -> const std::vector<std::size_t>& {
        // One buffer serves all calls, so the returned reference holds only until the next call;
        // each loop below uses it up before asking again.
        near.clear();
        if (points.empty()) return near;
        const BoundingBox box = boxOf(points);
        const double x0 = box.minX, x1 = box.maxX, y0 = box.minY, y1 = box.maxY;
        // A box 6 m by 8 m has a diagonal of 10 m, so lanes within 5 m of its centre are looked
        // up.
        const double reach = 0.5 * std::hypot(x1 - x0, y1 - y0);
        if (!std::isfinite(reach)) return near;
        index.near(0.5 * (x0 + x1), 0.5 * (y0 + y1), reach, near);
        return near;
    };
    for (const StoplineInfo& stop : map.stoplines)
        for (std::size_t i : lanesNear(stop.stopline_coords))
            for (double s : meetings(lanes[i].lane_coords, stop.stopline_coords, false))
                f.stoplines[i].push_back({s, stop.stopline_id});
    for (const InterInfo& area : map.intersections)
        for (std::size_t i : lanesNear(area.inter_coords)) {
            double s = 0.0;
            if (entersArea(lanes[i].lane_coords, area.inter_coords, s))
                f.intersections[i].push_back({s, area.inter_id});
        }
    for (const CrosswalkInfo& area : map.crosswalks)
        for (std::size_t i : lanesNear(area.cross_coords)) {
            double s = 0.0;
            if (entersArea(lanes[i].lane_coords, area.cross_coords, s)) f.crosswalks[i].push_back({s, area.cross_id});
        }
    // The stop lines must be in order before the lights are placed, because a light takes the
    // front entry as its lane's first stop line.
    sortByS(f.stoplines);
    for (const TrafficlightInfo& light : map.lights) {
        std::vector<std::size_t> approach;
        for (int id : light.trafficlight_ref_lane)
            if (auto it = lanesById.find(id); it != lanesById.end())
                approach.insert(approach.end(), it->second.begin(), it->second.end());
        // The link is consulted only for a light that lists no lanes; one whose listed lanes are
        // not in the map gets no approach.
        if (light.trafficlight_ref_lane.empty())
            if (auto it = lanesOfLink.find(light.trafficlight_ref_link); it != lanesOfLink.end()) approach = it->second;
        for (std::size_t i : approach) {
            const double s = f.stoplines[i].empty() ? lineLength(lanes[i].lane_coords) : f.stoplines[i].front().s;
            f.lights[i].push_back({s, light.trafficlight_id});
        }
    }
    sortByS(f.lights);
    sortByS(f.intersections);
    sortByS(f.crosswalks);
    return f;
}

// Enters each area in the cells its bounding box touches. With 50 m cells, a box from x 120 to 260
// and y -30 to 40 covers columns 2 to 5 and rows -1 to 0, eight cells.
AreaLookup::AreaLookup(std::vector<int> ids, std::vector<std::vector<Point>> outlines, double cell)
    : ids_(std::move(ids)), outlines_(std::move(outlines)), cell_(cell) {
    for (std::size_t i = 0; i < outlines_.size(); ++i) {
        const std::vector<Point>& area = outlines_[i];
        if (area.size() < 3) continue;
        const BoundingBox box = boxOf(area);
        const double x0 = box.minX, x1 = box.maxX, y0 = box.minY, y1 = box.maxY;
        const double cx0 = std::floor(x0 / cell_), cx1 = std::floor(x1 / cell_);
        const double cy0 = std::floor(y0 / cell_), cy1 = std::floor(y1 / cell_);
        // The comparison is negated so that a NaN, which makes it false, also sends the area to
        // everywhere_.
        if (!((cx1 - cx0 + 1) * (cy1 - cy0 + 1) <= 4096) || std::fabs(cx0) > 1e15 || std::fabs(cy0) > 1e15) {
            everywhere_.push_back(i);  // not finite, or too large to enter cell by cell
            continue;
        }
        for (auto cx = static_cast<std::int64_t>(cx0); cx <= static_cast<std::int64_t>(cx1); ++cx)
            for (auto cy = static_cast<std::int64_t>(cy0); cy <= static_cast<std::int64_t>(cy1); ++cy)
                cells_[cx * 1000003 + cy].push_back(i);
    }
}

int AreaLookup::containing(const Point& p) const {
    // best is the lowest index found so far, with outlines_.size() for none. Comparing indices
    // keeps table order across both lists and skips polygon tests that could not win.
    std::size_t best = outlines_.size();
    for (std::size_t i : everywhere_)
        if (i < best && isPointInPolygon(p, outlines_[i])) best = i;
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < 1e15 && std::fabs(p.y) < 1e15) {
        const auto cx = static_cast<std::int64_t>(std::floor(p.x / cell_));
        const auto cy = static_cast<std::int64_t>(std::floor(p.y / cell_));
        // Different cells can share a key; that only adds candidates, since the polygon test
        // decides.
        if (auto it = cells_.find(cx * 1000003 + cy); it != cells_.end())
            for (std::size_t i : it->second)
                if (i < best && isPointInPolygon(p, outlines_[i])) best = i;
    }
    return best == outlines_.size() ? -1 : ids_[best];
}

AreaLookup intersectionAreas(const std::vector<InterInfo>& areas) {
    std::vector<int> ids;
    std::vector<std::vector<Point>> outlines;
    for (const InterInfo& a : areas) ids.push_back(a.inter_id), outlines.push_back(a.inter_coords);
    return AreaLookup(std::move(ids), std::move(outlines));
}

AreaLookup crosswalkAreas(const std::vector<CrosswalkInfo>& areas) {
    std::vector<int> ids;
    std::vector<std::vector<Point>> outlines;
    for (const CrosswalkInfo& a : areas) ids.push_back(a.cross_id), outlines.push_back(a.cross_coords);
    return AreaLookup(std::move(ids), std::move(outlines));
}

// Distances run across stretches: with lane A from 80 to 100 and then lane B from 0, a feature at
// s 15 on B is 20 + 15 = 35 m ahead.
Ahead firstAhead(const std::vector<std::vector<LaneFeature>>& perLane, const std::vector<PathStretch>& path) {
    double before = 0.0;  // path length before the stretch
    for (const PathStretch& stretch : path) {
        if (before > kAheadReach) break;
        for (const LaneFeature& f : perLane[stretch.lane]) {
            // Features behind the start of the stretch are passed over; once one lies beyond its
            // end, the sorted list has no more to offer.
            if (f.s < stretch.from) continue;
            if (f.s > stretch.to) break;
            const double distance = before + (f.s - stretch.from);
            // Whatever follows on the path is at least as far, so the search ends here instead of
            // trying the next stretch.
            if (distance > kAheadReach) return {};
            return {f.id, distance};
        }
        // A stretch that ends before it starts counts as zero length, so the running distance
        // never shrinks.
        before += std::max(0.0, stretch.to - stretch.from);
    }
    return {};
}

}  // namespace egomap::track
