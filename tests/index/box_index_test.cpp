// The candidate index: every record the exact rule takes must be a candidate, in file order,
// whatever the coordinates; the cases the rounding margins and the always-candidate list exist for.
#include "egomap/index/box_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "egomap/geometry/polyline.h"
#include "query/touch_test.h"

namespace egomap {

namespace {

using Points = std::vector<Point>;

Point pt(double x, double y) { return Point(x, y, 0.0); }

std::vector<std::size_t> candidates(const std::vector<Points>& lists, bool closed, const Point& p, double reach) {
    std::vector<const Points*> refs;
    for (const Points& l : lists) refs.push_back(&l);
    const BoxIndex index(refs, closed);
    std::vector<std::size_t> out{99};  // replaced, not appended to
    index.candidates(p, reach, out);
    return out;
}

bool contains(const std::vector<std::size_t>& c, std::size_t i) { return std::find(c.begin(), c.end(), i) != c.end(); }

const double kMax = std::numeric_limits<double>::max();

// Shapes around the position p = (x0, y0), each within reach of it by the exact rule.
std::vector<Points> shapesNear(double x0, double y0, double r) {
    return {
        {pt(x0 + r, y0)},                                          // a vertex exactly at the reach
        {pt(x0 - 1e300, y0 - 1e300), pt(x0 + 1e300, y0 + 1e300)},  // huge, through the position
        {pt(-kMax, y0 + r / 2), pt(kMax, y0 + r / 2)},             // the largest doubles
        {pt(x0 - 3e5, y0 + r), pt(x0 + 3e5, y0 + r)},              // a very long segment at the reach
        {pt(x0 - 5e3, y0 - 5e3), pt(x0 + 5e3, y0 - 5e3), pt(x0 + 5e3, y0 + 5e3), pt(x0 - 5e3, y0 + 5e3)},  // around
        {pt(x0, y0 - r), pt(x0, y0 - r), pt(x0 + 1, y0 - r)},  // a zero-length segment
    };
}

TEST(BoxIndex, EverythingTheRulesTakeIsACandidateInFileOrder) {
    const Point origins[] = {pt(0, 0), pt(350000.25, 3450000.5), pt(123456789.125, -98765432.5), pt(9.9e8, 9.9e8)};
    for (const Point& o : origins) {
        for (double r : {1.0, 5.0, 10.0, 90.0}) {
            std::vector<Points> lists = shapesNear(o.x, o.y, r);
            lists.insert(lists.begin(), Points{});                                    // no points: never taken
            lists.push_back({pt(o.x + 4 * r + 50, o.y), pt(o.x + 5 * r + 60, o.y)});  // far away
            for (bool closed : {true, false}) {
                const auto c = candidates(lists, closed, o, r);
                EXPECT_TRUE(std::is_sorted(c.begin(), c.end()));
                EXPECT_EQ(std::adjacent_find(c.begin(), c.end()), c.end());
                for (std::size_t i = 0; i < lists.size(); ++i) {
                    const bool taken =
                        closed ? touchesPolygon(o, r, lists[i]) : computeBazierDistanceToCurve(o, lists[i]) <= r;
                    if (taken) {
                        EXPECT_TRUE(contains(c, i)) << "shape " << i << " at " << o.x << " r " << r;
                    }
                }
                EXPECT_FALSE(contains(c, 0));
                EXPECT_FALSE(contains(c, lists.size() - 1)) << "far shapes are left out";
            }
        }
    }
}

TEST(BoxIndex, PositionsAndReachesThatAreNotPlainGiveTheWholeTable) {
    const std::vector<Points> lists = {{pt(0, 0)}, {}, {pt(1e6, 1e6), pt(1e6, 2e6)}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::size_t> all{0, 1, 2};
    struct Case {
        Point p;
        double reach;
    };
    for (const Case& c : {Case{pt(nan, 0), 1.0}, Case{pt(0, -inf), 1.0}, Case{pt(2e9, 0), 1.0}, Case{pt(0, 0), nan},
                          Case{pt(0, 0), 0.0}, Case{pt(0, 0), -1.0}, Case{pt(0, 0), inf}}) {
        EXPECT_EQ(candidates(lists, true, c.p, c.reach), all) << c.p.x << " " << c.p.y << " " << c.reach;
    }
}

}  // namespace

}  // namespace egomap
