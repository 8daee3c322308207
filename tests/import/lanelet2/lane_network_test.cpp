// The lane network's limits: a lanelet longer than any road, or one whose lines would need more
// vertices than are left of the import's budget, is left out with a message naming it; the
// lanelets before it keep their lanes.
#include "lanelet2/lane_network.h"

#include <gtest/gtest.h>

#include <sstream>

namespace egomap::test {
namespace {

using namespace egomap::import::lanelet2;

// A straight lanelet from (0, y) to (length, y), 3.5 m wide, bounds of two points.
Lanelet straightLanelet(std::uint64_t id, double y, double length) {
    Lanelet lanelet;
    lanelet.id = {id, false};
    lanelet.subtype = "road";
    lanelet.left.way = {id * 10, false};
    lanelet.left.nodes = {{id * 10 + 1, false}, {id * 10 + 2, false}};
    lanelet.left.points = {{0, y + 3.5}, {length, y + 3.5}};
    lanelet.right.way = {id * 10 + 5, false};
    lanelet.right.nodes = {{id * 10 + 6, false}, {id * 10 + 7, false}};
    lanelet.right.points = {{0, y}, {length, y}};
    return lanelet;
}

TEST(Lanelet2LaneNetwork, LeavesOutLaneletsBeyondTheLengthOrTheVertexBudget) {
    // Each 100 m lanelet may need 3 * (2 + 2 + 2 + 100 / 5) = 78 vertices: two fit in 160.
    const std::vector<Lanelet> lanelets = {straightLanelet(1, 0, 100), straightLanelet(2, 10, 2e6),
                                           straightLanelet(3, 20, 100), straightLanelet(4, 30, 100)};
    std::ostringstream messages;
    egomap::import::ImportReport report(messages);
    const LaneNetwork network = buildLaneNetwork(lanelets, {}, 160, report);
    ASSERT_EQ(network.lanes.size(), 2u);
    EXPECT_EQ(toString(network.lanes[0]->id), "1");
    EXPECT_EQ(toString(network.lanes[1]->id), "3");
    EXPECT_EQ(network.centres[1].points.size(), 21u);
    EXPECT_NE(messages.str().find("skipped lanelet 2: longer than 1000 km"), std::string::npos) << messages.str();
    EXPECT_NE(messages.str().find("skipped lanelet 4: its centre line needs more vertices than the import's budget"),
              std::string::npos)
        << messages.str();
    EXPECT_EQ(report.skippedCounts().at("lanelet"), 2u);
}

}  // namespace
}  // namespace egomap::test
