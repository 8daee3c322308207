// The lane and link KD tree: its build and the two nearest-feature scans.
#include "index/kdl_tree.h"

#include <algorithm>
#include <cstddef>

#include "egomap/geometry/planar.h"
#include "egomap/geometry/polyline.h"

namespace egomap {

bool compareByAxis(const KDLNode* a, const KDLNode* b, int axis) {
    if (axis == 0) return a->point.x < b->point.x;
    return a->point.y < b->point.y;
}

KDLNode* buildKDLTree(std::vector<KDLNode*>& nodes, int depth) {
    if (nodes.empty()) return nullptr;
    const int axis = depth % 2;
    std::sort(nodes.begin(), nodes.end(),
              [axis](const KDLNode* a, const KDLNode* b) { return compareByAxis(a, b, axis); });
    const auto median = nodes.begin() + static_cast<std::ptrdiff_t>(nodes.size() / 2);
    KDLNode* root = *median;
    std::vector<KDLNode*> low(nodes.begin(), median);
    std::vector<KDLNode*> high(median + 1, nodes.end());
    root->left = buildKDLTree(low, depth + 1);
    root->right = buildKDLTree(high, depth + 1);
    return root;
}

LaneInfo findClosestLane(const Point& p, const std::vector<KDLNode*>& nodes) {
    // The winner is copied once at the end; the result is the same as copying at every change.
    const LaneInfo* result = nullptr;
    double best = kNoDistance;
    Point bestCentre(0.0, 0.0, 0.0);
    for (const KDLNode* node : nodes) {
        if (node == nullptr) continue;
        const double d = calculateDistance(p.x, p.y, node->point.x, node->point.y);
        if (d > 4.0) continue;
        const Point c = calculateCentroid(node->lane.lane_coords);
        const double dc = calculateDistance(p.x, p.y, c.x, c.y);
        if (d < best) {
            best = d;
            result = &node->lane;
            bestCentre = c;
        } else if (d == best) {
            // Equal distances: the lane whose centre-line points have the nearer centroid wins.
            const double dPrev = calculateDistance(p.x, p.y, bestCentre.x, bestCentre.y);
            if (dc < dPrev) {
                result = &node->lane;
                bestCentre = c;
            }
        }
    }
    return result != nullptr ? *result : LaneInfo{};
}

RoadInfo findClosestRoad(const Point& p, const std::vector<KDLNode*>& nodes) {
    const RoadInfo* result = nullptr;
    double best = kNoDistance;
    for (const KDLNode* node : nodes) {
        if (node == nullptr) continue;
        const double d = calculateDistance(p.x, p.y, node->point.x, node->point.y);
        // Each node reaches as far as its own link is wide: 3.5 m per lane, times 0.8.
        const double limit = (static_cast<double>(node->road.link_lanenum) * 3.5) * 0.8;
        if (d <= limit && d < best) {
            best = d;
            result = &node->road;
        }
    }
    return result != nullptr ? *result : RoadInfo{};
}

}  // namespace egomap
