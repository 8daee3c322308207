// What the Lanelet2 importer writes around junctions, on small maps of its own: links that
// follow the lane groups (a lane added, a fork), read back through the run's own link match.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "egomap/geometry/planar.h"
#include "egomap/query/queries.h"
#include "import/lanelet2/osm_fixtures.h"
#include "map_writer.h"

namespace egomap::test {
namespace {

using egomap::import::ImportedMap;

// An eastbound road, lanes 3.5 m wide: two lanes from x = 0 to 100 (cut at 50), a third lane
// added on the left from 100 to 150, where the right lane forks: straight on to 200 (lanelet
// 8), and right into a quarter circle of radius 30 around (150, -30) (lanelet 9); the other
// two lanes go straight on to 200 (lanelets 10, 11). Edge lines: y = 0, 3.5, 7, 10.5.
std::string laneAddedAndFork() {
    OsmMap osm;
    const double xs[5] = {0, 50, 100, 150, 200};
    // Nodes n<line><cut>: line k at y = 3.5 k, cut i at xs[i].
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 5; ++i) osm.node(std::to_string(100 + k * 10 + i), xs[i], 3.5 * k);
    const auto node = [](int k, int i) { return std::to_string(100 + k * 10 + i); };
    const auto edge = [&](const std::string& id, int k, int i) { osm.way(id, {node(k, i), node(k, i + 1)}); };
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 4; ++i)
            if (k < 3 || i >= 2) edge(std::to_string(1000 + k * 10 + i), k, i);
    const auto way = [](int k, int i) { return std::to_string(1000 + k * 10 + i); };
    osm.lanelet("1", way(1, 0), way(0, 0)).lanelet("2", way(2, 0), way(1, 0));
    osm.lanelet("3", way(1, 1), way(0, 1)).lanelet("4", way(2, 1), way(1, 1));
    osm.lanelet("5", way(1, 2), way(0, 2)).lanelet("6", way(2, 2), way(1, 2)).lanelet("7", way(3, 2), way(2, 2));
    osm.lanelet("8", way(1, 3), way(0, 3)).lanelet("10", way(2, 3), way(1, 3)).lanelet("11", way(3, 3), way(2, 3));
    // The right turn: its left bound of radius 33.5 from (150, 3.5), its right one of radius 30
    // from (150, 0), both around (150, -30) down to x = 183.5 and 180.
    std::vector<std::string> left{node(1, 3)}, right{node(0, 3)};
    for (int s = 1; s <= 12; ++s) {
        const double a = kPi / 2 * s / 12;
        const std::string i = std::to_string(9000 + s), o = std::to_string(9100 + s);
        osm.node(i, 150 + 33.5 * std::sin(a), -30 + 33.5 * std::cos(a));
        osm.node(o, 150 + 30 * std::sin(a), -30 + 30 * std::cos(a));
        left.push_back(i);
        right.push_back(o);
    }
    osm.way("901", left).way("902", right).lanelet("9", "901", "902");
    return osm.text();
}

const RoadInfo& linkOfLane(const ImportedMap& map, const LaneInfo& lane) {
    for (const auto& link : map.links)
        if (link.record.link_id == lane.lane_ref_link) return link.record;
    throw std::runtime_error("lane " + std::to_string(lane.lane_id) + " names no link");
}

const LaneInfo& laneFrom(const ImportedMap& map, const std::string& source) {
    for (const auto& lane : map.lanes)
        if (lane.source_id == source) return lane.record;
    throw std::runtime_error("no lane from " + source);
}

// The run's own link match, on the written tables, for poses every metre on every lane's
// centre, heading along it: each finds its lane's link (the poses `skip` names aside).
template <typename Skip>
void expectLaneCentresFindTheirLink(const ImportedMap& map, Skip skip) {
    TempDir dir;
    egomap::import::writeMap(map, dir.file("map"));
    const std::string links = dir.file("map/hd_link.csv");
    for (const auto& lane : map.lanes) {
        const std::vector<Point>& c = lane.record.lane_coords;
        for (std::size_t i = 1; i < c.size(); ++i) {
            const double dx = c[i].x - c[i - 1].x, dy = c[i].y - c[i - 1].y;
            const int steps = std::max(1, static_cast<int>(std::hypot(dx, dy)));
            for (int s = 0; s < steps; ++s) {
                const double t = (s + 0.5) / steps;
                const Point pose(c[i - 1].x + t * dx, c[i - 1].y + t * dy, std::atan2(dy, dx));
                if (skip(pose)) continue;
                const std::vector<RoadInfo> matched = getLink(links, pose);
                ASSERT_EQ(matched.size(), 1u);
                EXPECT_EQ(matched[0].link_id, lane.record.lane_ref_link)
                    << lane.source_id << " at (" << pose.x << ", " << pose.y << ")";
            }
        }
    }
}

