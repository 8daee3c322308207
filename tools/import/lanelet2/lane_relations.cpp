/*
 * Turns the network's adjacency into records of the lane graph: next relations come from the
 * stored predecessors, side relations from hash tables of the bounds keyed by their end nodes.
 * Lanes are handled as indexes and translated through the two id tables, which must be filled
 * beforehand.
 */
#include "lanelet2/lane_relations.h"

#include <unordered_map>
#include <utility>

namespace egomap::import::lanelet2 {

namespace {

using Ends = std::pair<OsmId, OsmId>;  // a bound's first and last node

struct EndsHash {
    std::size_t operator()(const Ends& e) const { return OsmIdHash()(e.first) * 31 + OsmIdHash()(e.second); }
};

Ends endsOf(const Bound& bound) { return {bound.nodes.front(), bound.nodes.back()}; }

}  // namespace

std::vector<LaneRelation> laneRelations(const LaneNetwork& network, const std::vector<int>& laneId,
                                        const std::vector<int>& reversedLaneId) {
    using track::Relation;
    std::vector<LaneRelation> out;
    const std::size_t count = network.lanes.size();
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t p : network.predecessors[i]) {
            // Seen from the predecessor: p leads to i. On the way back the order flips, so i leads
            // to p, and only where both lanelets have a reversed lane.
            out.push_back({laneId[p], Relation::next, laneId[i]});
            if (reversedLaneId[i] != 0 && reversedLaneId[p] != 0)
                out.push_back({reversedLaneId[i], Relation::next, reversedLaneId[p]});
        }
    std::unordered_map<Ends, std::vector<std::size_t>, EndsHash> byRight, byLeft;
    for (std::size_t i = 0; i < count; ++i) {
        byRight[endsOf(network.lanes[i]->right)].push_back(i);
        byLeft[endsOf(network.lanes[i]->left)].push_back(i);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const Ends left = endsOf(network.lanes[i]->left);
        if (auto it = byRight.find(left); it != byRight.end())
            for (std::size_t j : it->second) {
                if (j == i) continue;
                out.push_back({laneId[i], Relation::left, laneId[j]});
                out.push_back({laneId[j], Relation::right, laneId[i]});
            }
        // Each lane of an opposite pair finds the other in its own turn, so one record per match
        // is enough. A closed bound equals itself turned round, hence the test against i.
        if (auto it = byLeft.find({left.second, left.first}); it != byLeft.end())
            for (std::size_t j : it->second)
                if (j != i) out.push_back({laneId[i], Relation::opposite, laneId[j]});
    }
    return out;
}

}  // namespace egomap::import::lanelet2
