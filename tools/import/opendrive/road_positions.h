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

// The lanes whose centre lines the line from a to b crosses between s_from and s_to, each
// with the s where it does (found in steps of half a metre); every step of a lane's centre
// line spends one of `steps` (nothing more is searched once they are spent).
struct LaneCrossing {
    double s = 0;
    LaneAtS lane;
};
std::vector<LaneCrossing> lanesCrossing(const ImportedRoad& road, const LaneFilter& filter, const Point& a,
                                        const Point& b, double s_from, double s_to, std::size_t& steps);

// The part of the line from a to b that lies across the lane's borders at s (the whole line
// when it runs along the road).
std::vector<Point> partAcross(const ImportedRoad& road, double s, const LaneBorders& borders, const Point& a,
                              const Point& b);

// The lanes of one driving direction, the larger share (along s where both are alike).
std::vector<LaneCrossing> oneSide(std::vector<LaneCrossing> lanes);

// The imported lane whose borders hold t at s, or 0.
int laneUnder(const ImportedRoad& road, const LaneFilter& filter, double s, double t);

// An object's outline in the plane: its corners (road corners by s and t, local corners by u
// and v around its position, turned by the road heading and its own), else (no outline, or
// one of fewer than three corners) the rectangle of its length and width; empty when it has
// neither.
std::vector<Point> objectOutline(const ImportedRoad& road, const Object& object);

}  // namespace egomap::import::odr
