#include "opendrive/road_positions.h"

#include <algorithm>
#include <cmath>

namespace egomap::import::odr {

namespace {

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
        out.push_back({id, borders, lane.id, along, along ? lane.predecessor : lane.successor});
    }
    return out;
}

}  // namespace

std::vector<LaneAtS> lanesFor(const ImportedRoad& road, const LaneFilter& filter, double s,
                              const std::vector<Validity>& validity, const std::string& orientation) {
    const Road& r = *road.road;
    if (!validity.empty()) {
        auto named = lanesWhere(road, filter, s, [&](const Lane& lane, const LaneBorders&) {
            return inValidity(lane.id, validity);
        });
        if (!named.empty()) return named;
    }
    return lanesWhere(road, filter, s, [&](const Lane& lane, const LaneBorders&) {
        if (orientation == "+") return runsAlongS(r, lane);
        if (orientation == "-") return !runsAlongS(r, lane) || lane.type == "bidirectional";
        return true;
    });
}

std::vector<LaneAtS> lanesCrossed(const ImportedRoad& road, const LaneFilter& filter, double s, const Point& a,
                                  const Point& b) {
    const Pose p = road.line.at(s);
    const double nx = -std::sin(p.hdg), ny = std::cos(p.hdg);
    const double ta = (a.x - p.x) * nx + (a.y - p.y) * ny, tb = (b.x - p.x) * nx + (b.y - p.y) * ny;
    return lanesWhere(road, filter, s, [&](const Lane&, const LaneBorders& borders) {
        const double centre = (borders.inner + borders.outer) / 2;
        return centre >= std::min(ta, tb) && centre <= std::max(ta, tb);
    });
}

std::vector<LaneAtS> oneSide(std::vector<LaneAtS> lanes) {
    const auto along = std::count_if(lanes.begin(), lanes.end(), [](const LaneAtS& l) { return l.along; });
    const bool keep = 2 * along >= static_cast<long>(lanes.size());
    lanes.erase(std::remove_if(lanes.begin(), lanes.end(), [&](const LaneAtS& l) { return l.along != keep; }),
                lanes.end());
    return lanes;
}

int laneUnder(const ImportedRoad& road, const LaneFilter& filter, double s, double t) {
    const Road& r = *road.road;
    const std::size_t si = sectionAt(r, s);
    const LaneSection& section = r.sections[si];
    for (const LaneSlot& slot : lanesOf(section)) {
        const LaneBorders b = bordersAt(r, section, slot, s);
        if (t < std::min(b.inner, b.outer) || t > std::max(b.inner, b.outer)) continue;
        const int id = road.lane_ids[si].find(slot.lane().id);
        if (id != 0 && filter.takes(slot.lane().type)) return id;
    }
    return 0;
}

std::vector<Point> objectOutline(const ImportedRoad& road, const Object& object) {
    std::vector<Point> points;
    const bool outline = object.outline.size() >= 3 || !object.has_size;  // else its rectangle
    if (outline && !object.outline.empty() && !object.outline_local) {
        for (const Corner& c : object.outline) {
            const PlanePoint p = pointAt(road.line, c.a, c.b);
            points.emplace_back(p.x, p.y, 0.0);
        }
        return points;
    }
    const PlanePoint centre = pointAt(road.line, object.s, object.t);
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
