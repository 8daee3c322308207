// A KD tree of lane and link nodes, each node holding copies of its lane and link.
#pragma once

#include <vector>

#include "map/records.h"

struct KDLNode {
    Point point;
    LaneInfo lane;
    RoadInfo road;
    KDLNode* left = nullptr;
    KDLNode* right = nullptr;
};

bool compareByAxis(const KDLNode* a, const KDLNode* b, int axis);
KDLNode* buildKDLTree(std::vector<KDLNode*>& nodes, int depth);

// Scans of a node list in list order (null entries skipped): the nearest node within 4 m
// gives the lane; a default LaneInfo / RoadInfo when none qualifies.
LaneInfo findClosestLane(const Point& p, const std::vector<KDLNode*>& nodes);
RoadInfo findClosestRoad(const Point& p, const std::vector<KDLNode*>& nodes);
