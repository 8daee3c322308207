/*
 * Finds the lanes of an imported road that lie at a given s, under a given lateral offset or
 * across a line, and turns an object's size or corners into points on the map. Lanes with id 0 or
 * of a type the filter refuses are left out of each search. The crossings found by stepping along
 * lane centres carry the borders at that s, in the form the clipping of the line to one lane
 * takes, and can be thinned to one direction of travel. Nothing is kept between calls except the
 * step allowance, which the caller owns.
 */
#include "opendrive/road_positions.h"

#include <algorithm>
#include <cmath>

namespace egomap::import::odr {

namespace {

// The range counts both its ends and may be given in either order: from -1 to -3 covers lane -2
// just as -3 to -1 does. An empty list matches no lane.
bool inValidity(int lane, const std::vector<Validity>& validity) {
    for (const Validity& v : validity)
        if (lane >= std::min(v.from_lane, v.to_lane) && lane <= std::max(v.from_lane, v.to_lane)) return true;
    return false;
}

template <class Wanted>
std::vector<LaneAtS> lanesWhere(const ImportedRoad& road, const LaneFilter& filter, double s, Wanted wanted) {
    std::vector<LaneAtS> out;
    const Road& r = *road.road;
    const std::size_t si = sectionAt(r, s);
    const LaneSection& section = r.sections[si];
    for (const LaneSlot& slot : lanesOf(section)) {
        const Lane& lane = slot.lane();
        const int id = road.lane_ids[si].find(lane.id);
        if (id == 0 || !filter.takes(lane.type)) continue;
        const LaneBorders borders = bordersAt(r, section, slot, s);
        if (!wanted(lane, borders)) continue;
        const bool along = runsAlongS(r, lane);
        // The last field is the lane traffic comes from: the predecessor where travel follows s,
        // the successor where it runs against s.
        out.push_back({id, borders, lane.id, along, along ? lane.predecessor : lane.successor});
    }
    return out;
}

}  // namespace

// Validity goes first, and orientation is then ignored. If the ranges name no lane that passes the
// filter at s, the choice falls back to orientation, where anything but "+" or "-" takes both
// directions.
std::vector<LaneAtS> lanesFor(const ImportedRoad& road, const LaneFilter& filter, double s,
                              const std::vector<Validity>& validity, const std::string& orientation) {
    const Road& r = *road.road;
    if (!validity.empty()) {
        auto named = lanesWhere(road, filter, s,
                                [&](const Lane& lane, const LaneBorders&) { return inValidity(lane.id, validity); });
        if (!named.empty()) return named;
    }
    return lanesWhere(road, filter, s, [&](const Lane& lane, const LaneBorders&) {
        if (orientation == "+") return runsAlongS(r, lane);
        if (orientation == "-") return !runsAlongS(r, lane) || lane.type == "bidirectional";
        return true;
    });
}

namespace {

// The lateral offset of a point from the reference line's normal at s.
double lateralAt(const ImportedRoad& road, double s, const Point& point) {
    const Pose p = road.line.at(s);
    return (point.x - p.x) * -std::sin(p.hdg) + (point.y - p.y) * std::cos(p.hdg);
}

// Each segment's ends must lie on opposite sides of the other, or on it, so a touch counts. A step
// lying wholly on the line through a and b is no crossing.
bool segmentsCross(const Vec2& p, const Vec2& q, const Point& a, const Point& b) {
    auto side = [](double ox, double oy, double ux, double uy, double vx, double vy) {
        return (ux - ox) * (vy - oy) - (uy - oy) * (vx - ox);
    };
    const double d1 = side(a.x, a.y, b.x, b.y, p.x, p.y), d2 = side(a.x, a.y, b.x, b.y, q.x, q.y);
    const double d3 = side(p.x, p.y, q.x, q.y, a.x, a.y), d4 = side(p.x, p.y, q.x, q.y, b.x, b.y);
    return d1 * d2 <= 0 && d3 * d4 <= 0 && !(d1 == 0 && d2 == 0);
}

}  // namespace

std::vector<LaneCrossing> lanesCrossing(const ImportedRoad& road, const LaneFilter& filter, const Point& a,
                                        const Point& b, double s_from, double s_to, std::size_t& steps_left) {
    constexpr double kStep = 0.5;
    std::vector<LaneCrossing> out;
    const Road& r = *road.road;
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    for (std::size_t si = 0; si < r.sections.size(); ++si) {
        const LaneSection& section = r.sections[si];
        const double from = std::max(section.s, s_from), to = std::min(section.end, s_to);
        const double span = to - from;
        if (!(span > 0)) continue;
        // A span of 1.2 m gives ceil(2.4) = 3 steps of 0.4 m. The cap comes before the conversion,
        // since a double too large for the integer type must not be cast.
        const double wanted = std::ceil(span / kStep);
        const auto steps = static_cast<std::size_t>(std::min(wanted, 1e7));
        for (const LaneSlot& slot : lanesOf(section)) {
            const Lane& lane = slot.lane();
            const int id = road.lane_ids[si].find(lane.id);
            if (id == 0 || !filter.takes(lane.type)) continue;
            auto centre = [&](double s) {
                const LaneBorders bd = bordersAt(r, section, slot, s);
                return pointAt(road.line, s, (bd.inner + bd.outer) / 2);
            };
            // A lane is walked only if its full step count fits what is left. Otherwise the
            // allowance drops to zero, so later calls sharing it stop too, and the crossings found
            // so far are returned.
            if (steps > steps_left) {
                steps_left = 0;
                return out;
            }
            steps_left -= steps;
            Vec2 last = centre(from);
            for (std::size_t k = 1; k <= steps; ++k) {
                const double s = from + span * static_cast<double>(k) / static_cast<double>(steps);
                const Vec2 next = centre(s);
                // Far from the line, the step cannot cross it.
                const bool near = std::hypot(next.x - a.x, next.y - a.y) <= length + 2 * kStep;
                if (near && segmentsCross(last, next, a, b)) {
                    const bool along = runsAlongS(r, lane);
                    // The s kept is the end of the step that crossed, not the exact meeting point.
                    // Only the first crossing of a lane in a section is recorded.
                    out.push_back({s,
                                   {id, bordersAt(r, section, slot, s), lane.id, along,
                                    along ? lane.predecessor : lane.successor}});
                    break;
                }
                last = next;
            }
        }
    }
    return out;
}

std::vector<Point> partAcross(const ImportedRoad& road, double s, const LaneBorders& borders, const Point& a,
                              const Point& b) {
    const double ta = lateralAt(road, s, a), tb = lateralAt(road, s, b);
    // A line parallel to the road has no lateral extent to divide by, so it is kept whole.
    if (std::fabs(tb - ta) < 1e-9) return {a, b};
    // With a at t = -4, b at t = 4 and borders 0 and -3.5, the fractions are 0.5 and 0.0625,
    // swapped so that the part still runs from a to b. A lane wholly beyond one end clamps to a
    // single repeated point.
    double u0 = std::clamp((borders.inner - ta) / (tb - ta), 0.0, 1.0);
    double u1 = std::clamp((borders.outer - ta) / (tb - ta), 0.0, 1.0);
    if (u0 > u1) std::swap(u0, u1);
    auto at = [&](double u) { return Point(a.x + u * (b.x - a.x), a.y + u * (b.y - a.y), 0.0); };
    return {at(u0), at(u1)};
}

std::vector<LaneCrossing> oneSide(std::vector<LaneCrossing> lanes) {
    const auto along = std::count_if(lanes.begin(), lanes.end(), [](const LaneCrossing& l) { return l.lane.along; });
    // A tie keeps the lanes along s: two of four gives 4 >= 4, while one of three gives 2 >= 3 and
    // keeps the others.
    const bool keep = 2 * along >= static_cast<long>(lanes.size());
    lanes.erase(std::remove_if(lanes.begin(), lanes.end(), [&](const LaneCrossing& l) { return l.lane.along != keep; }),
                lanes.end());
    return lanes;
}

int laneUnder(const ImportedRoad& road, const LaneFilter& filter, double s, double t) {
    const Road& r = *road.road;
    const std::size_t si = sectionAt(r, s);
    const LaneSection& section = r.sections[si];
    for (const LaneSlot& slot : lanesOf(section)) {
        const LaneBorders b = bordersAt(r, section, slot, s);
        // Borders are ordered first because inner may be the larger t. Both ends count, so on a
        // shared border the first acceptable lane wins.
        if (t < std::min(b.inner, b.outer) || t > std::max(b.inner, b.outer)) continue;
        const int id = road.lane_ids[si].find(slot.lane().id);
        if (id != 0 && filter.takes(slot.lane().type)) return id;
    }
    return 0;
}

std::vector<Point> objectOutline(const ImportedRoad& road, const Object& object) {
    std::vector<Point> points;
    // One or two corners enclose no area, so they are used only when there is no size to fall back
    // on.
    const bool outline = object.outline.size() >= 3 || !object.has_size;  // else its rectangle
    if (outline && !object.outline.empty() && !object.outline_local) {
        for (const Corner& c : object.outline) {
            const Vec2 p = pointAt(road.line, c.a, c.b);
            points.emplace_back(p.x, p.y, 0.0);
        }
        return points;
    }
    // Local corners and the rectangle are turned by the road's heading at the object's s plus its
    // own. Without corners or a positive size the result is empty.
    const Vec2 centre = pointAt(road.line, object.s, object.t);
    const double heading = road.line.at(object.s).hdg + object.hdg;
    const double cs = std::cos(heading), sn = std::sin(heading);
    auto place = [&](double u, double v) {
        points.emplace_back(centre.x + u * cs - v * sn, centre.y + u * sn + v * cs, 0.0);
    };
    if (outline && !object.outline.empty()) {
        for (const Corner& c : object.outline) place(c.a, c.b);
    } else if (object.has_size && object.length > 0 && object.width > 0) {
        const double hl = object.length / 2, hw = object.width / 2;
        place(-hl, -hw);
        place(hl, -hw);
        place(hl, hw);
        place(-hl, hw);
    }
    return points;
}

}  // namespace egomap::import::odr
