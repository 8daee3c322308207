/*
 * Pins the planar geometry functions to exact results at their edge cases: degenerate segments,
 * clamped feet, closed boundaries and empty lists. Most tests walk a table of named cases and
 * print the name on failure. Doubles are compared with EXPECT_EQ, without tolerance, so a rewrite
 * that is mathematically equal but rounds differently fails here.
 */
#include "egomap/geometry/planar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace egomap {

namespace {

Point pt(double x, double y) { return Point(x, y, 0.0); }

// One position p against the segment from a to b, with a separate expected value for each
// function, since the two may differ in the last bits.
struct SegmentCase {
    std::string name;
    Point p, a, b;
    double parameterForm;  // pointToSegmentDistance
    double endpointForm;   // distancePointToSegment
};

// The round results come from 3-4-5 triangles: (13, 4) lies 3 beyond B = (10, 0) and 4 above it,
// so the distance is 5.
TEST(SegmentDistance, BothFormsAtTheEdgeCases) {
    const std::vector<SegmentCase> cases = {
        {"degenerate segment: distance to A", pt(3, 4), pt(0, 0), pt(0, 0), 5.0, 5.0},
        {"interior: perpendicular distance", pt(5, 3), pt(0, 0), pt(10, 0), 3.0, 3.0},
        {"before A: distance to A", pt(-3, 4), pt(0, 0), pt(10, 0), 5.0, 5.0},
        {"beyond B, exact endpoint", pt(13, 4), pt(0, 0), pt(10, 0), 5.0, 5.0},
        // 0.7 + 1·(0.1 − 0.7) is 0.09999999999999998, not 0.1: the parameter form measures
        // to that computed foot, the endpoint form to B as stored.
        {"beyond B, foot differs from B", pt(0, 0), pt(0.7, 0), pt(0.1, 0), 0.09999999999999998, 0.1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pointToSegmentDistance(c.p, c.a, c.b), c.parameterForm) << c.name;
        EXPECT_EQ(distancePointToSegment(c.p, c.a, c.b), c.endpointForm) << c.name;
    }
}

TEST(CalculateDistance, OneSquareRootOfTheSquaredDifferences) {
    EXPECT_EQ(calculateDistance(0, 0, 3, 4), 5.0);
    // Swapping the points only flips the signs of the differences, which squaring removes.
    EXPECT_EQ(calculateDistance(3, 4, 0, 0), 5.0);
    // The squares underflow to 0 here, where hypot would give 1.414e-200.
    EXPECT_EQ(calculateDistance(1e-200, 1e-200, 0, 0), 0.0);
}

// The position is clamped to the segment but t is not: for p = (6, 1) on (0, 0) to (4, 0), t = 24
// / 16 = 1.5 while the foot stays at x = 4. Callers can therefore tell from t whether p projects
// outside the segment.
TEST(ProjectPointOnSegment, DegenerateAndClampedCases) {
    struct Case {
        std::string name;
        Point p, a, b;
        double x, y, heading, t;
    };
    // A's heading survives only in the degenerate case, where A itself is returned; the other
    // cases give A heading 0.7 to show that the foot gets 0.
    const std::vector<Case> cases = {
        {"1e-7 m segment gives A itself", pt(5, 5), Point(1, 2, 0.5), Point(1 + 1e-7, 2, 0), 1, 2, 0.5, 0.0},
        {"before A: A's position, heading 0", pt(-2, 1), Point(0, 0, 0.7), pt(4, 0), 0, 0, 0.0, -0.5},
        {"beyond B: clamped to B", pt(6, 1), Point(0, 0, 0.7), pt(4, 0), 4, 0, 0.0, 1.5},
        {"interior", pt(1, 3), Point(0, 0, 0.7), pt(4, 0), 1, 0, 0.0, 0.25},
    };
    for (const auto& c : cases) {
        // A start value that no case expects reveals a path that forgets to set t, such as the
        // degenerate one.
        double t = 99.0;
        const Point f = projectPointOnSegment(c.p, c.a, c.b, t);
        EXPECT_EQ(f.x, c.x) << c.name;
        EXPECT_EQ(f.y, c.y) << c.name;
        EXPECT_EQ(f.heading, c.heading) << c.name;
        EXPECT_EQ(t, c.t) << c.name;
    }
}

// The lower end -π maps to π while π stays, so inputs less than one turn out of range land in (-π,
// π]. An input further away does not: 10 - 2π is about 3.72.
TEST(NormalizeAngle, OneTurnAtMostEachWay) {
    const std::vector<std::pair<double, double>> cases = {
        {4.0, 4.0 - 6.283185307179586},
        {-3.141592653589793, 3.141592653589793},
        {3.141592653589793, 3.141592653589793},
        {10.0, 10.0 - 6.283185307179586},  // still above π: no loop
        {-4.0, -4.0 + 6.283185307179586},
        {0.5, 0.5},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(normalizeAngle(in), out) << in;
}

// A point is inside when a ray from it crosses the outline an odd number of times. The direction
// of the outline must not matter, nor a repeated first vertex, whose zero-length closing edge adds
// no crossing.
TEST(IsPointInPolygon, EvenOddRule) {
    const std::vector<Point> ccw = {pt(0, 0), pt(1, 0), pt(1, 1), pt(0, 1)};
    const std::vector<Point> cw = {pt(0, 0), pt(0, 1), pt(1, 1), pt(1, 0)};
    const std::vector<Point> closedCcw = {pt(0, 0), pt(1, 0), pt(1, 1), pt(0, 1), pt(0, 0)};
    const std::vector<Point> closedCw = {pt(0, 0), pt(0, 1), pt(1, 1), pt(1, 0), pt(0, 0)};
    struct Case {
        std::string name;
        std::vector<Point> polygon;
        Point p;
        bool inside;
    };
    // In the bow tie, the edges meet the height y = 1 at x = 0, 1, 1 and 2. From (1.5, 1) only the
    // one at 2 lies to the right, so the count is odd and the point is inside.
    const std::vector<Case> cases = {
        {"no vertices", {}, pt(0, 0), false},
        {"one vertex", {pt(0, 0)}, pt(0, 0), false},
        {"all on one horizontal line", {pt(-1, 0), pt(0, 0), pt(1, 0)}, pt(0, 0), false},
        {"square ccw, inside", ccw, pt(0.5, 0.5), true},
        {"square ccw, outside", ccw, pt(1.5, 0.5), false},
        {"square cw, inside", cw, pt(0.5, 0.5), true},
        {"square cw, outside", cw, pt(1.5, 0.5), false},
        {"square ccw repeated first, inside", closedCcw, pt(0.5, 0.5), true},
        {"square ccw repeated first, outside", closedCcw, pt(1.5, 0.5), false},
        {"square cw repeated first, inside", closedCw, pt(0.5, 0.5), true},
        {"square cw repeated first, outside", closedCw, pt(1.5, 0.5), false},
        {"left of the square", ccw, pt(-0.5, 0.5), false},
        {"bow tie, overlap counted by even-odd", {pt(0, 0), pt(2, 2), pt(2, 0), pt(0, 2)}, pt(1.5, 1), true},
    };
    for (const auto& c : cases) EXPECT_EQ(isPointInPolygon(c.p, c.polygon), c.inside) << c.name;
}

// The segment meets the circle when a root of the quadratic along it lies in [0, 1]. From (-0.5,
// 0) to (0.5, 0) with radius 1 the roots are -0.5 and 1.5, so a segment wholly inside does not
// count.
TEST(DoesLineSegmentIntersectCircle, MeetsTheCircleLineNotTheDisc) {
    struct Case {
        std::string name;
        Point a, b;
        double r;
        bool meets;
    };
    const Point centre = pt(0, 0);
    // The ends belong to the segment: (1, 0) to (1, 5) touches at root 0. With zero length the
    // roots are NaN, and every range comparison with NaN is false.
    const std::vector<Case> cases = {
        {"through the centre, longer than the diameter", pt(-2, 0), pt(2, 0), 1.0, true},
        {"wholly inside", pt(-0.5, 0), pt(0.5, 0), 1.0, false},
        {"tangent: discriminant 0, roots 0.5", pt(-1, 1), pt(1, 1), 1.0, true},
        {"nearer end outside, pointing away", pt(2, 0), pt(3, 0), 1.0, false},
        {"zero length inside: roots are 0/0", pt(0.5, 0), pt(0.5, 0), 1.0, false},
        {"from inside to outside", pt(0, 0), pt(2, 0), 1.0, true},
        {"ends exactly on the circle", pt(1, 0), pt(1, 5), 1.0, true},
        {"passes the circle by", pt(-2, 1.5), pt(2, 1.5), 1.0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(doesLineSegmentIntersectCircle(c.a, c.b, centre, c.r), c.meets) << c.name;
    }
}

TEST(BoundingBox, SpannedByTwoPointsAndClosed) {
    // The first point has the larger x and the smaller y, so the box must sort each axis by
    // itself.
    const BoundingBox box = createBoundingBox(pt(3, -1), pt(1, 2));
    EXPECT_EQ(box.minX, 1.0);
    EXPECT_EQ(box.maxX, 3.0);
    EXPECT_EQ(box.minY, -1.0);
    EXPECT_EQ(box.maxY, 2.0);
    for (const Point& corner : {pt(1, -1), pt(1, 2), pt(3, -1), pt(3, 2)}) {
        EXPECT_TRUE(isPointInBoundingBox(corner, box)) << corner.x << "," << corner.y;
    }
    EXPECT_TRUE(isPointInBoundingBox(pt(2, 0), box));
    // This is the next double above 3, and the y below is the next one under -1: the closed edges
    // have no tolerance.
    EXPECT_FALSE(isPointInBoundingBox(pt(3.0000000000000004, 0), box));
    EXPECT_FALSE(isPointInBoundingBox(pt(2, -1.0000000000000002), box));
}

TEST(CalculateCentroid, MeanOfThePointsWithHeadingZero) {
    const Point c = calculateCentroid({Point(0, 0, 1.0), Point(4, 0, 2.0)});
    EXPECT_EQ(c.x, 2.0);
    EXPECT_EQ(c.y, 0.0);
    EXPECT_EQ(c.heading, 0.0);
    // Summed in order from 0, then divided: (0.1 + 0.2 + 0.3) / 3.
    const Point d = calculateCentroid({pt(0.1, 0), pt(0.2, 0), pt(0.3, 0)});
    // The expected value repeats the same sums in the same order, since 0.1 + 0.2 + 0.3 is not
    // exactly 0.6.
    EXPECT_EQ(d.x, (0.1 + 0.2 + 0.3) / 3);

    // An empty list divides 0 by 0, so the centroid is NaN rather than the origin.
    const Point empty = calculateCentroid({});
    EXPECT_TRUE(std::isnan(empty.x));
    EXPECT_TRUE(std::isnan(empty.y));
    const double d2 = calculateDistance(0, 0, empty.x, empty.y);
    // The distance to it is NaN as well and fails comparisons in both directions, so a limit test
    // written either way does not accept an empty list.
    EXPECT_FALSE(d2 <= 1e300);
    EXPECT_FALSE(d2 > 0);
}

}  // namespace

}  // namespace egomap
