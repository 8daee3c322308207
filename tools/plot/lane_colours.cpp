#include "lane_colours.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>

namespace egomap {

namespace {

// Lanes are neighbours when their points come within kReach cells of kCell metres (about 12 m);
// the fewer cells apart, the closer.
constexpr double kCell = 4.0;
constexpr std::int64_t kReach = 3;
constexpr int kClosest = static_cast<int>(kReach) + 1;

using Cell = std::pair<std::int64_t, std::int64_t>;

Cell cellOf(const Vec2& p) {
    return {static_cast<std::int64_t>(std::floor(p.x / kCell)), static_cast<std::int64_t>(std::floor(p.y / kCell))};
}

bool usable(const Vec2& p) {
    // Far beyond any map, and the cell index would overflow.
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < 1e15 && std::fabs(p.y) < 1e15;
}

}  // namespace

LaneColours::LaneColours(const EgoPath& path, const std::vector<LaneExport>& exports) {
    // Where each lane was seen: the ego positions matched to it and the points of its exports.
    std::map<int, std::set<Cell>> cellsOf;
    std::map<int, std::map<int, int>> closeness;  // lane, neighbour: kClosest down to 1
    auto near = [&closeness](int a, int b, int how) {
        int& ab = closeness[a][b];
        ab = std::max(ab, how);
        int& ba = closeness[b][a];
        ba = std::max(ba, how);
    };
    auto see = [&](int laneId, const Vec2& p) {
        if (isLanePlaceholder(laneId)) return;
        if (index_.emplace(laneId, 0).second) order_.push_back(laneId);
        if (usable(p)) cellsOf[laneId].insert(cellOf(p));
    };
    int previous = kLanePlaceholderId;
    for (const EgoFrame& f : path.frames) {
        see(f.laneId, f.position);
        // Consecutive lanes of the path are neighbours even across a jump.
        if (f.laneId != previous && !isLanePlaceholder(f.laneId) && !isLanePlaceholder(previous))
            near(f.laneId, previous, kClosest);
        if (!isLanePlaceholder(f.laneId)) previous = f.laneId;
    }
    for (const LaneExport& e : exports) {
        if (e.centre.empty()) see(e.laneId, {NAN, NAN});
        for (const Vec2& p : e.centre) see(e.laneId, p);
    }

    std::map<Cell, std::vector<int>> lanesIn;
    for (const auto& [laneId, cells] : cellsOf)
        for (const Cell& c : cells) lanesIn[c].push_back(laneId);
    for (const auto& [laneId, cells] : cellsOf) {
        for (const Cell& c : cells) {
            for (std::int64_t dx = -kReach; dx <= kReach; ++dx) {
                for (std::int64_t dy = -kReach; dy <= kReach; ++dy) {
                    const auto found = lanesIn.find({c.first + dx, c.second + dy});
                    if (found == lanesIn.end()) continue;
                    const int how = kClosest - static_cast<int>(std::max(std::abs(dx), std::abs(dy)));
                    for (int other : found->second)
                        if (other != laneId) near(laneId, other, how);
                }
            }
        }
    }

    // Greedy colouring in order of appearance: the colour whose closest coloured user is
    // farthest away (none at best), of those the least used.
    std::vector<std::size_t> uses(kLanePalette.size(), 0);
    std::set<int> coloured;
    for (int laneId : order_) {
        std::vector<int> nearest(kLanePalette.size(), 0);
        for (const auto& [other, how] : closeness[laneId])
            if (coloured.count(other) > 0) nearest[index_[other]] = std::max(nearest[index_[other]], how);
        std::size_t best = 0;
        for (std::size_t c = 1; c < kLanePalette.size(); ++c) {
            if (std::make_pair(nearest[c], uses[c]) < std::make_pair(nearest[best], uses[best])) best = c;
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

}  // namespace egomap
