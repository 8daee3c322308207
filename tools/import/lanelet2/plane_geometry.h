// The few plane tests the Lanelet2 importer needs beyond Vec2: point in polygon, segments
// that cross, the convex hull (the shared one, in Vec2).
#pragma once

#include <vector>

#include "egomap/geometry/vec2.h"

namespace egomap::import::lanelet2 {

// Even-odd rule; the ring may be open or closed, either way round.
bool isInside(Vec2 p, const std::vector<Vec2>& ring);

// The distance from p to the nearest edge of the ring (closed implicitly).
double distanceToRing(Vec2 p, const std::vector<Vec2>& ring);

// Whether segments a-b and c-d cross at a point inside both (touching ends do not count).
bool segmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d);

// The convex hull, counter-clockwise, not closed.
std::vector<Vec2> convexHull(const std::vector<Vec2>& points);

// Which side of a polyline a point lies on, at the polyline's nearest segment: positive on the
// left, negative on the right, 0 on it (or when the polyline has no length).
double sideOf(Vec2 p, const std::vector<Vec2>& line);

Vec2 meanPoint(const std::vector<Vec2>& points);

// The point halfway along a polyline.
Vec2 midpointAlong(const std::vector<Vec2>& points);

}  // namespace egomap::import::lanelet2
