// A KD tree of lane and link nodes, each node holding copies of its lane and link.
#pragma once

#include <vector>

#include "egomap/map/records.h"

namespace egomap {

struct KDLNode {
    Point point;
    LaneInfo lane;
    RoadInfo road;
    KDLNode* left = nullptr;
    KDLNode* right = nullptr;
};

// a before b on the axis: x for 0, y for any other value (strict).
bool compareByAxis(const KDLNode* a, const KDLNode* b, int axis);

// The same median build as buildKDTree. The tree does not own its nodes: whoever allocates
// them releases them. Node positions must be finite.
KDLNode* buildKDLTree(std::vector<KDLNode*>& nodes, int depth);

// Scans of a node list in list order (null entries skipped), measuring to each node's point.
// The lane: the nearest node within 4 m (inclusive); on equal distances the lane whose
// centre-line centroid is nearer. The road: the nearest node within its link's width,
// link_lanenum × 3.5 × 0.8 (inclusive); the first of equal distances.
// A default LaneInfo / RoadInfo (every number 0) when none qualifies.
LaneInfo findClosestLane(const Point& p, const std::vector<KDLNode*>& nodes);
RoadInfo findClosestRoad(const Point& p, const std::vector<KDLNode*>& nodes);

}  // namespace egomap
