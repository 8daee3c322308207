// The approach of a traffic rule: the lanes that reach its stop line from before it. A lanelet
// that names the rule is the approach itself when the stop line stands at its end (within it,
// or just beyond its end), and its predecessors are when the stop line stands at its start
// (maps that name the rule from the lanelets past the stop line); in either case so are the
// other lanes whose centre lines cross the stop line from before it in the approach's
// direction (a lane beside the approach that names nothing).
#pragma once

#include <cstddef>
#include <vector>

#include "lanelet2/lane_locator.h"
#include "lanelet2/lane_network.h"

namespace egomap::import::lanelet2 {

// The approach lanes in lane order; `naming` are the lanes that name the rule (none: none).
std::vector<std::size_t> approachLanes(const LaneNetwork& network, const LaneLocator& locator,
                                       const std::vector<std::size_t>& naming, const std::vector<Vec2>& stopLine);

// The lanes whose centre lines cross the line from before it: past their first metre.
std::vector<std::size_t> lanesReaching(const LaneNetwork& network, const LaneLocator& locator,
                                       const std::vector<Vec2>& line);

}  // namespace egomap::import::lanelet2
