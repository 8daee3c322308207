// Planar primitives on map coordinates (metres) and headings (radians, counter-clockwise
// from +x). Stateless, no allocation; every comparison is exact unless noted.
#pragma once

#include <vector>

#include "egomap/map/point.h"

namespace egomap {

// The angle constants every heading computation uses, exactly as written.
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kHalfPi = 1.5707963267948966;

struct BoundingBox {
    double minX;
    double maxX;
    double minY;
    double maxY;
};

double calculateDistance(double x1, double y1, double x2, double y2);

// Parameter form: the foot is always A + t·(B − A), t clamped to [0, 1].
double pointToSegmentDistance(const Point& p, const Point& a, const Point& b);

// Endpoint form: beyond either end the distance to the stored endpoint.
double distancePointToSegment(const Point& p, const Point& a, const Point& b);

// Nearest point of AB to P; t receives the unclamped parameter. Segments with squared
// length below 1e-12 give A itself (heading included) and t = 0.
Point projectPointOnSegment(const Point& p, const Point& a, const Point& b, double& t);

// One turn at most each way towards (−π, π].
double normalizeAngle(double angle);

// Even-odd ray cast towards +x; the polygon is closed implicitly.
bool isPointInPolygon(const Point& p, const std::vector<Point>& polygon);

// Whether the segment AB meets the circle line of radius r about C.
bool doesLineSegmentIntersectCircle(const Point& a, const Point& b, const Point& c, double r);

BoundingBox createBoundingBox(const Point& a, const Point& b);
bool isPointInBoundingBox(const Point& p, const BoundingBox& box);

// Mean x and y (heading 0); NaN coordinates for an empty list.
Point calculateCentroid(const std::vector<Point>& points);

}  // namespace egomap
