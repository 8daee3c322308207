#include "opendrive/lane_topology.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "opendrive/lane_layout.h"

namespace egomap::import::odr {

namespace {

using track::Relation;

// Traffic goes from `from` into `to` when `from` is left at the end where the two meet.
void addNext(int from, int to, std::vector<LaneRelation>& out) { out.push_back({from, Relation::next, to}); }

}  // namespace

void LaneTopology::addRoad(const ImportedRoad& imported) {
    const Road& road = *imported.road;
    RoadTopology topology;
    topology.predecessor = road.predecessor;
    topology.successor = road.successor;
    for (std::size_t si = 0; si < road.sections.size() && si < imported.lane_ids.size(); ++si) {
        std::vector<LaneEnds> lanes;
        for (const auto* side : {&road.sections[si].left, &road.sections[si].right})
            for (const Lane& lane : *side) {
                const int id = imported.lane_ids[si].find(lane.id);
                if (id == 0) continue;
                lanes.push_back({id, lane.id, runsAlongS(road, lane), lane.predecessor, lane.successor});
            }
        topology.sections.push_back(std::move(lanes));
    }
    if (roads_.emplace(road.id, std::move(topology)).second) order_.push_back(road.id);
}

const LaneTopology::LaneEnds* LaneTopology::laneAt(const std::string& road, bool lastSection, int odr_id) const {
    auto it = roads_.find(road);
    if (it == roads_.end() || it->second.sections.empty() || odr_id == 0) return nullptr;
    const std::vector<LaneEnds>& section = lastSection ? it->second.sections.back() : it->second.sections.front();
    for (const LaneEnds& lane : section)
        if (lane.odr_id == odr_id) return &lane;
    return nullptr;
}

void LaneTopology::sideRelations(const std::vector<LaneEnds>& section, std::vector<LaneRelation>& out) const {
    // Across the road from its left edge to its right (ids 3, 2, 1, -1, -2, ...); lanes are
    // side by side where their ids are (a lane left out in between parts them).
    std::vector<const LaneEnds*> across;
    across.reserve(section.size());
    for (const LaneEnds& lane : section) across.push_back(&lane);
    std::sort(across.begin(), across.end(), [](const LaneEnds* a, const LaneEnds* b) { return a->odr_id > b->odr_id; });
    for (std::size_t k = 1; k < across.size(); ++k) {
        const LaneEnds& upper = *across[k - 1];  // the one at larger t
        const LaneEnds& lower = *across[k];
        const bool adjacent = upper.odr_id - lower.odr_id == 1 || (upper.odr_id == 1 && lower.odr_id == -1);
        if (!adjacent) continue;
        if (upper.along != lower.along) {
            out.push_back({upper.egomap_id, Relation::opposite, lower.egomap_id});
            out.push_back({lower.egomap_id, Relation::opposite, upper.egomap_id});
            continue;
        }
        // Facing along s, smaller t is on the right; facing against s, on the left.
        out.push_back({upper.egomap_id, upper.along ? Relation::right : Relation::left, lower.egomap_id});
        out.push_back({lower.egomap_id, lower.along ? Relation::left : Relation::right, upper.egomap_id});
    }
}

std::vector<LaneRelation> LaneTopology::relations() const {
    std::vector<LaneRelation> out;
    for (const std::string& id : order_) {
        const RoadTopology& road = roads_.at(id);
        const std::size_t count = road.sections.size();
        for (std::size_t si = 0; si < count; ++si) {
            for (const LaneEnds& lane : road.sections[si]) {
                // Towards the next section (or the road it meets at its end), and back.
                const LaneEnds* after = nullptr;
                if (si + 1 < count) {
                    for (const LaneEnds& l : road.sections[si + 1])
                        if (lane.successor != 0 && l.odr_id == lane.successor) after = &l;
                } else if (road.successor.is_road) {
                    after = laneAt(road.successor.id, road.successor.at_end, lane.successor);
                }
                if (after != nullptr) {
                    if (lane.along)
                        addNext(lane.egomap_id, after->egomap_id, out);
                    else
                        addNext(after->egomap_id, lane.egomap_id, out);
                }
                const LaneEnds* before = nullptr;
                if (si > 0) {
                    for (const LaneEnds& l : road.sections[si - 1])
                        if (lane.predecessor != 0 && l.odr_id == lane.predecessor) before = &l;
                } else if (road.predecessor.is_road) {
                    before = laneAt(road.predecessor.id, road.predecessor.at_end, lane.predecessor);
                }
                if (before != nullptr) {
                    if (lane.along)
                        addNext(before->egomap_id, lane.egomap_id, out);
                    else
                        addNext(lane.egomap_id, before->egomap_id, out);
                }
            }
            sideRelations(road.sections[si], out);
        }
    }
    // A link named from both of its ends comes twice: each row once, in the order found.
    std::set<std::tuple<int, int, int>> seen;
    std::vector<LaneRelation> unique;
    for (const LaneRelation& r : out)
        if (seen.insert({r.lane, static_cast<int>(r.relation), r.other}).second) unique.push_back(r);
    return unique;
}

}  // namespace egomap::import::odr
