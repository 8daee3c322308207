// Positions on an imported road: the lanes a signal or object is for, and the points of
// something placed by s and t (or by its own u and v around such a point).
#pragma once

#include <string>
#include <vector>

#include "egomap/map/records.h"
#include "opendrive/road_records.h"

namespace egomap::import::odr {

// The imported lanes at s the element is for: those its validity records name, else (no
// validity, or one naming no such lane, as lane 0 alone) those of the side it faces
// (orientation "+": lanes along s, "-": against s, else every lane). Each with its borders at
// s, its OpenDRIVE id, driving direction and the lane it comes from in that direction.
struct LaneAtS {
    int egomap_id = 0;
    LaneBorders borders;
    int odr_id = 0;
    bool along = true;
    int upstream_lane = 0;  // its predecessor (driven along s) or successor (against), or 0
};
std::vector<LaneAtS> lanesFor(const ImportedRoad& road, const LaneFilter& filter, double s,
                              const std::vector<Validity>& validity, const std::string& orientation);

// The imported lanes at s whose centre lies between the t of the two points (on the road's
// normal at s): the lanes a line across the road at s crosses.
std::vector<LaneAtS> lanesCrossed(const ImportedRoad& road, const LaneFilter& filter, double s, const Point& a,
                                  const Point& b);

// The lanes of one driving direction, the larger share (along s where both are alike).
std::vector<LaneAtS> oneSide(std::vector<LaneAtS> lanes);

// The imported lane whose borders hold t at s, or 0.
int laneUnder(const ImportedRoad& road, const LaneFilter& filter, double s, double t);

// An object's outline in the plane: its corners (road corners by s and t, local corners by u
// and v around its position, turned by the road heading and its own), else (no outline, or
// one of fewer than three corners) the rectangle of its length and width; empty when it has
// neither.
std::vector<Point> objectOutline(const ImportedRoad& road, const Object& object);

}  // namespace egomap::import::odr
