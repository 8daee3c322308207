// The selection rule of the sign query, on the sign table's own index.
#pragma once

#include <vector>

#include "egomap/map/records.h"
#include "index/sign_index.h"

namespace egomap {

// The signs within the radius of the ego (centroid, inclusive) and ahead of its heading
// (strictly less than 90°), nearest first; of equal distances the one the search reports
// last. The placeholder when none is within the radius; empty when all of those are behind.
std::vector<SignalInfo> selectSigns(const SignIndex& index, const Point& ego, double radius);

}  // namespace egomap