TEST(Lanelet2Links, FollowTheLaneGroupAndEveryLaneCentreFindsItsLanesLink) {
    const Imported imported = importOsm(laneAddedAndFork());
    const ImportedMap& map = imported.map;
    EXPECT_EQ(imported.faults, 0u) << imported.messages;
    ASSERT_EQ(map.lanes.size(), 11u);
    std::map<std::string, const LaneInfo*> lanes;
    for (const auto& lane : map.lanes) lanes[lane.source_id] = &lane.record;

    // Two lanes chained over the cut at 50; a new link where the third lane comes in; the fork
    // ends that one, and the lanes the turn leaves from and the turn stand apart.
    const std::vector<std::vector<std::string>> groups = {
        {"1", "2", "3", "4"}, {"5", "6", "7"}, {"8"}, {"9"}, {"10", "11"}};
    std::set<int> seen;
    for (const auto& group : groups) {
        const int link = lanes.at("relation/" + group.front())->lane_ref_link;
        EXPECT_TRUE(seen.insert(link).second) << "lanelet " << group.front() << " shares a link";
        for (const std::string& id : group)
            EXPECT_EQ(lanes.at("relation/" + id)->lane_ref_link, link) << "lanelet " << id;
    }
    EXPECT_EQ(map.links.size(), groups.size());
    const RoadInfo& first = linkOfLane(map, *lanes.at("relation/1"));
    EXPECT_EQ(first.link_lanenum, 2);
    EXPECT_EQ(first.link_coords.front().x, 0);
    // It stops short of the next link by how far that link's lanes lie beside its line there
    // (the added lane's centre, 3.5 m from the three lanes' middle).
    EXPECT_EQ(first.link_coords.back().x, 96.5);
    for (const Point& p : first.link_coords) EXPECT_EQ(p.y, 3.5);
    const RoadInfo& widened = linkOfLane(map, *lanes.at("relation/6"));
    EXPECT_EQ(widened.link_lanenum, 3);
    for (const Point& p : widened.link_coords) EXPECT_EQ(p.y, 5.25);

    // Where the group changes, one link's line cannot stop short of the next by what every lane
    // needs (lanes 3 and 4 go on 3.5 m and 0 m from the next line): the poses half a metre either
    // side of it may find the other link.
    expectLaneCentresFindTheirLink(
        map, [](const Point& pose) { return std::fabs(pose.x - 100) < 1 || std::fabs(pose.x - 150) < 1; });
}

// An eastbound road, lanes 3.5 m wide: two lanes from x = 0 to 50 (lanelets 1 left, 2 right),
// the right lane dropped for a single lane of 6 m (lanelet 3), then two lanes again to 100
// (lanelets 4 left, 5 right). Edge lines: y = 0, 3.5, 7.
std::string shortSingleLaneBetweenTwoLanes() {
    OsmMap osm;
    const double xs[4] = {0, 50, 56, 100};
    const auto node = [](int k, int i) { return std::to_string(100 + k * 10 + i); };
    const auto way = [](int k, int i) { return std::to_string(1000 + k * 10 + i); };
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 4; ++i) osm.node(node(k, i), xs[i], 3.5 * k);
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i)
            if (k > 0 || i != 1) osm.way(way(k, i), {node(k, i), node(k, i + 1)});
    osm.lanelet("1", way(2, 0), way(1, 0)).lanelet("2", way(1, 0), way(0, 0));
    osm.lanelet("3", way(2, 1), way(1, 1));
    osm.lanelet("4", way(2, 2), way(1, 2)).lanelet("5", way(1, 2), way(0, 2));
    return osm.text();
}

