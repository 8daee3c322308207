/*
 * Checks distances and headings from a position to a line of points, again with exact equality.
 * When there is nothing to measure, the distances are the largest double, which loses against a
 * real distance in a search for the least, and the heading is 0. Order matters in two places: the
 * early stop of computeMinDistanceToCurve and the choice among equally near segments.
 */
#include "egomap/geometry/polyline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "egomap/geometry/planar.h"

namespace egomap {

namespace {

Point pt(double x, double y) { return Point(x, y, 0.0); }

TEST(PolylineFunctions, NothingToMeasure) {
    const Point p = pt(0, 0);
    // Neither an empty line nor a single point forms a segment.
    for (const std::vector<Point>& line : {std::vector<Point>{}, std::vector<Point>{pt(0, 0)}}) {
        EXPECT_EQ(computeBazierDistanceToCurve(p, line), 1.7976931348623157e308);
        EXPECT_EQ(computeMinDistanceCurve(p, line), 1.7976931348623157e308);
        EXPECT_EQ(computeMinDistanceToCurve(p, line, 0), 1.7976931348623157e308);
        EXPECT_EQ(computeRoadHeadingAtClosestPoint(p, line), 0.0);
    }
    // This function measures to points, not segments, so only an empty list leaves it without a
    // result.
    EXPECT_EQ(getTrafficlightDistance({}, p), 1.7976931348623157e308);
}

// With one segment the result must equal a single pointToSegmentDistance call to the last bit; the
// endpoint form would give 0.1.
TEST(PolylineDistance, TwoPointsEqualTheParameterForm) {
    // Beyond B the parameter form measures to the computed foot 0.09999999999999998.
    const std::vector<Point> line = {pt(0.7, 0), pt(0.1, 0)};
    const Point p = pt(0, 0);
    EXPECT_EQ(computeBazierDistanceToCurve(p, line), 0.09999999999999998);
    EXPECT_EQ(computeMinDistanceCurve(p, line), 0.09999999999999998);
}

TEST(PolylineDistance, LeastOverTheSegments) {
    const std::vector<Point> line = {pt(0, 0), pt(10, 0), pt(10, 10)};
    // The second segment, at x = 10, is 2 away; the first is nearest at (10, 0), about 5.39 away.
    EXPECT_EQ(computeBazierDistanceToCurve(pt(12, 5), line), 2.0);
    EXPECT_EQ(computeMinDistanceCurve(pt(12, 5), line), 2.0);
    EXPECT_EQ(computeBazierDistanceToCurve(pt(5, -3), line), 3.0);
}

TEST(ComputeMinDistanceToCurve, OnlySegmentsWhoseBoxHoldsThePosition) {
    const std::vector<Point> line = {pt(0, 0), pt(10, 0)};
    EXPECT_EQ(computeMinDistanceToCurve(pt(5, 0), line, 0), 0.0);
    // The box of a horizontal segment has no height, so a position 1 above it is already outside
    // and the segment is skipped.
    EXPECT_EQ(computeMinDistanceToCurve(pt(5, 1), line, 0), 1.7976931348623157e308);
    EXPECT_EQ(computeBazierDistanceToCurve(pt(5, 1), line), 1.0);
}

// For W = 0 or 1 the rise from 0.35 to 0.67 at segment 1 ends the scan, and 0.35 is returned
// although 0.09 follows. W = 2 lets that rise pass and reaches the last segment.
TEST(ComputeMinDistanceToCurve, EarlyStopFromSegmentW) {
    // Every segment's box holds the origin; distances about 0.35, 0.67 and 0.09.
    const std::vector<Point> line = {pt(-1, 1.5), pt(1, -0.5), pt(-1, 3.5), pt(1.2, -3.5)};
    const Point p = pt(0, 0);
    const double first = pointToSegmentDistance(p, line[0], line[1]);
    const double last = pointToSegmentDistance(p, line[2], line[3]);
    // These assertions guard the near, far, nearest order of the segments, without which the cases
    // would not show the early stop.
    ASSERT_LT(last, first);
    ASSERT_LT(first, pointToSegmentDistance(p, line[1], line[2]));
    const std::vector<std::pair<std::size_t, double>> cases = {
        {0, first},  // stops at the farther second segment
        {1, first},
        {2, last},
        {3, last},   // W ≥ n − 1 never stops early
        {100, last},
    };
    for (const auto& [w, expected] : cases) EXPECT_EQ(computeMinDistanceToCurve(p, line, w), expected) << w;
}

// Headings are counted from 0 upwards, so towards -y is 3π/2, not -π/2. At (12, -2) both segments
// are nearest at (10, 0), and the earlier one keeps its heading 0.
TEST(ComputeRoadHeadingAtClosestPoint, HeadingOfTheNearestSegment) {
    struct Case {
        std::string name;
        std::vector<Point> line;
        Point p;
        double heading;
    };
    const std::vector<Case> cases = {
        {"towards -y", {pt(0, 0), pt(0, -10)}, pt(1, -5), 4.71238898038469},
        {"towards -x", {pt(0, 0), pt(-10, 0)}, pt(-5, 1), 3.141592653589793},
        {"towards +x", {pt(0, 0), pt(10, 0)}, pt(5, 1), 0.0},
        {"second segment nearer", {pt(0, 0), pt(10, 0), pt(10, 10)}, pt(12, 5), 1.5707963267948966},
        {"first segment nearer", {pt(0, 0), pt(10, 0), pt(10, 10)}, pt(5, -3), 0.0},
        {"equal distances: the earlier segment", {pt(0, 0), pt(10, 0), pt(10, 10)}, pt(12, -2), 0.0},
        {"nearest zero-length segment gives 0", {pt(5, 5), pt(5, 5), pt(20, 20)}, pt(5, 5), 0.0},
        // Measured at (0, 0), the 1e-7 m first segment is farther than the second one, which
        // a true distance would tie with it.
        {"short segment measured at its first vertex",
         {pt(0, 0), pt(1e-7, 0), pt(1e-7, 10)}, pt(1e-7 + 0.001, -0.001), 1.5707963267948966},
    };
    for (const auto& c : cases) EXPECT_EQ(computeRoadHeadingAtClosestPoint(c.p, c.line), c.heading) << c.name;
}

TEST(GetTrafficlightDistance, LeastDistanceToAnyPoint) {
    EXPECT_EQ(getTrafficlightDistance({pt(3, 4)}, pt(0, 0)), 5.0);
    // The distances are 50, 10 and 5: the least comes last, so the whole list must be scanned.
    EXPECT_EQ(getTrafficlightDistance({pt(30, 40), pt(6, 8), pt(3, -4)}, pt(0, 0)), 5.0);
}

}  // namespace

}  // namespace egomap
