#include "lanelet2/lane_network.h"

#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>

#include "lanelet2/lane_codes.h"
#include "lanelet2/lane_locator.h"
#include "lanelet2/plane_geometry.h"

namespace egomap::import::lanelet2 {

namespace {

// Lanelets longer than this are not a road's.
constexpr double longestLane = 1e6;

struct EdgeHash {
    std::size_t operator()(const std::pair<OsmId, OsmId>& e) const {
        return OsmIdHash()(e.first) * 31 + OsmIdHash()(e.second);
    }
};

bool sameBounds(const Lanelet& a, const Lanelet& b) {
    return a.left.nodes.front() == b.left.nodes.front() && a.left.nodes.back() == b.left.nodes.back() &&
           a.right.nodes.front() == b.right.nodes.front() && a.right.nodes.back() == b.right.nodes.back();
}

// The lanes another lane's centre line runs into (a turn crossing them, a lane joining or
// leaving): drawn over by another link's lane, a lane beside them would not find its link.
std::vector<bool> overlappedLanes(const LaneNetwork& network) {
    const LaneLocator locator(network);
    std::vector<bool> overlapped(network.lanes.size(), false);
    for (std::size_t a = 0; a < network.lanes.size(); ++a)
        for (std::size_t b : locator.near(network.outlines[a], 0.0))
            if (b != a && !sameBounds(*network.lanes[a], *network.lanes[b]) &&
                runsInside(network.centres[b].points, network.outlines[a], overlapDepth)) {
                overlapped[a] = true;
                break;
            }
    return overlapped;
}

}  // namespace

LaneNetwork buildLaneNetwork(const std::vector<Lanelet>& lanelets, const ImportOptions& options,
                             std::size_t vertexBudget, ImportReport& report) {
    LaneNetwork network;
    for (const Lanelet& lanelet : lanelets) {
        if (lanelet.subtype == "crosswalk") continue;
        if (!isLaneSubtype(lanelet.subtype, options)) {
            report.unsupported("lanelet subtype " + lanelet.subtype + " (not a lane)",
                               "lanelet " + toString(lanelet.id));
            continue;
        }
        // The centre is no longer than the bounds' mean, and has at most a vertex per bound
        // vertex and per step of that length: what it may need is known before it is computed.
        const double bounds = (polylineLength(lanelet.left.points) + polylineLength(lanelet.right.points)) / 2;
        if (!(bounds <= longestLane)) {
            report.skipped("lanelet", toString(lanelet.id), "longer than 1000 km");
            continue;
        }
        // Each vertex is written on the lane's line and on its share of the link's (once more for
        // the lane the other way of a lanelet driven both ways), and stands in memory beside them
        // as a centre line: a file of nothing but long lanelets stays within 200 MB a megabyte.
        const double copies = lanelet.bidirectional ? 4 : 3;
        const double needed =
            copies * (static_cast<double>(lanelet.left.points.size() + lanelet.right.points.size() + 2) +
                      std::ceil(bounds / options.sampling.max_step));
        if (needed > static_cast<double>(vertexBudget)) {
            report.skipped("lanelet", toString(lanelet.id),
                           "its centre line needs more vertices than the import's budget for a file of this size has "
                           "left");
            continue;
        }
        vertexBudget -= static_cast<std::size_t>(needed);
        CentreLine centre = computeCentreLine(lanelet.left.points, lanelet.right.points, options.sampling.tolerance,
                                              options.sampling.max_step);
        if (centre.points.size() < 2) {
            report.skipped("lanelet", toString(lanelet.id), "its bounds give a centre line of zero length");
            continue;
        }
        network.lanes.push_back(&lanelet);
        network.centres.push_back(std::move(centre));
        network.outlines.push_back(laneletOutline(lanelet));
    }

    std::unordered_map<std::pair<OsmId, OsmId>, std::vector<std::size_t>, EdgeHash> endingAt;
    for (std::size_t i = 0; i < network.lanes.size(); ++i) {
        const Lanelet& lane = *network.lanes[i];
        endingAt[{lane.left.nodes.back(), lane.right.nodes.back()}].push_back(i);
    }
    network.predecessors.resize(network.lanes.size());
    for (std::size_t i = 0; i < network.lanes.size(); ++i) {
        const Lanelet& lane = *network.lanes[i];
        auto it = endingAt.find({lane.left.nodes.front(), lane.right.nodes.front()});
        if (it == endingAt.end()) continue;
        for (std::size_t p : it->second)
            if (p != i) network.predecessors[i].push_back(p);
    }

    LinkAssignment links = groupLinks(network.lanes, network.centres, overlappedLanes(network),
                                      options.sampling.tolerance, options.sampling.max_step);
    network.links = std::move(links.links);
    network.linkOf = std::move(links.linkOf);
    network.reversedLinkOf = std::move(links.reversedLinkOf);
    return network;
}

}  // namespace egomap::import::lanelet2