TEST(Lanelet2Links, AShortLinkBetweenLaneGroupsStopsShortOfBothNeighbours) {
    const Imported imported = importOsm(shortSingleLaneBetweenTwoLanes());
    const ImportedMap& map = imported.map;
    EXPECT_EQ(imported.faults, 0u) << imported.messages;
    ASSERT_EQ(map.lanes.size(), 5u);
    // The single lane's line (y = 5.25) starts 1.75 m past the two lanes' line (y = 3.5), and
    // ends as far before the next two lanes' line: poses on the lanes either side of a change
    // lie nearer their own link's line, though the short link gives up more than a fifth of
    // its length at each end.
    const RoadInfo& single = linkOfLane(map, laneFrom(map, "relation/3"));
    EXPECT_EQ(single.link_lanenum, 1);
    ASSERT_GE(single.link_coords.size(), 2u);
    EXPECT_DOUBLE_EQ(single.link_coords.front().x, 51.75);
    EXPECT_DOUBLE_EQ(single.link_coords.back().x, 54.25);
    expectLaneCentresFindTheirLink(map, [](const Point&) { return false; });
}

// An eastbound lane 3 m wide (y = 3 to 6) from x = 0 to 50 (lanelet 1), going on as the
// second of four lanes from 50 to 100 (lanelets 2 to 5 from the right, edge lines y = 0, 3, 6,
// 9, 12): the four lanes' line runs at y = 6, 4.5 m from the outer lanes' centres.
std::string oneLaneWideningToFour() {
    OsmMap osm;
    const auto node = [](int k, int i) { return std::to_string(100 + k * 10 + i); };
    const auto way = [](int k, int i) { return std::to_string(1000 + k * 10 + i); };
    for (int k = 0; k < 5; ++k)
        for (int i = 0; i < 3; ++i) osm.node(node(k, i), 50.0 * i, 3.0 * k);
    for (int k = 0; k < 5; ++k)
        for (int i = 0; i < 2; ++i)
            if (i == 1 || k == 1 || k == 2) osm.way(way(k, i), {node(k, i), node(k, i + 1)});
    osm.lanelet("1", way(2, 0), way(1, 0));
    for (int k = 0; k < 4; ++k) osm.lanelet(std::to_string(2 + k), way(k + 1, 1), way(k, 1));
    return osm.text();
}

TEST(Lanelet2Links, ALinkEndingAtAWiderOneGivesWayToItsOuterLanesToo) {
    const Imported imported = importOsm(oneLaneWideningToFour());
    const ImportedMap& map = imported.map;
    EXPECT_EQ(imported.faults, 0u) << imported.messages;
    ASSERT_EQ(map.lanes.size(), 5u);
    // The single lane's line stops short of where the outermost new lanes start by as much as
    // they lie beside their own link's line (4.5 m), not only by what the lane it goes on as
    // needs (1.5 m): a pose on an outer lane past the change finds its own link. The poses
    // within a metre of the change may still find the other one.
    const RoadInfo& single = linkOfLane(map, laneFrom(map, "relation/1"));
    EXPECT_NEAR(single.link_coords.back().x, 50 - std::sqrt(4.5 * 4.5 - 3 * 3), 1e-9);
    expectLaneCentresFindTheirLink(map, [](const Point& pose) { return std::fabs(pose.x - 50) < 1; });
}

