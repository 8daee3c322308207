/*
 * Turns each junction that is not direct into an intersection record with an outline and the links
 * that lead into it. addJunctions first gathers a junction's roads and incoming links, then tries
 * to trace the junction's own boundary. If there is none or it cannot be drawn, it joins the
 * border hulls of the roads into one convex hull. Every sampled or gathered point is paid for from
 * one shared vertex count, which runs down from junction to junction, so the order of the
 * junctions decides which ones still get an outline.
 */
#include "opendrive/junction_records.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "convex_hull.h"
#include "opendrive/lane_layout.h"

namespace egomap::import::odr {

namespace {

constexpr const char* kBudgetSpent = "the import's budget of vertices for a file of this size is spent";

// Samples a curve within what is left of the budget and spends what it took (all of it when
// the curve needs more).
std::optional<std::vector<CurveSample>> sampleWithin(const PlaneCurve& curve, double s0, double s1,
                                                     std::vector<double> breaks, const SamplingLimits& limits,
                                                     std::size_t& left) {
    SamplingLimits within = limits;
    // The cap keeps the subtraction below from wrapping round: it relies on the sampler returning
    // no more than max_vertices points.
    within.max_vertices = std::min(limits.max_vertices, left);
    auto samples = sampleCurvePieces(curve, s0, s1, std::move(breaks), within);
    left = samples ? left - samples->size() : 0;
    return samples;
}

// The t of the road's outermost border on one side at s (the lane offset when it has none).
double outermost(const Road& road, const LaneSection& section, const std::vector<Lane>& side, int sign, double s) {
    if (side.empty()) return laneOffsetAt(road, section, s);
    // Sides are stored from the centre out, so the last index is the outermost lane.
    return bordersAt(road, section, {&side, side.size() - 1, sign}, s).outer;
}

// The convex hull of both outer borders of every section of the road, sampled; nothing when
// the budget ran out.
std::optional<std::vector<Vec2>> borderHull(const ImportedRoad& road, const SamplingLimits& limits, std::size_t& left) {
    const Road& r = *road.road;
    std::vector<Vec2> points;
    for (const LaneSection& section : r.sections) {
        // Written as a negated comparison so that a section whose end or start is NaN is skipped
        // along with empty ones.
        if (!(section.end > section.s)) continue;
        for (auto [side, sign] : {std::pair{&section.left, +1}, std::pair{&section.right, -1}}) {
            // Side and sign are captured by init-capture because C++17 does not let a lambda
            // capture structured bindings by name.
            auto border = [&, side = side, sign = sign](double s) {
                return pointAt(road.line, s, outermost(r, section, *side, sign, s));
            };
            const auto samples =
                sampleWithin(border, section.s, section.end, sectionBreaks(r, section, road.line), limits, left);
            // One border that cannot be sampled gives up the whole road, since a hull of the
            // borders gathered so far could be too small.
            if (!samples) return std::nullopt;
            for (const CurveSample& c : *samples) points.push_back(c.at);
        }
    }
    // When no section has any length this is an empty hull, not nothing: the caller then takes the
    // road as adding no points instead of as a spent budget.
    return convexHull(std::move(points));
}

// The t of a lane's outer border at s (lane 0: the centre), or nothing when the section at
// s has no such lane.
std::optional<double> outerBorderOf(const Road& road, int lane, double s) {
    const LaneSection& section = road.sections[sectionAt(road, s)];
    if (lane == 0) return laneOffsetAt(road, section, s);
    for (const LaneSlot& slot : lanesOf(section))
        if (slot.lane().id == lane) return bordersAt(road, section, slot, s).outer;
    return std::nullopt;
}

// The junction's own boundary as a polygon, or a text saying why it cannot be drawn.
std::string traceBoundary(const Junction& junction, const std::vector<ImportedRoad>& imported,
                          const std::unordered_map<std::string, std::size_t>& roads, const SamplingLimits& limits,
                          std::size_t& left, std::vector<Vec2>& outline) {
    // An empty text means success. Segments are appended in the junction's order, and on failure
    // the outline may already hold the points of earlier segments, so the caller has to clear it.
    for (const BoundarySegment& segment : junction.boundary) {
        const auto it = roads.find(segment.road);
        if (it == roads.end()) return "its boundary names road " + segment.road + ", which was not imported";
        const ImportedRoad& road = imported[it->second];
        const Road& r = *road.road;
        // A joint crosses the road at one of its ends, so it needs only two points, the outer
        // borders of its first and last lane at s = 0 or at the road's length.
        if (segment.joint) {
            const double s = segment.at_start ? 0 : r.length;
            for (int lane : {segment.lane_start, segment.lane_end}) {
                const std::optional<double> t = outerBorderOf(r, lane, s);
                if (!t)
                    return "its boundary names lane " + std::to_string(lane) + " of road " + segment.road +
                           ", which is not there";
                if (left == 0) return kBudgetSpent;
                --left;
                outline.push_back(pointAt(road.line, s, *t));
            }
            continue;
        }
        // Sampling runs from the smaller s to the larger whichever way the segment is driven; a
        // segment from 50 to 20 is sampled from 20 to 50 and turned round afterwards, so that the
        // outline goes on from the segment before it.
        const double lo = std::min(segment.s_start, segment.s_end), hi = std::max(segment.s_start, segment.s_end);
        // A centimetre of overrun at either end is let through as rounding in the file.
        if (lo < -0.01 || hi > r.length + 0.01) return "its boundary runs beyond road " + segment.road;
        if (!outerBorderOf(r, segment.lane, lo))
            return "its boundary names lane " + std::to_string(segment.lane) + " of road " + segment.road +
                   ", which is not there";
        auto border = [&](double s) { return pointAt(road.line, s, outerBorderOf(r, segment.lane, s).value_or(0)); };
        auto samples = sampleWithin(border, lo, hi, road.line.breaks(), limits, left);
        if (!samples)
            return std::string("its boundary along road ") + segment.road + " cannot be sampled; " + kBudgetSpent;
        if (segment.s_start > segment.s_end) std::reverse(samples->begin(), samples->end());
        for (const CurveSample& c : *samples) outline.push_back(c.at);
    }
    // Consecutive points that coincide (where segments meet) stand once.
    outline.erase(std::unique(outline.begin(), outline.end(),
                              [](const Vec2& a, const Vec2& b) { return a.x == b.x && a.y == b.y; }),
                  outline.end());
    return outline.size() < 3 ? "its boundary encloses no area" : "";
}

}  // namespace

RoadLinks::RoadLinks(const ImportedRoad& road) : along(road.link_along), against(road.link_against) {
    const Road& r = *road.road;
    // An end that meets another road leaves its junction name empty.
    if (!r.predecessor.is_road) junction_start = r.predecessor.id;
    if (!r.successor.is_road) junction_end = r.successor.id;
}

// With links 7 along and 8 against s and junction A at the road's end, A gets {7}, while a
// junction found at neither end gets {7, 8}. A road with the same junction at both ends gives both
// links. A link of 0 stands for none and is left out.
std::vector<int> RoadLinks::into(const std::string& junction) const {
    std::vector<int> ids;
    if (junction_end == junction && along != 0) ids.push_back(along);
    if (junction_start == junction && against != 0) ids.push_back(against);
    if (ids.empty())
        for (int id : {along, against})
            if (id != 0) ids.push_back(id);
    return ids;
}

// Works on one junction at a time and reports flaws without stopping: an unknown road or a bad
// boundary still leaves a record if the other roads give an area. Connecting roads must be in both
// links and roads, because roads.at throws for one that is only in links.
void addJunctions(const std::vector<Junction>& junctions, const std::vector<ImportedRoad>& imported,
                  const std::unordered_map<std::string, std::size_t>& roads,
                  const std::unordered_map<std::string, RoadLinks>& links, const SamplingLimits& limits,
                  std::size_t& vertices_left, FeatureIds& ids, ImportedMap& map, ImportReport& report) {
    // The roads of each junction by their own junction attribute, in file order.
    std::unordered_map<std::string, std::vector<std::size_t>> members;
    for (std::size_t i = 0; i < imported.size(); ++i)
        if (imported[i].road->inJunction()) members[imported[i].road->junction].push_back(i);
    // Each road's border hull is worked out once, however many junctions name it.
    std::vector<std::optional<std::vector<Vec2>>> hulls(imported.size());

    for (const Junction& junction : junctions) {
        if (junction.type == "direct") continue;
        // A copy, because connecting roads that do not name this junction themselves are appended
        // to it; the set beside it keeps a road from being taken twice.
        std::vector<std::size_t> inside = members[junction.id];
        std::unordered_set<std::size_t> inside_set(inside.begin(), inside.end());
        std::vector<int> incoming;
        std::unordered_set<int> incoming_set;
        for (const Connection& c : junction.connections) {
            for (const std::string* name : {&c.incoming_road, &c.connecting_road}) {
                if (name->empty()) continue;
                const auto link = links.find(*name);
                if (link == links.end()) {
                    report.flawed("junction", junction.id, "names road " + *name + ", which was not imported");
                    continue;
                }
                if (name == &c.incoming_road) {
                    // Several connections often share an incoming road; the set lets each link in
                    // once and the vector keeps the order first named.
                    for (int id : link->second.into(junction.id))
                        if (incoming_set.insert(id).second) incoming.push_back(id);
                } else if (const std::size_t road = roads.at(*name); inside_set.insert(road).second) {
                    inside.push_back(road);
                }
            }
        }
        std::vector<Vec2> hull;
        if (!junction.boundary.empty()) {
            const std::string fault = traceBoundary(junction, imported, roads, limits, vertices_left, hull);
            if (!fault.empty()) {
                report.flawed("junction", junction.id, fault + "; its roads' hull is used");
                // Drops the part traced before the fault; the empty hull is also what sends the
                // junction to the fallback below.
                hull.clear();
            }
        }
        if (hull.empty()) {
            std::vector<Vec2> points;
            bool spent = false;
            for (std::size_t i : inside) {
                // A failed hull stays unset, but by then sampling has brought the count to 0.
                if (!hulls[i]) hulls[i] = borderHull(imported[i], limits, vertices_left);
                // Gathering the points costs as much as sampling them: it draws on the budget too.
                if (!hulls[i] || hulls[i]->size() > vertices_left) {
                    spent = true;
                    break;
                }
                vertices_left -= hulls[i]->size();
                points.insert(points.end(), hulls[i]->begin(), hulls[i]->end());
            }
            if (spent) {
                // Whatever is left is given up too: with 10 vertices left and a hull of 12, a
                // later junction whose hull of 8 would have fitted is skipped as well.
                vertices_left = 0;
                report.skipped("junction", junction.id, kBudgetSpent);
                continue;
            }
            // The hull of the roads' hulls equals the hull of all their border points, so the kept
            // hulls are enough.
            hull = convexHull(std::move(points));
        }
        // Reached only by the fallback, as a traced boundary has at least three points; a junction
        // without roads ends here.
        if (hull.size() < 3) {
            report.skipped("junction", junction.id, "none of its connecting roads gives an area");
            continue;
        }
        InterInfo inter;
        // The id is assigned after the last check, so skipped junctions use up none.
        inter.inter_id = ids.intersections.assign();
        inter.inter_ref_link = std::move(incoming);
        inter.inter_type = 1;
        inter.inter_in_shape = 0;
        for (const Vec2& p : hull) inter.inter_coords.emplace_back(p.x, p.y, 0.0);
        map.inters.push_back({std::move(inter), junction.id});
    }
}

}  // namespace egomap::import::odr
