// Map consistency: what the readers accept but the run will not use as the map's author
// meant (duplicate ids, references to nothing, degenerate or misplaced geometry, odd values).
// Every finding is a warning at the physical line of its record.
#pragma once

#include <vector>

#include "finding.h"
#include "map_tables.h"

namespace check {

// Distances and bounds of the checks, in metres.
inline constexpr double kLaneToLinkReach = 20.0;  // some lane vertex lies this close to its link
inline constexpr double kAbsurdCoordinate = 1e7;
inline constexpr double kLargestLaneWidth = 10.0;

std::vector<Finding> consistencyFindings(const CheckedMap& map);

}  // namespace check
