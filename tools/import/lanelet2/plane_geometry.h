// The few plane tests the Lanelet2 importer needs beyond Vec2: point in polygon, segments
// that cross, the convex hull (the shared one, in Vec2).
#pragma once

#include <vector>

#include "egomap/geometry/vec2.h"

namespace egomap::import::lanelet2 {

// Even-odd rule; the ring may be open or closed, either way round.
bool isInside(Vec2 p, const std::vector<Vec2>& ring);

// The distance from p to the nearest segment of the polyline.
double distanceToPolyline(Vec2 p, const std::vector<Vec2>& line);

// The distance from p to the nearest edge of the ring (closed implicitly).
double distanceToRing(Vec2 p, const std::vector<Vec2>& ring);

// Whether segments a-b and c-d cross at a point inside both (touching ends do not count).
bool segmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d);

// The convex hull, counter-clockwise, not closed.
std::vector<Vec2> convexHull(const std::vector<Vec2>& points);

// How far inside another lane a centre line must run to overlap it: lanes drawn side by side
// often overlap by a few centimetres, a lane that leaves or joins another runs well inside it.
constexpr double overlapDepth = 0.5;

// Whether the line, its ends aside, runs inside the outline deeper than `depth` (looked at on
// its vertices and the middles of its segments).
bool runsInside(const std::vector<Vec2>& line, const std::vector<Vec2>& outline, double depth);

Vec2 meanPoint(const std::vector<Vec2>& points);

// The point halfway along a polyline.
Vec2 midpointAlong(const std::vector<Vec2>& points);

// The point at the share (0 to 1) of a polyline's length.
Vec2 pointAlong(const std::vector<Vec2>& points, double share);

}  // namespace egomap::import::lanelet2
