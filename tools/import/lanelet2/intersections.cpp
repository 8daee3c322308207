#include "lanelet2/intersections.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>

#include "lanelet2/lane_locator.h"
#include "lanelet2/plane_geometry.h"

namespace egomap::import::lanelet2 {

namespace {

// Where two centre lines first cross (strictly: touching ends do not count).
std::optional<Vec2> crossingPoint(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
    for (std::size_t i = 1; i < a.size(); ++i)
        for (std::size_t j = 1; j < b.size(); ++j)
            if (segmentsCross(a[i - 1], a[i], b[j - 1], b[j])) {
                const Vec2 r = a[i] - a[i - 1], q = b[j] - b[j - 1];
                const double t = cross(b[j - 1] - a[i - 1], q) / cross(r, q);
                return a[i - 1] + r * t;
            }
    return std::nullopt;
}

// Looks in both predecessor lists, so the order of a and b does not matter.
bool follows(const LaneNetwork& network, std::size_t a, std::size_t b) {
    const auto& pa = network.predecessors[a];
    const auto& pb = network.predecessors[b];
    return std::find(pa.begin(), pa.end(), b) != pa.end() || std::find(pb.begin(), pb.end(), a) != pb.end();
}

// Whether the two lanes come from different roads: no predecessor of one shares a link with a
// predecessor of the other (a lane with none comes from a road of its own).
bool fromDifferentRoads(const LaneNetwork& network, std::size_t a, std::size_t b) {
    for (std::size_t p : network.predecessors[a])
        for (std::size_t q : network.predecessors[b])
            if (p == q || network.linkOf[p] == network.linkOf[q]) return false;
    return true;
}

// Where two lanes conflict: where their centre lines cross, or where they merge (one running
// into the other and ending on its centre line) coming from different roads. Lanes that fork from one lane, or
// one road's lanes merging, do not conflict.
std::optional<Vec2> conflictPoint(const LaneNetwork& network, std::size_t a, std::size_t b) {
    if (network.linkOf[a] == network.linkOf[b] || follows(network, a, b)) return std::nullopt;
    const auto& ca = network.centres[a].points;
    const auto& cb = network.centres[b].points;
    if (const std::optional<Vec2> crossing = crossingPoint(ca, cb)) return crossing;
    // One ends on the other's centre line, having run into it.
    constexpr double onCentre = 1.0;
    if (!fromDifferentRoads(network, a, b)) return std::nullopt;
    if (distanceToPolyline(ca.back(), cb) < onCentre && runsInside(ca, network.outlines[b], overlapDepth))
        return ca.back();
    if (distanceToPolyline(cb.back(), ca) < onCentre && runsInside(cb, network.outlines[a], overlapDepth))
        return cb.back();
    return std::nullopt;
}

// Conflicts this close together belong to one conflict zone; two junctions farther apart stay
// two, even where a lane runs from one into the other.
constexpr double zoneGap = 15.0;

// How far from its zone's conflicts a lane's outline counts towards the zone's area.
constexpr double zoneReach = 12.0;

struct Conflict {
    std::size_t a, b;
    Vec2 at;
};

// The outline points of a lane, at most a metre apart.
std::vector<Vec2> densified(const std::vector<Vec2>& ring) {
    std::vector<Vec2> points;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Vec2 from = ring[i], to = ring[(i + 1) % ring.size()];
        const int steps = std::max(1, static_cast<int>(std::ceil(distance(from, to))));
        for (int k = 0; k < steps; ++k) points.push_back(from + (to - from) * (static_cast<double>(k) / steps));
    }
    return points;
}

// Follows parents to the root, the entry that is its own parent. On the way it points each visited
// entry at its grandparent, which shortens later searches; this is why the vector is not const.
std::size_t findRoot(std::vector<std::size_t>& parent, std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

struct DrawnArea {
    std::string source;
    std::vector<Vec2> outline;
};

// Collects areas from two kinds of source: ways tagged as intersection_area, then multipolygon
// relations with the subtype intersection. Outlines of fewer than three points enclose nothing and
// are reported as skipped.
std::vector<DrawnArea> drawnAreas(const OsmData& data, const WayLines& ways, ImportReport& report) {
    std::vector<DrawnArea> areas;
    for (const OsmWay& way : data.ways.items) {
        if (way.tags.value("type") != "intersection_area") continue;
        const WayLine* line = ways.find(way.id);
        if (!line) continue;  // reported with the way
        if (line->points.size() < 3) {
            report.skipped("intersection area", "way " + toString(way.id), "fewer than three points");
            continue;
        }
        areas.push_back({"way/" + toString(way.id), line->points});
    }
    for (const OsmRelation& relation : data.relations.items) {
        if (relation.tags.value("type") != "multipolygon" || relation.tags.value("subtype") != "intersection") continue;
        const std::vector<Vec2> outline = outerOutline(relation, ways);
        if (outline.size() < 3) {
            report.skipped("intersection area", "relation " + toString(relation.id), "no usable outer ways");
            continue;
        }
        areas.push_back({"relation/" + toString(relation.id), outline});
    }
    return areas;
}

// The lanes of each area, and the links that lead into it.
void completeIntersection(const LaneNetwork& network, Intersection& intersection) {
    // Flags by lane index, so that telling inner from outer predecessors needs no search through
    // the lane list.
    std::vector<bool> inside(network.lanes.size(), false);
    for (std::size_t lane : intersection.lanes) inside[lane] = true;
    for (std::size_t lane : intersection.lanes)
        for (std::size_t p : network.predecessors[lane]) {
            // Only a predecessor outside the intersection makes its link an entry. The search
            // keeps each link once, even if several of its lanes lead in.
            const std::size_t link = network.linkOf[p];
            if (!inside[p] && std::find(intersection.entryLinks.begin(), intersection.entryLinks.end(), link) ==
                                  intersection.entryLinks.end())
                intersection.entryLinks.push_back(link);
        }
}

}  // namespace

std::vector<Intersection> findIntersections(const OsmData& data, const WayLines& ways, const LaneNetwork& network,
                                            ImportReport& report) {
    const std::size_t n = network.lanes.size();
    const LaneLocator locator(network);

    std::vector<Conflict> conflicts;
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b : locator.near(network.outlines[a], 0.0))
            if (b > a)
                if (const std::optional<Vec2> at = conflictPoint(network, a, b)) conflicts.push_back({a, b, *at});
    // Zones: conflicts chained by their distance (single linkage).
    std::vector<std::size_t> parent(conflicts.size());
    std::iota(parent.begin(), parent.end(), 0);
    std::map<std::pair<long long, long long>, std::vector<std::size_t>> cells;  // of zoneGap squares
    const auto cellOf = [](Vec2 p) {
        return std::make_pair(static_cast<long long>(std::floor(p.x / zoneGap)),
                              static_cast<long long>(std::floor(p.y / zoneGap)));
    };
    for (std::size_t i = 0; i < conflicts.size(); ++i) cells[cellOf(conflicts[i].at)].push_back(i);
    for (std::size_t i = 0; i < conflicts.size(); ++i) {
        const auto [cx, cy] = cellOf(conflicts[i].at);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                auto cell = cells.find({cx + dx, cy + dy});
                if (cell == cells.end()) continue;
                for (std::size_t j : cell->second)
                    if (j > i && distance(conflicts[i].at, conflicts[j].at) < zoneGap)
                        parent[findRoot(parent, j)] = findRoot(parent, i);
            }
    }
    std::vector<Intersection> result;
    std::vector<DrawnArea> areas = drawnAreas(data, ways, report);
    for (DrawnArea& area : areas) {
        Intersection intersection;
        intersection.source = area.source;
        for (std::size_t i = 0; i < n; ++i)
            if (isInside(midpointAlong(network.centres[i].points), area.outline)) intersection.lanes.push_back(i);
        intersection.outline = std::move(area.outline);
        completeIntersection(network, intersection);
        result.push_back(std::move(intersection));
    }
    const std::size_t drawn = result.size();

    std::map<std::size_t, std::size_t> zoneOfRoot;  // in order of each zone's first conflict
    std::vector<Intersection> clusters;
    std::vector<std::vector<Vec2>> zonePoints;
    for (std::size_t i = 0; i < conflicts.size(); ++i) {
        auto [it, fresh] = zoneOfRoot.emplace(findRoot(parent, i), clusters.size());
        if (fresh) {
            clusters.emplace_back();
            zonePoints.emplace_back();
        }
        Intersection& zone = clusters[it->second];
        for (std::size_t lane : {conflicts[i].a, conflicts[i].b})
            if (std::find(zone.lanes.begin(), zone.lanes.end(), lane) == zone.lanes.end()) zone.lanes.push_back(lane);
        zonePoints[it->second].push_back(conflicts[i].at);
    }
    for (std::size_t z = 0; z < clusters.size(); ++z) {
        Intersection& zone = clusters[z];
        std::sort(zone.lanes.begin(), zone.lanes.end());
        zone.source = "relation/" + toString(network.lanes[zone.lanes.front()]->id);
        // The area: the lanes' outlines near the zone's conflicts, not a lane's far end in
        // another junction.
        std::vector<Vec2> points = zonePoints[z];
        for (std::size_t lane : zone.lanes)
            for (const Vec2& p : densified(network.outlines[lane])) {
                double nearest = HUGE_VAL;
                for (const Vec2& c : zonePoints[z]) nearest = std::min(nearest, distance(p, c));
                if (nearest <= zoneReach) points.push_back(p);
            }
        zone.outline = convexHull(points);
    }
    for (Intersection& cluster : clusters) {
        if (cluster.outline.size() < 3) continue;
        const Vec2 centre = meanPoint(cluster.outline);
        bool covered = false;
        for (std::size_t k = 0; k < drawn && !covered; ++k) covered = isInside(centre, result[k].outline);
        if (covered) continue;
        completeIntersection(network, cluster);
        result.push_back(std::move(cluster));
    }
    return result;
}

}  // namespace egomap::import::lanelet2
