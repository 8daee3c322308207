#include "opendrive/junction_records.h"

#include <algorithm>

#include "convex_hull.h"
#include "opendrive/lane_layout.h"

namespace egomap::import::odr {

namespace {

// The t of the road's outermost border on one side at s (the lane offset when it has none).
double outermost(const Road& road, const LaneSection& section, const std::vector<Lane>& side, int sign, double s) {
    if (side.empty()) return evaluate(road.lane_offset, s);
    return bordersAt(road, section, {&side, side.size() - 1, sign}, s).outer;
}

// Both outer borders of every section of the road, sampled.
void addBorders(const ImportedRoad& road, const SamplingLimits& limits, std::vector<PlanePoint>& points) {
    const Road& r = *road.road;
    for (const LaneSection& section : r.sections) {
        if (!(section.end > section.s)) continue;
        for (auto [side, sign] : {std::pair{&section.left, +1}, std::pair{&section.right, -1}}) {
            auto border = [&, side = side, sign = sign](double s) {
                return pointAt(road.line, s, outermost(r, section, *side, sign, s));
            };
            const auto samples =
                sampleCurvePieces(border, section.s, section.end, sectionBreaks(r, section, road.line), limits);
            if (!samples) continue;
            for (const CurveSample& c : *samples) points.push_back(c.at);
        }
    }
}

}  // namespace

void addJunctions(const std::vector<Junction>& junctions, const std::vector<ImportedRoad>& imported,
                  const std::unordered_map<std::string, std::size_t>& roads, const SamplingLimits& limits,
                  FeatureIds& ids, ImportedMap& map, ImportReport& report) {
    // The roads of each junction by their own junction attribute, in file order.
    std::unordered_map<std::string, std::vector<std::size_t>> members;
    for (std::size_t i = 0; i < imported.size(); ++i)
        if (imported[i].road->inJunction()) members[imported[i].road->junction].push_back(i);

    for (const Junction& junction : junctions) {
        if (junction.type == "direct") continue;
        std::vector<std::size_t> inside = members[junction.id];
        std::vector<int> incoming;
        for (const Connection& c : junction.connections) {
            for (const std::string* name : {&c.incoming_road, &c.connecting_road}) {
                if (name->empty()) continue;
                const auto it = roads.find(*name);
                if (it == roads.end()) {
                    report.flawed("junction", junction.id, "names road " + *name + ", which was not imported");
                    continue;
                }
                if (name == &c.incoming_road) {
                    const int link = imported[it->second].link_id;
                    if (std::find(incoming.begin(), incoming.end(), link) == incoming.end()) incoming.push_back(link);
                } else if (std::find(inside.begin(), inside.end(), it->second) == inside.end()) {
                    inside.push_back(it->second);
                }
            }
        }
        std::vector<PlanePoint> points;
        for (std::size_t i : inside) addBorders(imported[i], limits, points);
        const std::vector<PlanePoint> hull = convexHull(std::move(points));
        if (hull.size() < 3) {
            report.skipped("junction", junction.id, "none of its connecting roads gives an area");
            continue;
        }
        InterInfo inter;
        inter.inter_id = ids.intersections.assign(junction.id);
        inter.inter_ref_link = std::move(incoming);
        inter.inter_type = 1;
        inter.inter_in_shape = 0;
        for (const PlanePoint& p : hull) inter.inter_coords.emplace_back(p.x, p.y, 0.0);
        map.intersections.push_back({std::move(inter), junction.id});
    }
}

}  // namespace egomap::import::odr
