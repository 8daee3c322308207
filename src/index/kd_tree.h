// A 2-d KD tree over map features, one representative position per feature.
// Nodes refer to records owned by the caller; the tree owns its nodes.
#pragma once

#include <vector>

#include "map/records.h"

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

KDNode* buildKDTree(std::vector<KDNode*>& nodes, int depth);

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

void deleteKDTree(KDNode* node);
