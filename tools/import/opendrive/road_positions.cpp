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

}  // namespace

std::vector<LaneAtS> lanesFor(const ImportedRoad& road, const LaneFilter& filter, double s,
                              const std::vector<Validity>& validity, const std::string& orientation) {
    std::vector<LaneAtS> out;
    const Road& r = *road.road;
    const std::size_t si = sectionAt(r, s);
    const LaneSection& section = r.sections[si];
    for (const LaneSlot& slot : lanesOf(section)) {
        const Lane& lane = slot.lane();
        const int id = road.lane_ids[si].find(lane.id);
        if (id == 0 || !filter.takes(lane.type)) continue;
        bool wanted = true;
        if (!validity.empty())
            wanted = inValidity(lane.id, validity);
        else if (orientation == "+")
            wanted = runsAlongS(r, lane);
        else if (orientation == "-")
            wanted = !runsAlongS(r, lane) || lane.type == "bidirectional";
        if (wanted) out.push_back({id, bordersAt(r, section, slot, s)});
    }
    return out;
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
            const Vec2 p = pointAt(road.line, c.a, c.b);
            points.emplace_back(p.x, p.y, 0.0);
        }
        return points;
    }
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
