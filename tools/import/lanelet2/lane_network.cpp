#include "lanelet2/lane_network.h"

#include <map>
#include <unordered_map>
#include <utility>

#include "lanelet2/lane_codes.h"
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

}  // namespace

LaneNetwork buildLaneNetwork(const std::vector<Lanelet>& lanelets, const ImportOptions& options,
                             ImportReport& report) {
    LaneNetwork network;
    for (const Lanelet& lanelet : lanelets) {
        if (lanelet.subtype == "crosswalk") continue;
        if (!isLaneSubtype(lanelet.subtype, options)) {
            report.unsupported("lanelet subtype " + lanelet.subtype + " (not a lane)",
                               "lanelet " + toString(lanelet.id));
            continue;
        }
        CentreLine centre = computeCentreLine(lanelet.left.points, lanelet.right.points,
                                              options.sampling.tolerance, options.sampling.max_step);
        const double length = polylineLength(centre.points);
        if (centre.points.size() < 2 || !(length <= longestLane)) {
            report.skipped("lanelet", toString(lanelet.id),
                           centre.points.size() < 2 ? "its bounds give a centre line of zero length"
                                                    : "longer than 1000 km");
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

    network.links = groupLinks(network.lanes, network.centres, options.sampling.tolerance, options.sampling.max_step);
    network.linkOf.assign(network.lanes.size(), 0);
    network.againstLink.assign(network.lanes.size(), false);
    for (std::size_t l = 0; l < network.links.size(); ++l)
        for (std::size_t k = 0; k < network.links[l].members.size(); ++k) {
            network.linkOf[network.links[l].members[k]] = l;
            network.againstLink[network.links[l].members[k]] = network.links[l].against[k];
        }
    return network;
}

}  // namespace egomap::import::lanelet2
