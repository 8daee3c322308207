/*
 * Checks touchesPolygon against a table of polygons, disc centres and radii, where a distance
 * equal to the radius counts as touching. Each row runs as given, then non-empty polygons run
 * again with the first vertex appended. Both forms must give the same answer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "query/touch_test.h"

namespace egomap {

namespace {

Point pt(double x, double y) { return Point(x, y, 0.0); }

// The first corner is not repeated at the end, so the last edge is implied.
std::vector<Point> square(double x0, double y0, double x1, double y1) {
    return {pt(x0, y0), pt(x1, y0), pt(x1, y1), pt(x0, y1)};
}

TEST(TouchTest, TheClosedDiscMeetsThePolygon) {
    struct Case {
        std::string name;
        std::vector<Point> polygon;
        Point position;
        double radius;
        bool taken;
    };
    // The vertex (3, 4) is exactly 5 from the origin, so radii 5.0 and 4.999999999999999 straddle
    // the limit. In the closing-edge row only the edge from (-10, -5) back to (10, -5) is in
    // reach, 1 from the centre.
    const std::vector<Case> cases = {
        {"no vertices", {}, pt(0, 0), 100.0, false},
        {"vertex exactly at the radius", {pt(3, 4)}, pt(0, 0), 5.0, true},
        {"one vertex beyond the radius", {pt(3, 4)}, pt(0, 0), 4.999999999999999, false},
        {"polygon wholly inside the circle", square(-0.5, -0.5, 0.5, 0.5), pt(0, 0), 2.0, true},
        {"deep inside a large polygon: inside step", square(-10, -10, 10, 10), pt(0, 0), 1.0, true},
        {"inside, edge exactly at the radius", square(-1, -1, 1, 1), pt(0, 0), 1.0, true},
        {"inside, near an edge, far from vertices: edge step", square(-10, -10, 10, 10), pt(9.5, 0), 1.0, true},
        {"centre outside, circle cuts one edge", square(0, 0, 10, 10), pt(5, -0.5), 1.0, true},
        {"centre outside, circle clear of the polygon", square(0, 0, 10, 10), pt(5, -2), 1.0, false},
        {"closing edge crosses the circle", {pt(10, -5), pt(0, -20), pt(-10, -5)}, pt(0, -4), 1.5, true},
        {"two vertices: the segment, crossing", {pt(-5, 1), pt(5, 1)}, pt(0, 0), 2.0, true},
        {"two vertices: the segment, clear", {pt(-5, 1), pt(5, 1)}, pt(0, 0), 0.5, false},
        {"one vertex is not an edge", {pt(0, 0)}, pt(0, 0.5), 0.25, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(touchesPolygon(c.position, c.radius, c.polygon), c.taken) << c.name;
        // Repeating the first vertex at the end adds a zero-length edge that changes nothing.
        if (c.polygon.empty()) continue;
        // A one-vertex polygon becomes two equal points here, leaving only zero-length edges.
        std::vector<Point> closed = c.polygon;
        closed.push_back(c.polygon.front());
        EXPECT_EQ(touchesPolygon(c.position, c.radius, closed), c.taken) << c.name << " (closed)";
    }
}

}  // namespace

}  // namespace egomap