TEST(Lanelet2Approaches, StopLineAndLightNameTheApproachWhicheverLaneletNamesTheRule) {
    const struct {
        bool namedPast;
        double stopX;
        const char* name;
    } cases[] = {{false, -10, "named by the approach, stop line at its end"},
                 {true, -10, "named past the stop line, stop line at the junction's start"},
                 {false, -12, "named by the approach, stop line within it"},
                 {true, -12, "named past the stop line, stop line before the junction"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OsmMap osm = crossingMap(c.namedPast, c.stopX);
        // The same light way also faces the northbound approach (lanelet 6000), by a rule the
        // northbound junction part names, its stop line across 6000 at y = -12.
        osm.line("952", {{0, -12}, {3.5, -12}}, {{"type", "stop_line"}});
        osm.relation("901", {{"way", "950", "refers"}, {"way", "952", "ref_line"}},
                     {{"type", "regulatory_element"}, {"subtype", "traffic_light"}});
        std::string text = osm.text();
        const std::string northJunction = "<relation id=\"6001\">";
        const std::size_t at = text.find(northJunction);
        ASSERT_NE(at, std::string::npos);
        text.insert(at + northJunction.size(), "<member type=\"relation\" ref=\"901\" role=\"regulatory_element\"/>");
        const Imported imported = importOsm(text);
        const ImportedMap& map = imported.map;
        EXPECT_EQ(imported.faults, 0u) << imported.messages;
        const LaneInfo& east = laneFrom(map, "relation/5000");
        const LaneInfo& north = laneFrom(map, "relation/6000");

        ASSERT_EQ(map.stoplines.size(), 2u);
        for (const auto& [line, lane] : {std::pair{0, &east}, std::pair{1, &north}}) {
            const StoplineInfo& stop = map.stoplines[static_cast<std::size_t>(line)].record;
            EXPECT_EQ(stop.stopline_ref_lane, std::vector<int>{lane->lane_id}) << "stop line " << line;
            EXPECT_EQ(stop.stopline_ref_link, lane->lane_ref_link) << "stop line " << line;
        }
        // One light record per approach, both where the light stands, both the one way.
        ASSERT_EQ(map.trafficlights.size(), 2u);
        for (const auto& [record, lane] : {std::pair{0, &east}, std::pair{1, &north}}) {
            const auto& light = map.trafficlights[static_cast<std::size_t>(record)];
            EXPECT_EQ(light.source_id, "way/950");
            EXPECT_EQ(light.record.trafficlight_ref_link, lane->lane_ref_link) << "light " << record;
            EXPECT_EQ(light.record.trafficlight_ref_lane, std::vector<int>{lane->lane_id}) << "light " << record;
            EXPECT_EQ(light.record.trafficlight_coords[0].x, -12);
            EXPECT_EQ(light.record.trafficlight_coords[0].y, -4.75);
        }
    }
}

TEST(Lanelet2Approaches, StopLinesDrawnLaneByLaneAcrossOneApproachAreOne) {
    // The two-lane start of the lane-added road, a stop line per lane at x = 45, each named by
    // its lane's rule; both rules refer to one light.
    std::string text = laneAddedAndFork();
    OsmMap extra;
    extra.line("951", {{45, 0}, {45, 3.5}}, {{"type", "stop_line"}});
    extra.line("952", {{45, 3.5}, {45, 7}}, {{"type", "stop_line"}});
    extra.line("950", {{48, -2}, {48, -1.5}}, {{"type", "traffic_light"}});
    for (const char* rule : {"901", "902"})
        extra.relation(rule, {{"way", "950", "refers"}, {"way", rule[2] == '1' ? "951" : "952", "ref_line"}},
                       {{"type", "regulatory_element"}, {"subtype", "traffic_light"}});
    text.insert(text.rfind("</osm>"), extra.body);
    for (const auto& [lanelet, rule] : {std::pair{"1", "901"}, std::pair{"2", "902"}}) {
        const std::string head = std::string("<relation id=\"") + lanelet + "\">";
        text.insert(text.find(head) + head.size(),
                    std::string("<member type=\"relation\" ref=\"") + rule + "\" role=\"regulatory_element\"/>");
    }
    const Imported imported = importOsm(text);
    const ImportedMap& map = imported.map;
    const LaneInfo& right = laneFrom(map, "relation/1");
    const LaneInfo& left = laneFrom(map, "relation/2");
    ASSERT_EQ(map.stoplines.size(), 1u) << imported.messages;
    EXPECT_EQ(map.stoplines[0].source_id, "way/951");
    const StoplineInfo& stop = map.stoplines[0].record;
    EXPECT_EQ(stop.stopline_ref_lane, (std::vector<int>{right.lane_id, left.lane_id}));
    EXPECT_EQ(stop.stopline_ref_link, right.lane_ref_link);
    ASSERT_EQ(stop.stopline_coords.size(), 3u);  // the point the two share once
    EXPECT_EQ(stop.stopline_coords.front().y, 0);
    EXPECT_EQ(stop.stopline_coords.back().y, 7);
    EXPECT_NE(imported.messages.find("stop line way/952 joined to way/951 (one approach)"), std::string::npos)
        << imported.messages;
    // The one approach link has one light record, for both lanes.
    ASSERT_EQ(map.trafficlights.size(), 1u);
    EXPECT_EQ(map.trafficlights[0].record.trafficlight_ref_lane, (std::vector<int>{right.lane_id, left.lane_id}));
}

// A short left turn whose bounds meet the neighbours' at one end only: its left bound a single
// chord of the inner arc (radius 3, from (0, -3) to (3, 0)), its right bound drawn on along the
// straight road before it, from (-20, -6), then round the outer arc (radius 6) to (6, 0). The
// right bound's midpoint lies on the straight part, left of the chord's line: a bound's side
// taken from that point alone would turn the left bound round.
std::string shortTurn(bool invertLeft, bool invertRight) {
    std::vector<std::pair<double, double>> left = {{0, -3}, {3, 0}};
    std::vector<std::pair<double, double>> right = {{-20, -6}};
    for (int k = 0; k <= 4; ++k) {
        const double a = -kPi / 2 + kPi / 2 * k / 4;
        right.emplace_back(6 * std::cos(a), 6 * std::sin(a));
    }
    if (invertLeft) std::reverse(left.begin(), left.end());
    if (invertRight) std::reverse(right.begin(), right.end());
    OsmMap osm;
    osm.line("1", left).line("2", right).lanelet("10", "1", "2");
    return osm.text();
}

TEST(Lanelet2Bounds, AShortTurnIsImportedAsDrawnHoweverItsWaysRunAndItsWidthIsReported) {
    for (bool invertLeft : {false, true})
        for (bool invertRight : {false, true}) {
            SCOPED_TRACE(std::string(invertLeft ? "left way inverted" : "left way as drawn") + ", " +
                         (invertRight ? "right way inverted" : "right way as drawn"));
            const Imported imported = importOsm(shortTurn(invertLeft, invertRight));
            ASSERT_EQ(imported.map.lanes.size(), 1u);
            const std::vector<Point>& centre = imported.map.lanes[0].record.lane_coords;
            // From between the bounds' starts to between their ends.
            EXPECT_NEAR(centre.front().x, -10, 1e-9);
            EXPECT_NEAR(centre.front().y, -4.5, 1e-9);
            EXPECT_NEAR(centre.back().x, 4.5, 1e-9);
            EXPECT_NEAR(centre.back().y, 0, 1e-9);
            EXPECT_NE(imported.messages.find("lanelet 10: its width swings to"), std::string::npos)
                << imported.messages;
            const bool turned = invertLeft || invertRight;
            EXPECT_EQ(
                imported.messages.find("bound ways turned round into their lanelet's direction: 1 lanelets (10)") !=
                    std::string::npos,
                turned)
                << imported.messages;
        }
}

// Ways whose nodes are shared wherever they meet: one node per position.
struct SharedNodes {
    OsmMap& osm;
    std::map<std::pair<long long, long long>, std::string> ids;
    int next = 1;

    std::string at(double x, double y) {
        const auto key = std::make_pair(std::llround(x * 1000), std::llround(y * 1000));
        auto [it, fresh] = ids.emplace(key, "");
        if (fresh) {
            it->second = std::to_string(next++);
            osm.node(it->second, x, y);
        }
        return it->second;
    }
    void way(const std::string& id, const std::vector<std::pair<double, double>>& points) {
        std::vector<std::string> nodes;
        for (const auto& [x, y] : points) nodes.push_back(at(x, y));
        osm.way(id, nodes);
    }
};

std::vector<std::pair<double, double>> quarter(double cx, double cy, double r, double from, double to) {
    std::vector<std::pair<double, double>> points;
    for (int k = 0; k <= 8; ++k) {
        const double a = from + (to - from) * k / 8;
        points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return points;
}

// A two-way road along x (eastbound lane y -3.5..0, westbound 0..3.5) and two T-junctions: at
// x = 0 and at x = 50 a side road comes up from the south (x 0..3.5 from there) and turns
// right onto the eastbound lane (merging into it) and left onto the westbound one (crossing
// the eastbound lane). The westbound lane is cut at each junction's ends (x = -10, 10, 40, 60);
// the eastbound lane is one lanelet from -10 to 60, through both junctions and the 30 m
// between them.
std::string twoTJunctions() {
    OsmMap osm;
    SharedNodes nodes{osm, {}, 1};
    const double cuts[6] = {-50, -10, 10, 40, 60, 100};
    int way = 1000, lanelet = 100;
    const auto lane = [&](const std::vector<std::pair<double, double>>& left,
                          const std::vector<std::pair<double, double>>& right) {
        nodes.way(std::to_string(way), left);
        nodes.way(std::to_string(way + 1), right);
        osm.lanelet(std::to_string(lanelet++), std::to_string(way), std::to_string(way + 1));
        way += 2;
    };
    lane({{-50, 0}, {-10, 0}}, {{-50, -3.5}, {-10, -3.5}});
    lane({{-10, 0}, {10, 0}, {40, 0}, {60, 0}}, {{-10, -3.5}, {10, -3.5}, {40, -3.5}, {60, -3.5}});
    lane({{60, 0}, {100, 0}}, {{60, -3.5}, {100, -3.5}});
    for (int i = 0; i < 5; ++i)
        lane({{cuts[5 - i], 0}, {cuts[4 - i], 0}}, {{cuts[5 - i], 3.5}, {cuts[4 - i], 3.5}});  // westbound
    for (double x0 : {0.0, 50.0}) {
        lane({{x0, -50}, {x0, -10}}, {{x0 + 3.5, -50}, {x0 + 3.5, -10}});  // the side road's approach
        lane(quarter(x0 + 10, -10, 10, kPi, kPi / 2), quarter(x0 + 10, -10, 6.5, kPi, kPi / 2));  // right
        lane(quarter(x0 - 10, -10, 10, 0, kPi / 2), quarter(x0 - 10, -10, 13.5, 0, kPi / 2));     // left
    }
    return osm.text();
}

TEST(Lanelet2Intersections, AForkIsNoneAndTwoTJunctionsAreTwo) {
    EXPECT_TRUE(importOsm(laneAddedAndFork()).map.inters.empty());

    const Imported imported = importOsm(twoTJunctions());
    EXPECT_EQ(imported.faults, 0u) << imported.messages;
    ASSERT_EQ(imported.map.inters.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        const std::vector<Point>& area = imported.map.inters[k].record.inter_coords;
        double low = HUGE_VAL, high = -HUGE_VAL;
        for (const Point& p : area) {
            low = std::min(low, p.x);
            high = std::max(high, p.x);
        }
        // Around its own junction (x -10 to 10, 40 to 60), short of the middle of the road
        // between them, though the eastbound lanelet runs through both.
        const double x0 = k == 0 ? 0 : 50;
        EXPECT_LE(low, x0 - 10) << "area " << k;
        EXPECT_GE(high, x0 + 10) << "area " << k;
        EXPECT_LT(k == 0 ? high : 50 - low, 25) << "area " << k;
    }
}

// A side road from the south (x 0..3.5) that only turns right, merging into an eastbound road
// (y -3.5..0, cut at x = -10): no centre lines cross, but the turn runs into the road's lane
// coming from another road, which makes a junction.
TEST(Lanelet2Intersections, ASideRoadMergingInIsOne) {
    OsmMap osm;
    SharedNodes nodes{osm, {}, 1};
    int way = 1000, lanelet = 100;
    const auto lane = [&](const std::vector<std::pair<double, double>>& left,
                          const std::vector<std::pair<double, double>>& right) {
        nodes.way(std::to_string(way), left);
        nodes.way(std::to_string(way + 1), right);
        osm.lanelet(std::to_string(lanelet++), std::to_string(way), std::to_string(way + 1));
        way += 2;
    };
    lane({{-50, 0}, {-10, 0}}, {{-50, -3.5}, {-10, -3.5}});
    lane({{-10, 0}, {50, 0}}, {{-10, -3.5}, {50, -3.5}});
    lane({{0, -50}, {0, -10}}, {{3.5, -50}, {3.5, -10}});
    lane(quarter(10, -10, 10, kPi, kPi / 2), quarter(10, -10, 6.5, kPi, kPi / 2));

    const Imported imported = importOsm(osm.text());
    EXPECT_EQ(imported.faults, 0u) << imported.messages;
    ASSERT_EQ(imported.map.inters.size(), 1u);
    const InterInfo& inter = imported.map.inters[0].record;
    EXPECT_EQ(inter.inter_ref_link.size(), 2u);                                      // both roads lead into it
    EXPECT_TRUE(egomap::isPointInPolygon(Point(10, -1.75, 0), inter.inter_coords));  // where the turn ends
}

}  // namespace
}  // namespace egomap::test
