// A 2-d KD tree over map features, one representative position per feature.
// Nodes refer to records owned by the caller; the tree owns its nodes.
#pragma once

#include <memory>
#include <vector>

#include "egomap/map/records.h"

namespace egomap {

struct KDNode {
    Point point;
    const InterInfo* inter = nullptr;
    const CrosswalkInfo* crosswalk = nullptr;
    const ArrowInfo* arrow = nullptr;
    const SignalInfo* signal = nullptr;
    const TrafficlightInfo* trafficlight = nullptr;
    KDNode* left = nullptr;
    KDNode* right = nullptr;
};

// Links the nodes by median splits, x at even depths and y at odd ones: each level sorts its
// list by that coordinate (strict less, no tie-break), takes position size / 2 as the root and
// builds the nodes before and after it as the left and right subtrees. Reorders the caller's
// list (sorted by x on return). Node positions must be finite. Returns none for an empty list.
KDNode* buildKDTree(std::vector<KDNode*>& nodes, int depth);

// Appends the record of every node whose squared distance to target is at most r2, in walk
// order: a node, then the subtree on the target's side, then the other one unless its
// splitting line lies strictly farther than the radius. depth is that of node in the tree.
void rangeSearchInter(const KDNode* node, const Point& target, double r2, int depth,
                      std::vector<const InterInfo*>& out);
void rangeSearchCrosswalk(const KDNode* node, const Point& target, double r2, int depth,
                          std::vector<const CrosswalkInfo*>& out);
void rangeSearchArrow(const KDNode* node, const Point& target, double r2, int depth,
                      std::vector<const ArrowInfo*>& out);
void rangeSearchSignal(const KDNode* node, const Point& target, double r2, int depth,
                       std::vector<const SignalInfo*>& out);
void rangeSearchTrafficlight(const KDNode* node, const Point& target, double r2, int depth,
                             std::vector<const TrafficlightInfo*>& out);

// Releases every node of the subtree (post-order); records are not touched.
void deleteKDTree(KDNode* node);

// A built tree as a value: destroying it releases every node with deleteKDTree.
struct KDTreeDeleter {
    void operator()(KDNode* root) const noexcept { deleteKDTree(root); }
};
using KDTreePtr = std::unique_ptr<KDNode, KDTreeDeleter>;

// Builds a tree from nodes allocated one by one, given in the order the build list takes them.
// The nodes are owned on every path: by the list until the build succeeds, then by the tree.
KDTreePtr buildOwnedKDTree(std::vector<std::unique_ptr<KDNode>> nodes);

}  // namespace egomap
