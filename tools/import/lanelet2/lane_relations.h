// The lane graph of a Lanelet2 map, from its topology: a lane's successors (the lanes whose
// bounds start where its bounds end) are its next lanes; a lane whose right bound is this
// lane's left bound (the same end nodes, the same way round) lies beside it on the left, and
// one whose left bound is this lane's left bound the other way round is its opposite lane.
// A lanelet driven both ways gives its second lane the next lanes of the way back.
#pragma once

#include <vector>

#include "imported_map.h"
#include "lanelet2/lane_network.h"

namespace egomap::import::lanelet2 {

// laneId: the egomap id of each lane of the network; reversedLaneId: that of its lane driven
// the other way (lanelets driven both ways), else 0.
std::vector<LaneRelation> laneRelations(const LaneNetwork& network, const std::vector<int>& laneId,
                                        const std::vector<int>& reversedLaneId);

}  // namespace egomap::import::lanelet2
