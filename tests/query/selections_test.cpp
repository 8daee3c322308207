// The selection rules over in-memory records, as both candidate sources feed them.
#include "egomap/query/selections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "query/placeholders.h"
#include "query/sign_selection.h"

namespace egomap {

namespace {

Point pt(double x, double y) { return Point(x, y, 0.0); }

// The pointer to member picks the id field, so one helper serves every record type. The order of
// the records is kept, so comparing the result checks order and repeats as well as membership.
template <typename Record>
std::vector<int> ids(const std::vector<Record>& records, int Record::*id) {
    std::vector<int> out;
    for (const Record& r : records) out.push_back(r.*id);
    return out;
}

// The link reference is set to id + 1, which gives the test a second field to recognise in the
// returned copy.
InterInfo inter(int id, std::vector<Point> coords) {
    InterInfo r;
    r.inter_id = id;
    r.inter_ref_link = {id + 1};
    r.inter_coords = std::move(coords);
    return r;
}

TEST(AreaSelections, TouchedRecordsInFileOrderElseThePlaceholder) {
    const Point p = pt(0, 0);
    const InterInfo near = inter(1, {pt(0.5, 0)});
    const InterInfo far = inter(2, {pt(5, 0)});
    // A square around the position whose corners and edges are all at least 9 m away. With a
    // radius of 1.0 it can be taken only because the position lies inside it.
    const InterInfo around = inter(3, {pt(-9, -9), pt(9, -9), pt(9, 9), pt(-9, 9)});
    // A record listed twice comes back twice; copies carry every field.
    const auto taken = selectIntersections({&around, &far, &near, &around}, p, 1.0);
    // The far record is gone and the rest keep the order of the list, with the nearer record 1
    // between the two copies of 3. So nothing is sorted by distance.
    EXPECT_EQ(ids(taken, &InterInfo::inter_id), (std::vector<int>{3, 1, 3}));
    EXPECT_EQ(taken[1].inter_ref_link, std::vector<int>{2});

    // Candidates that are all out of reach and an empty candidate list end alike, in a single
    // placeholder record rather than an empty result.
    EXPECT_EQ(ids(selectIntersections({&far}, p, 1.0), &InterInfo::inter_id), std::vector<int>{10000});
    EXPECT_EQ(ids(selectIntersections({}, p, 1.0), &InterInfo::inter_id), std::vector<int>{10000});

    CrosswalkInfo cross;
    cross.cross_id = 5;
    cross.cross_coords = {pt(1, 0)};
    // The point is exactly 1 m away and a radius of 1.0 still takes it; the radius of 0.5 in the
    // next check doesn't.
    EXPECT_EQ(ids(selectCrosswalks({&cross}, p, 1.0), &CrosswalkInfo::cross_id), std::vector<int>{5});
    EXPECT_EQ(ids(selectCrosswalks({&cross}, p, 0.5), &CrosswalkInfo::cross_id), std::vector<int>{20000});

    ArrowInfo arrow;
    arrow.arrow_id = 6;
    arrow.arrow_coords = {pt(0, 1)};
    EXPECT_EQ(ids(selectArrows({&arrow}, p, 1.0), &ArrowInfo::arrow_id), std::vector<int>{6});
    EXPECT_EQ(ids(selectArrows({&arrow}, p, 0.5), &ArrowInfo::arrow_id), std::vector<int>{70000});
}

TEST(StoplineSelection, TouchedLinesInFileOrderNotByDistance) {
    auto line = [](int id, Point a, Point b) {
        StoplineInfo s;
        s.stopline_id = id;
        s.stopline_coords = {a, b};
        return s;
    };
    const Point p = pt(0, 0);
    const StoplineInfo endAtRadius = line(1, pt(3, 4), pt(10, 10));  // vertex step, exactly 5.0
    // Both ends are more than 10 m away, but the line between them passes 3 m from the position,
    // so testing the ends alone would miss it.
    const StoplineInfo passingBy = line(2, pt(-10, 3), pt(10, 3));   // edge step
    const StoplineInfo nearer = line(3, pt(0.5, -1), pt(0.5, 1));    // nearest, listed last
    // Its nearer end is a fraction of a millimetre beyond 5 m, which shows that the limit has no
    // tolerance. In the list below it stands between accepted lines and has to drop out without
    // disturbing their order.
    const StoplineInfo beyond = line(4, pt(3, 4.001), pt(10, 10));
    EXPECT_EQ(ids(selectStoplines({&endAtRadius, &passingBy, &beyond, &nearer}, p, 5.0), &StoplineInfo::stopline_id),
              (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ids(selectStoplines({&beyond}, p, 5.0), &StoplineInfo::stopline_id), std::vector<int>{80000});
}

TrafficlightInfo light(int id, std::vector<Point> coords) {
    TrafficlightInfo t;
    t.trafficlight_id = id;
    t.trafficlight_head = {id};
    t.trafficlight_coords = std::move(coords);
    return t;
}

TEST(TrafficlightSelection, TouchedLightsNearestFirst) {
    const Point p(0, 0, 2.5);  // the heading plays no part
    const TrafficlightInfo at40 = light(40, {pt(0, 40), pt(0, 41)});
    const TrafficlightInfo at5 = light(5, {pt(-3, 4)});
    // The first vertex is about 35 m away and the second 20 m. The light sorts as 20, so the
    // nearest vertex counts and not the first.
    const TrafficlightInfo at20 = light(20, {pt(25, 25), pt(20, 0)});
    const TrafficlightInfo atRadius = light(90, {pt(0, -90)});
    // One step of a double beyond 90, while the light before it is at exactly 90 and is taken.
    const TrafficlightInfo beyond = light(91, {pt(0, -90.00000000000001)});
    // Taken through its edge step: its key, 100 m to the nearer vertex, exceeds the radius.
    const TrafficlightInfo across = light(100, {pt(-100, 50), pt(100, 50)});
    // The edge of the light with id 100 passes 50 m from the position. Ordered by that distance it
    // would stand before the light at 90, but it comes last, so being taken and being ordered use
    // different measures.
    EXPECT_EQ(ids(selectTrafficlights({&across, &at40, &beyond, &at5, &atRadius, &at20}, p, 90.0),
                  &TrafficlightInfo::trafficlight_id),
              (std::vector<int>{5, 20, 40, 90, 100}));
    EXPECT_EQ(ids(selectTrafficlights({&beyond}, p, 90.0), &TrafficlightInfo::trafficlight_id),
              std::vector<int>{30000});
    // The same touched lights in the same order always come out alike, ties included.
    const TrafficlightInfo tieA = light(1, {pt(3, 4)});
    // Both tied lights and the one with id 5 are exactly 5 m away. The test doesn't fix an order
    // for them; it only asks that two equal calls agree.
    const TrafficlightInfo tieB = light(2, {pt(4, 3)});
    const auto first = selectTrafficlights({&tieA, &tieB, &at5}, p, 90.0);
    EXPECT_EQ(ids(first, &TrafficlightInfo::trafficlight_id),
              ids(selectTrafficlights({&tieA, &tieB, &at5}, p, 90.0), &TrafficlightInfo::trafficlight_id));
    // Lights at equal distances are all kept, unlike signs, where one of them remains.
    EXPECT_EQ(first.size(), 3u);
}

RoadInfo link(int id, std::vector<Point> coords) {
    RoadInfo r;
    r.link_id = id;
    r.link_coords = std::move(coords);
    return r;
}

LaneInfo lane(int id, std::vector<Point> coords) {
    LaneInfo r;
    r.lane_id = id;
    r.lane_coords = std::move(coords);
    return r;
}

// The same polylines as links and as lanes: winners by cost 100·|Δ| + d and 10·|Δ| + d.
TEST(LinkAndLaneSelection, LeastCostWithinTenMetres) {
    // Each case gives the same lines to both selections, and the two expected ids may differ
    // because the heading difference weighs ten times more for links.
    struct Case {
        std::string name;
        std::vector<std::vector<Point>> lines;
        Point position;
        int link;  // 1-based index of the winner, or the placeholder id
        int lane;
    };
    // In "nearer opposite", the line at 1 m differs by π, which costs 100π + 1 ≈ 315 as a link and
    // 10π + 1 ≈ 32 as a lane, against 5 for the aligned one. In "heading wrap", an unwrapped 3π/2
    // would cost the first link about 476 and lose to 314. In "weights differ", the slanted line
    // costs about 10 + 2 as a link but 1 + 2 as a lane, so only the lane choice prefers it to 5.
    // With a heading that is not a number every cost is one too, and no comparison finds it
    // smaller.
    const std::vector<Case> cases = {
        {"all farther than 10 m", {{pt(-10, 11), pt(10, 11)}}, Point(0, 0, 0), 40000, 50000},
        {"exactly 10.0 m is a candidate", {{pt(-10, 10), pt(10, 10)}}, Point(0, 0, 0), 1, 1},
        {"one vertex never is", {{pt(0, 0)}, {}}, Point(0, 0, 0), 40000, 50000},
        {"equal costs: the earlier", {{pt(-10, 2), pt(10, 2)}, {pt(-10, -2), pt(10, -2)}}, Point(0, 0, 0), 1, 1},
        {"nearer opposite loses to farther aligned",
         {{pt(10, 1), pt(-10, 1)}, {pt(-10, 5), pt(10, 5)}},
         Point(0, 0, 0),
         2,
         2},
        // 3π/2 against 0 wraps to −π/2: 50π + 5 (5π + 5) beats the opposite line's 100π (10π).
        {"heading wrap", {{pt(5, 10), pt(5, -10)}, {pt(10, 0.0), pt(-10, 0.0)}}, Point(0, 0, 0), 1, 1},
        // Off by 0.1 rad at 2 m against aligned at 5 m: the link weight prefers the aligned one.
        {"weights differ", {{pt(-10, 1), pt(10, 3)}, {pt(-10, 5), pt(10, 5)}}, Point(0, 0, 0), 2, 1},
        {"a heading that is not a number never wins",
         {{pt(-10, 1), pt(10, 1)}},
         Point(0, 0, std::nan("")),
         40000,
         50000},
    };
    for (const auto& c : cases) {
        std::vector<RoadInfo> links;
        std::vector<LaneInfo> lanes;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            // Ids start at 1, so the expected winner in a case is the place of its line in the
            // list.
            links.push_back(link(static_cast<int>(i + 1), c.lines[i]));
            lanes.push_back(lane(static_cast<int>(i + 1), c.lines[i]));
        }
        EXPECT_EQ(ids(selectLink(allRecords(links), c.position), &RoadInfo::link_id), std::vector<int>{c.link})
            << c.name;
        EXPECT_EQ(ids(selectLane(allRecords(lanes), c.position), &LaneInfo::lane_id), std::vector<int>{c.lane})
            << c.name;
    }
}

SignalInfo sign(int id, std::vector<Point> coords) {
    SignalInfo s;
    s.sign_id = id;
    s.sign_coords = std::move(coords);
    return s;
}

// Builds a new index for each call, so no case can see the signs of another. The ids are copied
// out before the index goes away.
std::vector<int> signIds(const std::vector<SignalInfo>& signs, const Point& ego, double radius) {
    const SignIndex index(signs);
    return ids(selectSigns(index, ego, radius), &SignalInfo::sign_id);
}

TEST(SignSelection, WithinTheRadiusAheadNearestFirst) {
    struct Case {
        std::string name;
        std::vector<SignalInfo> signs;
        Point ego;
        double radius;
        std::vector<int> found;
    };
    const Point east(0, 0, 0);
    // There are two ways to find nothing. No sign within the radius gives the placeholder, while
    // signs within it that are all behind or abeam give an empty list. The two points at 0 and 4
    // have their mean at 2, which is 3 m from the ego at -1: a radius of 3.0 takes the sign and
    // 2.9 doesn't, although one of its points is only 1 m away. A sign at the ego has distance 0,
    // so its direction ratio is 0/0.
    const std::vector<Case> cases = {
        {"none within the radius: the placeholder", {sign(1, {pt(6, 0)})}, east, 5.0, {60000}},
        {"signs without points are never candidates", {sign(1, {})}, east, 5.0, {60000}},
        {"within but all behind: empty", {sign(1, {pt(-3, 0)}), sign(2, {pt(-1, 2)})}, east, 5.0, {}},
        {"ahead, behind, abeam", {sign(1, {pt(3, 0)}), sign(2, {pt(-3, 0)}), sign(3, {pt(0, 3)})}, east, 5.0, {1}},
        {"heading π/2: +y is ahead",
         {sign(1, {pt(3, 0)}), sign(2, {pt(0, 3)})},
         Point(0, 0, 1.5707963267948966),
         5.0,
         {2}},
        {"exactly at the radius", {sign(1, {pt(5, 0)})}, east, 5.0, {1}},
        {"nearest first whatever the file order", {sign(4, {pt(4, 0)}), sign(2, {pt(2, 0)})}, east, 5.0, {2, 4}},
        {"placed at the mean of its points", {sign(1, {pt(0, 0), pt(4, 0)})}, Point(-1, 0, 0), 3.0, {1}},
        {"the mean, not a point, must be within", {sign(1, {pt(0, 0), pt(4, 0)})}, Point(-1, 0, 0), 2.9, {60000}},
        {"at the ego itself: not a number, dropped", {sign(1, {pt(0, 0)})}, east, 5.0, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(signIds(c.signs, c.ego, c.radius), c.found) << c.name;
}

TEST(SignSelection, EqualDistancesKeepTheOneReportedLast) {
    // All three lie √10 m away and ahead (the third 71.6° off the heading).
    const std::vector<SignalInfo> signs = {sign(1, {pt(3, 1)}), sign(2, {pt(3, -1)}), sign(3, {pt(1, 3)})};
    const Point ego(0, 0, 0);
    const SignIndex index(signs);
    std::vector<const SignalInfo*> reported;
    // The search gets 25.0, the square of the radius 5.0 given to selectSigns below.
    rangeSearchSignal(index.tree.get(), ego, 25.0, 0, reported);
    ASSERT_EQ(reported.size(), 3u);
    const auto found = selectSigns(index, ego, 5.0);
    // Three signs are in reach and ahead, but only one comes back, because signs at the same
    // distance replace one another.
    ASSERT_EQ(found.size(), 1u);
    // Compared with what the search reported last, not with a fixed id, since that order comes
    // from the tree and need not be the order of the list.
    EXPECT_EQ(found[0].sign_id, reported.back()->sign_id);
}

// Rounding puts the ratio of many a sign dead ahead just above 1; it still counts as ahead.
TEST(SignSelection, DeadAheadAtAnyHeadingAndDistance) {
    // An ego position away from the origin with uneven coordinates makes the subtraction of the
    // positions round, which is what can push the ratio above 1. An arc cosine of such a value is
    // not a number, and the sign would be lost.
    const double ex = 1000.3;
    const double ey = -2000.7;
    for (int degrees = 0; degrees < 360; degrees += 7) {
        const double h = degrees * 3.141592653589793 / 180;
        // All distances stay below the radius of 5.0, the largest by 0.1, so rounding in the
        // position can't put a sign out of reach.
        for (double d : {0.5, 1.0, 2.5, 3.0, 4.9}) {
            const std::vector<SignalInfo> signs = {sign(1, {pt(ex + d * std::cos(h), ey + d * std::sin(h))})};
            EXPECT_EQ(signIds(signs, Point(ex, ey, h), 5.0), std::vector<int>{1}) << degrees << " " << d;
        }
    }
}

// Centroids that are not finite numbers get no node (the build sorts by coordinate).
TEST(SignSelection, CentroidsThatAreNotNumbersAreLeftOut) {
    std::vector<SignalInfo> signs;
    // Three kinds of sign are mixed: a centroid that is not a number, one whose sum of two finite
    // 1e308 overflows to infinity, and a sound one 10 m or more away. The last kind gives the tree
    // real nodes, yet all of them lie outside the radius.
    for (int i = 0; i < 40; ++i) {
        signs.push_back(sign(100 + i, {pt(std::nan(""), i)}));
        signs.push_back(sign(200 + i, {pt(1e308, i), pt(1e308, i)}));
        signs.push_back(sign(300 + i, {pt(10 + i, i)}));
    }
    // The only sign within reach. If values that are not numbers entered the sort, which needs a
    // consistent order, it could end up where the search doesn't find it.
    signs.push_back(sign(1, {pt(2, 0)}));
    EXPECT_EQ(signIds(signs, Point(0, 0, 0), 5.0), std::vector<int>{1});
}

TEST(Placeholders, EveryFieldAsTheDriverExpectsIt) {
    // Each record type has its own block of ten thousand, and its fields count up from the id, so
    // any placeholder value shows which type and field it came from.
    const InterInfo i = intersectionPlaceholder();
    EXPECT_EQ(std::make_tuple(i.inter_id, i.inter_ref_link, i.inter_type, i.inter_in_shape),
              std::make_tuple(10000, std::vector<int>{10001}, 10002, 10003));
    const CrosswalkInfo c = crosswalkPlaceholder();
    EXPECT_EQ(c.cross_id, 20000);
    const TrafficlightInfo t = trafficlightPlaceholder();
    EXPECT_EQ(std::make_tuple(t.trafficlight_id, t.trafficlight_ref_link, t.trafficlight_ref_lane, t.trafficlight_type,
                              t.trafficlight_head),
              std::make_tuple(30000, 30001, std::vector<int>{30002}, 30003, std::vector<int>{30004}));
    const RoadInfo r = linkPlaceholder();
    // The speeds don't follow the counting: they are 180 and 0, for links and lanes alike.
    EXPECT_EQ(std::make_tuple(r.link_id, r.link_fc, r.link_type, r.link_speed_max, r.link_speed_min, r.link_direction,
                              r.link_lanenum),
              std::make_tuple(40000, 40001, 40002, 180, 0, 40003, 40004));
    const LaneInfo l = lanePlaceholder();
    EXPECT_EQ(std::make_tuple(l.lane_id, l.lane_length, l.lane_type, l.lane_width, l.lane_turn, l.lane_ref_link,
                              l.lane_speed_max, l.lane_speed_min),
              std::make_tuple(50000, 50001.0, 50002, 50003.0, 50004, 50005, 180, 0));
    const SignalInfo s = signPlaceholder();
    EXPECT_EQ(std::make_tuple(s.sign_id, s.sign_type, s.sign_type1, s.sign_ref_link),
              std::make_tuple(60000, 60001, 60002, 60003));
    const ArrowInfo a = arrowPlaceholder();
    EXPECT_EQ(std::make_tuple(a.arrow_id, a.arrow_ref_lane, a.arrow_direction),
              std::make_tuple(70000, 70001, std::vector<int>{70002}));
    const StoplineInfo sl = stoplinePlaceholder();
    EXPECT_EQ(std::make_tuple(sl.stopline_id, sl.stopline_ref_link, sl.stopline_ref_lane, sl.stopline_color,
                              sl.stopline_type),
              std::make_tuple(80000, 80001, std::vector<int>{80002}, 80003, 80004));
    // Pairs each point list with the number expected for both x and y. The pointers refer to the
    // records above, which stay alive until the test ends.
    const std::vector<std::pair<const std::vector<Point>*, double>> points = {
        {&i.inter_coords, 1}, {&c.cross_coords, 2}, {&t.trafficlight_coords, 3}, {&r.link_coords, 4},
        {&l.lane_coords, 5},  {&s.sign_coords, 6},  {&a.arrow_coords, 7},        {&sl.stopline_coords, 8},
    };
    for (const auto& [coords, k] : points) {
        // Must hold before the first point is read; k in the message tells which record type
        // failed.
        ASSERT_EQ(coords->size(), 1u) << k;
        EXPECT_EQ(std::make_tuple((*coords)[0].x, (*coords)[0].y, (*coords)[0].heading), std::make_tuple(k, k, 0.0))
            << k;
    }
}

}  // namespace

}  // namespace egomap
