// A lane arrow drawn as an arrow: the outline of the table is a footprint on the lane; the
// glyph fills it, pointing the way the lane it refers to runs.
#pragma once

#include <vector>

#include "egomap/map/records.h"

namespace egomap {

// The glyph's outline in map metres (a shaft and a head, seven points), or nothing for an
// arrow without a footprint. `lane` is the arrow's lane when the map has it, else null.
std::vector<Point> arrowGlyph(const ArrowInfo& arrow, const LaneInfo* lane);

}  // namespace egomap
