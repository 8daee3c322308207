#include "lane_colours.h"

#include <cmath>
#include <cstdint>
#include <set>
#include <utility>

namespace {

// Lanes whose points come within about this many metres of each other are neighbours.
constexpr double kNeighbourCell = 12.0;

using Cell = std::pair<std::int64_t, std::int64_t>;

Cell cellOf(const PlanePoint& p) {
    return {static_cast<std::int64_t>(std::floor(p.x / kNeighbourCell)),
            static_cast<std::int64_t>(std::floor(p.y / kNeighbourCell))};
}

bool usable(const PlanePoint& p) {
    // Far beyond any map, and the cell index would overflow.
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < 1e15 && std::fabs(p.y) < 1e15;
}

}  // namespace

LaneColours::LaneColours(const EgoPath& path, const std::vector<LaneExport>& exports) {
    // Where each lane was seen: the ego positions matched to it and the points of its exports.
    std::map<int, std::set<Cell>> cellsOf;
    std::map<int, std::set<int>> neighbours;
    auto see = [&](int laneId, const PlanePoint& p) {
        if (laneId == kLanePlaceholder) return;
        if (index_.emplace(laneId, 0).second) order_.push_back(laneId);
        if (usable(p)) cellsOf[laneId].insert(cellOf(p));
    };
    int previous = kLanePlaceholder;
    for (const EgoFrame& f : path.frames) {
        see(f.laneId, f.position);
        // Consecutive lanes of the path are neighbours even across a jump.
        if (f.laneId != previous && f.laneId != kLanePlaceholder && previous != kLanePlaceholder) {
            neighbours[f.laneId].insert(previous);
            neighbours[previous].insert(f.laneId);
        }
        if (f.laneId != kLanePlaceholder) previous = f.laneId;
    }
    for (const LaneExport& e : exports) {
        if (e.centre.empty()) see(e.laneId, {NAN, NAN});
        for (const PlanePoint& p : e.centre) see(e.laneId, p);
    }

    std::map<Cell, std::vector<int>> lanesIn;
    for (const auto& [laneId, cells] : cellsOf)
        for (const Cell& c : cells) lanesIn[c].push_back(laneId);
    for (const auto& [laneId, cells] : cellsOf) {
        for (const Cell& c : cells)
            for (std::int64_t dx = -1; dx <= 1; ++dx)
                for (std::int64_t dy = -1; dy <= 1; ++dy) {
                    const auto found = lanesIn.find({c.first + dx, c.second + dy});
                    if (found == lanesIn.end()) continue;
                    for (int other : found->second)
                        if (other != laneId) neighbours[laneId].insert(other);
                }
    }

    // Greedy colouring in order of appearance: the least used colour that no coloured
    // neighbour has; when every colour is taken nearby, the one fewest neighbours have.
    std::vector<std::size_t> uses(kLanePalette.size(), 0);
    std::set<int> coloured;
    for (int laneId : order_) {
        std::vector<std::size_t> nearby(kLanePalette.size(), 0);
        for (int other : neighbours[laneId])
            if (coloured.count(other) > 0) ++nearby[index_[other]];
        std::size_t best = 0;
        for (std::size_t c = 1; c < kLanePalette.size(); ++c) {
            if (std::make_pair(nearby[c], uses[c]) < std::make_pair(nearby[best], uses[best])) best = c;
        }
        index_[laneId] = best;
        ++uses[best];
        coloured.insert(laneId);
    }
}

const std::string& LaneColours::of(int laneId) const {
    static const std::string offMap = kOffMapColour;
    const auto found = index_.find(laneId);
    return found == index_.end() ? offMap : kLanePalette[found->second];
}
