// The point KD tree: median build, radius search, release.
#include "index/kd_tree.h"

#include <algorithm>
#include <cstddef>

namespace egomap {

namespace {

// Any axis other than 0 reads y, so callers pass depth % 2.
double axisCoordinate(const KDNode* node, int axis) { return axis == 0 ? node->point.x : node->point.y; }

// The one range search; the five members differ only in the reference they append.
template <typename Record>
void rangeSearch(const KDNode* node, const Point& target, double r2, int depth,
                 const Record* KDNode::*reference, std::vector<const Record*>& out) {
    if (node == nullptr) return;
    const double dx = node->point.x - target.x;
    const double dy = node->point.y - target.y;
    // The bound is inclusive. A node whose reference field is unset would add a null pointer, so a
    // tree should be searched only through the function for the kind of record it holds.
    if (dx * dx + dy * dy <= r2) out.push_back(node->*reference);
    // The signed offset from the target to this node's splitting line, on the axis the build used
    // at the same depth. Nodes do not store their axis, so a wrong depth would prune by the wrong
    // coordinate.
    const double diff = depth % 2 == 0 ? dx : dy;
    if (diff > 0) {
        rangeSearch(node->left, target, r2, depth + 1, reference, out);
        // Equality still visits the far side: with the target at x = 3, a node at x = 5 and r2 =
        // 4, diff * diff is 4, and a point exactly on the radius may lie there.
        if (!(r2 < diff * diff)) rangeSearch(node->right, target, r2, depth + 1, reference, out);
    } else {
        // A target on the splitting line (diff 0) comes here, and with r2 of 0 or more both sides
        // are walked. That matters because nodes with equal coordinates can end up on either side
        // of the split.
        rangeSearch(node->right, target, r2, depth + 1, reference, out);
        if (!(r2 < diff * diff)) rangeSearch(node->left, target, r2, depth + 1, reference, out);
    }
}

}  // namespace

KDNode* buildKDTree(std::vector<KDNode*>& nodes, int depth) {
    if (nodes.empty()) return nullptr;
    const int axis = depth % 2;
    std::sort(nodes.begin(), nodes.end(), [axis](const KDNode* a, const KDNode* b) {
        return axisCoordinate(a, axis) < axisCoordinate(b, axis);
    });
    // For an even count this is the upper middle: four nodes put two on the left and one on the
    // right, and two nodes leave the right side empty.
    const auto median = nodes.begin() + static_cast<std::ptrdiff_t>(nodes.size() / 2);
    KDNode* root = *median;
    // The halves are copies, so the deeper sorts by the other axis do not disturb this level's
    // order.
    std::vector<KDNode*> low(nodes.begin(), median);
    std::vector<KDNode*> high(median + 1, nodes.end());
    // Both links are overwritten in every node, with null for an empty half, so links left from
    // before do not matter.
    root->left = buildKDTree(low, depth + 1);
    root->right = buildKDTree(high, depth + 1);
    return root;
}

void rangeSearchInter(const KDNode* node, const Point& target, double r2, int depth,
                      std::vector<const InterInfo*>& out) {
    rangeSearch(node, target, r2, depth, &KDNode::inter, out);
}

void rangeSearchCrosswalk(const KDNode* node, const Point& target, double r2, int depth,
                          std::vector<const CrosswalkInfo*>& out) {
    rangeSearch(node, target, r2, depth, &KDNode::crosswalk, out);
}

void rangeSearchArrow(const KDNode* node, const Point& target, double r2, int depth,
                      std::vector<const ArrowInfo*>& out) {
    rangeSearch(node, target, r2, depth, &KDNode::arrow, out);
}

void rangeSearchSignal(const KDNode* node, const Point& target, double r2, int depth,
                       std::vector<const SignalInfo*>& out) {
    rangeSearch(node, target, r2, depth, &KDNode::signal, out);
}

void rangeSearchTrafficlight(const KDNode* node, const Point& target, double r2, int depth,
                             std::vector<const TrafficlightInfo*>& out) {
    rangeSearch(node, target, r2, depth, &KDNode::trafficlight, out);
}

void deleteKDTree(KDNode* node) {
    if (node == nullptr) return;
    // The children go first because their links are read from the node itself.
    deleteKDTree(node->left);
    deleteKDTree(node->right);
    delete node;
}

KDTreePtr buildOwnedKDTree(std::vector<std::unique_ptr<KDNode>> nodes) {
    std::vector<KDNode*> list;
    list.reserve(nodes.size());
    for (const auto& node : nodes) list.push_back(node.get());
    // Depth 0 splits the root on x, so a search from this root must also start at depth 0.
    KDNode* root = buildKDTree(list, 0);
    // The build linked every node under root: hand them over to the tree. Nothing below throws.
    for (auto& node : nodes) (void)node.release();
    return KDTreePtr(root);
}

}  // namespace egomap
