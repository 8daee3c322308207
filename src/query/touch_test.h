// The touch test shared by the area, stop line and traffic light queries.
#pragma once

#include <vector>

#include "egomap/map/point.h"

namespace egomap {

// Whether the closed disc of the radius around the position meets the polygon, whose last
// vertex joins the first. Three steps, the first that takes the polygon decides: a vertex
// within the radius (inclusive); the position inside the polygon with every edge at least the
// radius away; an edge that crosses or touches the circle. No vertices: never taken.
bool touchesPolygon(const Point& position, double radius, const std::vector<Point>& polygon);

}  // namespace egomap
