/*
 * Groups lanelets that share bound ways into links and gives each link one line. The uses of each
 * bound way are listed first, and pairs of uses are joined in a union-find that also carries
 * relative direction. Groups then come out in the order of their first members, with directions
 * restated relative to that member. Last, the bounds on the outside of a group yield its line,
 * with the first member's own centre line as the fallback.
 */
#include "lanelet2/links.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace egomap::import::lanelet2 {

namespace {

// Union-find that also keeps, for each element, whether it runs against its parent. Union by
// size keeps the trees shallow, so no path compression is needed.
struct Groups {
    std::vector<std::size_t> parent, size;
    std::vector<bool> flipped;

    explicit Groups(std::size_t n) : parent(n), size(n, 1), flipped(n, false) {
        for (std::size_t i = 0; i < n; ++i) parent[i] = i;
    }
    // The root of i, and whether i runs against it.
    std::pair<std::size_t, bool> root(std::size_t i) const {
        // Two reversals cancel out, so the flags along the path are combined by exclusive or.
        bool parity = false;
        while (parent[i] != i) {
            parity = parity != flipped[i];
            i = parent[i];
        }
        return {i, parity};
    }
    // Joins a and b, b running against a when `opposite`; a contradiction is ignored.
    void join(std::size_t a, std::size_t b, bool opposite) {
        auto [ra, pa] = root(a);
        auto [rb, pb] = root(b);
        if (ra == rb) return;
        if (size[ra] < size[rb]) std::swap(ra, rb);
        parent[rb] = ra;
        size[ra] += size[rb];
        // Chosen so that b's whole path comes out as `opposite` to a's: with pa false, pb true and
        // opposite true the flag is false, and b still runs against a. The swap of roots above
        // does no harm, because pa and pb enter symmetrically.
        flipped[rb] = (pa != pb) != opposite;
    }
};

struct BoundUse {
    std::size_t lane;
    bool left;
    bool reversed;
};

std::vector<Vec2> oriented(const Bound& bound, bool against) {
    std::vector<Vec2> points = bound.points;
    if (against) std::reverse(points.begin(), points.end());
    return points;
}

}  // namespace

std::vector<LinkGroup> groupLinks(const std::vector<const Lanelet*>& lanes, const std::vector<CentreLine>& centres,
                                  double tolerance, double maxStep) {
    std::unordered_map<OsmId, std::vector<BoundUse>, OsmIdHash> uses;
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        uses[lanes[i]->left.way].push_back({i, true, lanes[i]->left.reversed});
        uses[lanes[i]->right.way].push_back({i, false, lanes[i]->right.reversed});
    }
    Groups groups(lanes.size());
    for (const auto& entry : uses) {
        const std::vector<BoundUse>& list = entry.second;
        // A use is paired with at most the seven after it, which bounds the work on a way that
        // many lanelets name.
        for (std::size_t a = 0; a < list.size(); ++a)
            for (std::size_t b = a + 1; b < list.size() && b < a + 8; ++b) {
                const BoundUse& u = list[a];
                const BoundUse& v = list[b];
                if (u.lane == v.lane) continue;
                if (u.left != v.left && u.reversed == v.reversed) groups.join(u.lane, v.lane, false);
                if (u.left == v.left && u.reversed != v.reversed) groups.join(u.lane, v.lane, true);
            }
    }

    std::map<std::size_t, std::size_t> groupOfRoot;  // root -> index in result, by first member
    std::vector<LinkGroup> result;
    std::vector<bool> rootParity;
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        const auto [r, parity] = groups.root(i);
        auto [it, fresh] = groupOfRoot.emplace(r, result.size());
        if (fresh) {
            result.emplace_back();
            rootParity.push_back(parity);
        }
        LinkGroup& group = result[it->second];
        group.members.push_back(i);
        // The root may be any member, so parity is taken relative to the first member, whose flag
        // thus becomes false: parities true, false turn into false, true.
        group.against.push_back(parity != rootParity[it->second]);
    }

    for (LinkGroup& group : result) {
        // A way counted once lies on the outside of the group. Bounds 10, 11 and 11, 12 count way
        // 11 twice, which leaves 10 and 12.
        std::unordered_map<OsmId, int, OsmIdHash> count;
        for (std::size_t m : group.members) {
            ++count[lanes[m]->left.way];
            ++count[lanes[m]->right.way];
        }
        std::vector<std::vector<Vec2>> outer;
        for (std::size_t k = 0; k < group.members.size(); ++k) {
            const Lanelet& lane = *lanes[group.members[k]];
            for (const Bound* bound : {&lane.left, &lane.right})
                if (count[bound->way] == 1) outer.push_back(oriented(*bound, group.against[k]));
        }
        if (group.members.size() > 1 && outer.size() == 2)
            group.line = computeCentreLine(outer[0], outer[1], tolerance, maxStep).points;
        // Also serves a lanelet without neighbours and a group without exactly two outer bounds.
        // The index is one into `lanes`, so `centres` must be just as long.
        if (group.line.size() < 2) group.line = centres[group.members.front()].points;
    }
    return result;
}

}  // namespace egomap::import::lanelet2
