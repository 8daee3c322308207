// The code tables of a Lanelet2 lane: which lanelet subtypes are lanes, and the lane_type,
// lane_turn and speed that the lanelet's tags give.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "import_options.h"
#include "lanelet2/osm_model.h"

namespace egomap::import::lanelet2 {

// The subtypes a car may drive on, the lanes by default: road, highway, play_street,
// bus_lane, emergency_lane, road_shoulder.
const std::vector<std::string>& defaultLaneSubtypes();

// Whether a lanelet of this subtype becomes a lane under the options' --lane-types (lanelet
// subtypes for this format; "all" takes every subtype but crosswalks and walkways).
bool isLaneSubtype(const std::string& subtype, const ImportOptions& options);

// road 1, highway 1, bicycle_lane 6, bus_lane 8, any other 0.
int laneTypeCode(const std::string& subtype);

// turn_direction straight 0, left 1, right 2; none or another value 0.
int laneTurnCode(const OsmTags& tags);

// A speed_limit value in km/h, rounded: "50", "50 km/h", "30 mph", "13.9 m/s". Nothing when
// the text is not such a speed.
std::optional<int> parseSpeed(const std::string& text);

// link_fc of a lanelet: highway 1, location nonurban 2, location urban 3, play_street 4, else 0.
int roadClassCode(const std::string& subtype, const OsmTags& tags);

}  // namespace egomap::import::lanelet2
