// Polyline distances and headings. A polyline of n points has the n − 1 segments from
// each vertex to the next; fewer than two points give no segment.
#include "egomap/geometry/polyline.h"

#include <cmath>

#include "egomap/geometry/planar.h"

namespace egomap {

double computeBazierDistanceToCurve(const Point& p, const std::vector<Point>& polyline) {
    if (polyline.size() < 2) return kNoDistance;
    // Segments are counted in a signed 32-bit integer.
    const int segments = static_cast<int>(polyline.size() - 1);
    double best = kNoDistance;
    for (int i = 0; i < segments; ++i) {
        const double d = pointToSegmentDistance(p, polyline[i], polyline[i + 1]);
        if (d < best) best = d;
    }
    return best;
}

double computeMinDistanceCurve(const Point& p, const std::vector<Point>& polyline) {
    double best = kNoDistance;
    for (std::size_t i = 1; i < polyline.size(); ++i) {
        const double d = pointToSegmentDistance(p, polyline[i - 1], polyline[i]);
        if (d < best) best = d;
    }
    return best;
}

double computeMinDistanceToCurve(const Point& p, const std::vector<Point>& polyline, std::size_t w) {
    if (polyline.size() < 2) return kNoDistance;
    double best = kNoDistance;
    for (std::size_t i = 0; i + 1 < polyline.size(); ++i) {
        // Only segments whose own box holds P are measured; the others cannot stop the walk.
        if (!isPointInBoundingBox(p, createBoundingBox(polyline[i], polyline[i + 1]))) continue;
        const double d = pointToSegmentDistance(p, polyline[i], polyline[i + 1]);
        if (d < best) best = d;
        if (i >= w && d > best) break;
    }
    return best;
}

double computeRoadHeadingAtClosestPoint(const Point& p, const std::vector<Point>& polyline) {
    if (polyline.size() < 2) return 0.0;
    double best = kNoDistance;
    double heading = 0.0;
    for (std::size_t i = 0; i + 1 < polyline.size(); ++i) {
        double t = 0.0;
        const Point foot = projectPointOnSegment(p, polyline[i], polyline[i + 1], t);
        const double ex = foot.x - p.x;
        const double ey = foot.y - p.y;
        const double dist = std::sqrt(ex * ex + ey * ey);
        if (dist < best) {
            best = dist;
            double h = std::atan2(polyline[i + 1].y - polyline[i].y, polyline[i + 1].x - polyline[i].x);
            if (h < 0) h = h + kTwoPi;
            heading = h;
        }
    }
    return heading;
}

double getTrafficlightDistance(const std::vector<Point>& points, const Point& p) {
    double best = kNoDistance;
    for (const Point& v : points) {
        const double d = calculateDistance(p.x, p.y, v.x, v.y);
        if (d < best) best = d;
    }
    return best;
}

}  // namespace egomap
