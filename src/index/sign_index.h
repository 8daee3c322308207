// The per-table work of the sign query: one KD node per sign, at the centroid of its points.
#pragma once

#include <vector>

#include "egomap/map/records.h"
#include "index/kd_tree.h"

namespace egomap {

// Signs without points, or whose centroid is not finite, get no node and are never reported.
// The index refers into the signs it was built from, which must outlive it and stay in place.
struct SignIndex {
    explicit SignIndex(const std::vector<SignalInfo>& signs);
    KDTreePtr tree;
};

}  // namespace egomap
