#include "index/sign_index.h"

#include <cmath>
#include <memory>

#include "egomap/geometry/planar.h"

namespace egomap {

SignIndex::SignIndex(const std::vector<SignalInfo>& signs) {
    std::vector<std::unique_ptr<KDNode>> nodes;
    for (const SignalInfo& sign : signs) {
        if (sign.sign_coords.empty()) continue;
        const Point c = calculateCentroid(sign.sign_coords);
        // The build sorts by coordinate and needs finite positions; such a sign could never
        // be within a finite radius anyway.
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) continue;
        auto node = std::make_unique<KDNode>(KDNode{Point(c.x, c.y, 0.0)});
        node->signal = &sign;
        nodes.push_back(std::move(node));
    }
    tree = buildOwnedKDTree(std::move(nodes));
}

}  // namespace egomap
