// The code tables of the OpenDRIVE importer: what each table's number columns hold for an
// OpenDRIVE element. The man page and docs/map-formats.md list the same tables.
#pragma once

#include <string>
#include <vector>

#include "opendrive/odr_model.h"

namespace egomap::import::odr {

// The lane types imported when --lane-types is not given.
const std::vector<std::string>& defaultLaneTypes();

// lane_type: driving 1; entry, exit, onRamp, offRamp, connectingRamp 2; bidirectional 3;
// shoulder, border, stop 4; parking 5; biking 6; sidewalk, walking 7; bus, taxi, HOV, tram,
// rail 8; otherwise 0.
int laneTypeCode(const std::string& type);

// link_fc from the road type: motorway 1, rural 2, town 3, lowSpeed 4, pedestrian 5,
// bicycle 6, otherwise 0.
int roadClassCode(const std::string& type);

// lane_turn of a lane in a junction from its signed heading change in radians (left
// positive): straight 0 below 30 degrees, U-turn 3 above 150, else left 1 or right 2.
int turnCode(double heading_change);

// trafficlight_type: 1 vehicle, 2 pedestrian, 3 bicycle, 0 other.
int trafficLightType(const Signal& signal);

// The signal type of a stop line (German catalogue, 294 "Haltlinie").
inline constexpr const char* kStopLineSignal = "294";

// sign_type, sign_type1: the signal's type or subtype where it is a whole number in the
// 32-bit range, 0 otherwise.
int signCode(const std::string& text);

// Road-mark objects: whether the object is a stop line (type "roadMark" and a name or subtype
// saying "stop", or a name or type "StopLine" as CARLA's) or an arrow (type "roadMark" and a
// name or subtype saying "arrow", or a name "Stencil_Arrow..."), and an arrow's directions
// (arrow_direction: straight 0, left 1, right 2, U-turn 3, in the order they are named; a
// stencil's from the letters its name ends in, "Stencil_ArrowType4L": L left, R right,
// S or F straight, U U-turn; straight when it names none).
bool isRoadMark(const Object& object);
bool isStopLineMark(const Object& object);
bool isArrowMark(const Object& object);
std::vector<int> arrowDirections(const Object& object);

// Sign objects. A speed-limit object ("Speed_30", a name with "SpeedLimit" or "Assembly" and a
// number) becomes a sign of sign_type 274 (the German catalogue's speed limit) with the limit
// in km/h, the last number of its name, as sign_type1; speedLimitOf gives that limit, or 0.
// A "Stencil_STOP" (STOP painted on the road before a stop line) becomes a sign of sign_type
// 206 (the catalogue's stop sign), sign_type1 0.
inline constexpr int kSpeedLimitSignCode = 274;
inline constexpr int kStopMarkingSignCode = 206;
int speedLimitOf(const Object& object);
bool isStopStencil(const Object& object);
bool isCrosswalk(const Object& object);

}  // namespace egomap::import::odr
