// The planar primitives. Each formula is written in the order its result is defined in,
// so that every double comes out bit for bit the same on every build.
#include "egomap/geometry/planar.h"

#include <algorithm>
#include <cmath>

namespace egomap {

double calculateDistance(double x1, double y1, double x2, double y2) {
    const double dx = x1 - x2;
    const double dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

double pointToSegmentDistance(const Point& p, const Point& a, const Point& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    // A zero-length segment is measured as its point A; the division by l2 below would otherwise
    // be 0/0.
    if (l2 == 0.0) {
        const double px = p.x - a.x;
        const double py = p.y - a.y;
        return std::sqrt(px * px + py * py);
    }
    double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2;
    t = std::max(0.0, std::min(1.0, t));
    // The foot comes from A and t even at t = 1, so it may differ from B in the last bit.
    const double fx = a.x + t * dx;
    const double fy = a.y + t * dy;
    const double ex = fx - p.x;
    const double ey = fy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

// Unlike pointToSegmentDistance, a foot beyond an end is measured to that end's own coordinates,
// not to a point recomputed from t, so the last bits of the two results may differ.
double distancePointToSegment(const Point& p, const Point& a, const Point& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    if (dx == 0.0 && dy == 0.0) return calculateDistance(p.x, p.y, a.x, a.y);
    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    if (t < 0.0) return calculateDistance(p.x, p.y, a.x, a.y);
    if (t > 1.0) return calculateDistance(p.x, p.y, b.x, b.y);
    return calculateDistance(p.x, p.y, a.x + t * dx, a.y + t * dy);
}

// The foot is clamped to the segment but t is handed back unclamped, so a caller can tell that P
// lies past an end: A (0,0), B (10,0), P (15,3) give t = 1.5 and the foot (10,0). A segment
// shorter than about 1e-6 yields A itself with t = 0.
Point projectPointOnSegment(const Point& p, const Point& a, const Point& b, double& t) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    if (l2 < 1e-12) {
        t = 0.0;
        return a;
    }
    t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2;
    double c = t;
    if (c < 0.0) {
        c = 0.0;
    } else if (c > 1.0) {
        c = 1.0;
    }
    return Point(a.x + c * dx, a.y + c * dy, 0.0);
}

// Shifts by one turn at most, so an angle several turns out stays out of range. The lower bound is
// exclusive: -kPi comes back as kPi.
double normalizeAngle(double angle) {
    if (angle > kPi) angle -= kTwoPi;
    if (angle <= -kPi) angle += kTwoPi;
    return angle;
}

// Even-odd rule: each edge crossed by the ray from P towards larger x flips the result. The edge
// from the last vertex to the first is included, so the polygon needs no repeated closing point;
// an empty one holds nothing.
bool isPointInPolygon(const Point& p, const std::vector<Point>& polygon) {
    const int n = static_cast<int>(polygon.size());
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const double xi = polygon[i].x;
        const double yi = polygon[i].y;
        const double xj = polygon[j].x;
        const double yj = polygon[j].y;
        // One strict comparison for both ends counts a vertex on the ray's height consistently for
        // its two edges, and skips horizontal edges, so yj - yi is never zero in the division.
        if ((yi > p.y) != (yj > p.y)) {
            const double xc = (p.y - yi) * (xj - xi) / (yj - yi) + xi;
            if (p.x < xc) inside = !inside;
        }
    }
    return inside;
}

bool doesLineSegmentIntersectCircle(const Point& a, const Point& b, const Point& c, double r) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double fx = a.x - c.x;
    const double fy = a.y - c.y;
    const double qa = dx * dx + dy * dy;
    const double qb = 2 * (fx * dx + fy * dy);
    const double qc = fx * fx + fy * fy - r * r;
    const double disc = qb * qb - 4 * qa * qc;
    if (disc < 0) return false;
    const double s = std::sqrt(disc);
    const double t1 = (-qb - s) / (2 * qa);
    const double t2 = (s - qb) / (2 * qa);
    if (0 <= t1 && t1 <= 1) return true;
    return 0 <= t2 && t2 <= 1;
}

BoundingBox createBoundingBox(const Point& a, const Point& b) {
    return BoundingBox{std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
}

// Borders count as inside, so the flat box of an axis-parallel segment still holds the points on
// it.
bool isPointInBoundingBox(const Point& p, const BoundingBox& box) {
    return box.minX <= p.x && p.x <= box.maxX && box.minY <= p.y && p.y <= box.maxY;
}

// The mean of the vertices, not the centre of the area: a repeated closing point weighs twice.
// Needs at least one point, as 0/0 gives NaN.
Point calculateCentroid(const std::vector<Point>& points) {
    const int n = static_cast<int>(points.size());
    double sumX = 0.0;
    double sumY = 0.0;
    for (const Point& v : points) {
        sumX += v.x;
        sumY += v.y;
    }
    return Point(sumX / n, sumY / n, 0.0);
}

}  // namespace egomap
