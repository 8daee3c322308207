// Links of lanelets: laterally adjacent lanelets form one link. Two lanelets are adjacent when
// one's left bound is the other's right bound (the same way, the same way round: neighbours in
// the same direction), or when they share a left or a right bound run in opposite directions
// (opposite neighbours). Lanelets stacked on the same bounds are not neighbours. The link's
// line is the centre between the group's two outermost bounds, along its first lanelet.
#pragma once

#include <cstddef>
#include <vector>

#include "lanelet2/centre_line.h"
#include "lanelet2/lanelets.h"

namespace egomap::import::lanelet2 {

struct LinkGroup {
    std::vector<std::size_t> members;  // indices of the lanelets, in file order
    std::vector<bool> against;         // per member: it runs against the link's line
    std::vector<Vec2> line;
};

// `lanes` are the lanelets that are lanes, `centres` their centre lines (same order).
std::vector<LinkGroup> groupLinks(const std::vector<const Lanelet*>& lanes, const std::vector<CentreLine>& centres,
                                  double tolerance, double maxStep);

}  // namespace egomap::import::lanelet2
