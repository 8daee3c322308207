#include "lanelet2/intersections.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "lanelet2/lane_locator.h"
#include "lanelet2/plane_geometry.h"

namespace egomap::import::lanelet2 {

namespace {

bool centresCross(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
    for (std::size_t i = 1; i < a.size(); ++i)
        for (std::size_t j = 1; j < b.size(); ++j)
            if (segmentsCross(a[i - 1], a[i], b[j - 1], b[j])) return true;
    return false;
}

bool follows(const LaneNetwork& network, std::size_t a, std::size_t b) {
    const auto& pa = network.predecessors[a];
    const auto& pb = network.predecessors[b];
    return std::find(pa.begin(), pa.end(), b) != pa.end() || std::find(pb.begin(), pb.end(), a) != pb.end();
}

bool inConflict(const LaneNetwork& network, std::size_t a, std::size_t b) {
    if (network.linkOf[a] == network.linkOf[b] || follows(network, a, b)) return false;
    const auto& ca = network.centres[a].points;
    const auto& cb = network.centres[b].points;
    return centresCross(ca, cb) || runsInside(ca, network.outlines[b], overlapDepth) ||
           runsInside(cb, network.outlines[a], overlapDepth);
}

std::size_t findRoot(std::vector<std::size_t>& parent, std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

struct DrawnArea {
    std::string source;
    std::vector<Vec2> outline;
};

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
    std::vector<bool> inside(network.lanes.size(), false);
    for (std::size_t lane : intersection.lanes) inside[lane] = true;
    for (std::size_t lane : intersection.lanes)
        for (std::size_t p : network.predecessors[lane]) {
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

    std::vector<std::size_t> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<bool> conflicting(n, false);
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b : locator.near(network.outlines[a], 0.0)) {
            if (b <= a || !inConflict(network, a, b)) continue;
            conflicting[a] = conflicting[b] = true;
            parent[findRoot(parent, b)] = findRoot(parent, a);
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

    std::map<std::size_t, std::size_t> clusterOfRoot;  // in order of each cluster's first lane
    std::vector<Intersection> clusters;
    for (std::size_t i = 0; i < n; ++i) {
        if (!conflicting[i]) continue;
        auto [it, fresh] = clusterOfRoot.emplace(findRoot(parent, i), clusters.size());
        if (fresh) {
            clusters.emplace_back();
            clusters.back().source = "relation/" + toString(network.lanes[i]->id);
        }
        clusters[it->second].lanes.push_back(i);
    }
    for (Intersection& cluster : clusters) {
        std::vector<Vec2> points;
        for (std::size_t lane : cluster.lanes)
            points.insert(points.end(), network.outlines[lane].begin(), network.outlines[lane].end());
        cluster.outline = convexHull(points);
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
