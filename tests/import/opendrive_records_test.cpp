// The records the OpenDRIVE importer makes of the bundled crossing example: links, lanes
// (types, speeds, turns), the intersection, the light, stop line, sign, crosswalk and arrow,
// and how they refer to each other.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "import/xodr_fixtures.h"
#include "opendrive/opendrive_import.h"
#include "support/test_support.h"

namespace egomap::test {
namespace {

using namespace egomap::import;
using egomap::LaneInfo;
using egomap::Point;

// Joined by the compiler, so EGOMAP_SOURCE_DIR has to be defined as a string literal.
const std::string kCrossing = EGOMAP_SOURCE_DIR "/examples/opendrive/crossing.xodr";

// Messages are collected but not checked here; the tests judge the records alone.
ImportedMap importCrossing(const ImportOptions& options = {}) {
    std::ostringstream messages;
    ImportReport report(messages);
    return importOpenDrive(kCrossing, options, report);
}

// Returns a reference into records, so the imported map has to be kept in a variable for as long
// as the result is used.
template <class Record>
const Record& bySource(const std::vector<Sourced<Record>>& records, const std::string& source) {
    for (const auto& r : records)
        if (r.source_id == source) return r.record;
    ADD_FAILURE() << "no record from " << source;
    // Gives the caller something to go on with after the failure is recorded. The list must hold
    // at least one record.
    return records.front().record;
}

TEST(OpenDriveRecords, LinksAndLanes) {
    const ImportedMap map = importCrossing();
    ASSERT_EQ(map.links.size(), 8u);  // two for each two-way road, one for each junction road
    ASSERT_EQ(map.lanes.size(), 8u);  // the sidewalks are not of the default lane types
    const RoadInfo& west = bySource(map.links, "1/+");
    EXPECT_EQ(west.link_fc, 3);
    EXPECT_EQ(west.link_type, 0);
    EXPECT_EQ(west.link_speed_max, 50);
    EXPECT_EQ(west.link_direction, 1);
    EXPECT_EQ(west.link_lanenum, 1);
    const RoadInfo& west_back = bySource(map.links, "1/-");
    EXPECT_EQ(west_back.link_direction, 2);
    EXPECT_EQ(west_back.link_lanenum, 1);
    EXPECT_EQ(bySource(map.links, "3/+").link_speed_max, 50);  // 13.89 m/s
    const RoadInfo& turn = bySource(map.links, "11/+");
    EXPECT_EQ(turn.link_type, 1);
    EXPECT_EQ(turn.link_direction, 1);

    const LaneInfo& inbound = bySource(map.lanes, "1/0/-1");
    EXPECT_EQ(inbound.lane_ref_link, west.link_id);
    EXPECT_EQ(bySource(map.lanes, "1/0/1").lane_ref_link, west_back.link_id);
    EXPECT_EQ(inbound.lane_speed_max, 48);  // its own 30 mph
    EXPECT_EQ(inbound.lane_type, 1);
    EXPECT_DOUBLE_EQ(inbound.lane_width, 3.5);
    EXPECT_DOUBLE_EQ(inbound.lane_length, 100);
    EXPECT_EQ(bySource(map.lanes, "1/0/1").lane_speed_max, 50);  // the road's
    EXPECT_EQ(bySource(map.lanes, "10/0/-1").lane_turn, 0);
    EXPECT_EQ(bySource(map.lanes, "11/0/-1").lane_turn, 1);  // left
}

TEST(OpenDriveRecords, FeaturesReferToTheirRoadsAndLanes) {
    const ImportedMap map = importCrossing();
    const int west = bySource(map.links, "1/+").link_id;
    const int inbound = bySource(map.lanes, "1/0/-1").lane_id;

    ASSERT_EQ(map.inters.size(), 1u);
    const InterInfo& inter = map.inters[0].record;
    EXPECT_EQ(inter.inter_ref_link, std::vector<int>{west});  // the side driven into it
    EXPECT_EQ(inter.inter_type, 1);
    EXPECT_GE(inter.inter_coords.size(), 4u);

    const TrafficlightInfo& light = bySource(map.trafficlights, "1/light1");
    EXPECT_EQ(light.trafficlight_ref_link, west);
    EXPECT_EQ(light.trafficlight_ref_lane, std::vector<int>{inbound});  // the lanes it faces
    EXPECT_EQ(light.trafficlight_type, 1);
    EXPECT_EQ(light.trafficlight_head, std::vector<int>{1});
    EXPECT_DOUBLE_EQ(light.trafficlight_coords[0].x, 95);
    EXPECT_DOUBLE_EQ(light.trafficlight_coords[0].y, -6);

    const StoplineInfo& stop = bySource(map.stoplines, "1/stop1");
    EXPECT_EQ(stop.stopline_ref_lane, std::vector<int>{inbound});
    ASSERT_EQ(stop.stopline_coords.size(), 2u);
    EXPECT_DOUBLE_EQ(stop.stopline_coords[0].y, -3.5);  // across the lane, border to border
    EXPECT_DOUBLE_EQ(stop.stopline_coords[1].y, 0);

    const SignalInfo& sign = bySource(map.signs, "1/sign1");
    EXPECT_EQ(sign.sign_type, 306);
    EXPECT_EQ(sign.sign_type1, 10);

    EXPECT_EQ(bySource(map.crosswalks, "2/zebra1").cross_coords.size(), 4u);
    const ArrowInfo& arrow = bySource(map.arrows, "1/arrow1");
    EXPECT_EQ(arrow.arrow_ref_lane, inbound);
    EXPECT_EQ(arrow.arrow_direction, (std::vector<int>{0, 1}));
}

// A stop-line road mark with a size is its own middle line, turned by the road's heading and
// its own: along the longer of its length (the mark's heading) and its width (across it).
// 3.5 m wide and 0.3 m long runs across the mark's heading; 0.8 m long and no width, along it.
TEST(OpenDriveRecords, StopLineRoadMarkTurnsWithTheRoadAndItsOwnHeading) {
    struct Case {
        double roadHdg, markHdg, length, width;
    };
    for (const Case& c : {Case{0.0, 0.0, 0.3, 3.5}, Case{0.0, 0.2, 0.3, 3.5}, Case{0.5, -0.3, 0.3, 3.5},
                          Case{0.5, M_PI / 2 - 0.2, 0.8, 0}}) {
        SCOPED_TRACE(std::to_string(c.roadHdg) + " " + std::to_string(c.markHdg) + " " + std::to_string(c.length));
        TempDir dir;
        const std::string mark =
            "<objects><object id=\"m\" type=\"roadMark\" name=\"stop\" s=\"50\" t=\"-1.75\" "
            "zOffset=\"0\" hdg=\"" +
            std::to_string(c.markHdg) + "\" length=\"" + std::to_string(c.length) + "\" width=\"" +
            std::to_string(c.width) + "\"/></objects>";
        const std::string input =
            dir.write("road.xodr", xodrDocument(xodrRoad("1", 100, xodrLine(0, 0, 0, c.roadHdg, 100),
                                                         xodrSection(xodrLane(1, 3.5), xodrLane(-1, 3.5)), mark)));
        std::ostringstream messages;
        ImportReport report(messages);
        const ImportedMap map = importOpenDrive(input, {}, report);
        const StoplineInfo& stop = bySource(map.stoplines, "1/m");
        ASSERT_EQ(stop.stopline_coords.size(), 2u);
        // The mark's centre, 50 m along the road and 1.75 m to its right.
        const double cx = 50 * std::cos(c.roadHdg) + 1.75 * std::sin(c.roadHdg);
        const double cy = 50 * std::sin(c.roadHdg) - 1.75 * std::cos(c.roadHdg);
        const bool across = c.width > c.length;
        const double direction = c.roadHdg + c.markHdg + (across ? M_PI / 2 : 0);
        const double half = (across ? c.width : c.length) / 2;
        for (int end : {0, 1}) {
            const double side = end == 0 ? -half : half;
            EXPECT_NEAR(stop.stopline_coords[static_cast<std::size_t>(end)].x, cx + side * std::cos(direction), 1e-6);
            EXPECT_NEAR(stop.stopline_coords[static_cast<std::size_t>(end)].y, cy + side * std::sin(direction), 1e-6);
        }
    }
}

// A crosswalk is its outline when that has three corners or more, else the rectangle of its
// length and width (said so when it gave an outline), else nothing.
TEST(OpenDriveRecords, CrosswalkIsItsOutlineOrItsRectangle) {
    const std::string triangle =
        "<outline><cornerLocal u=\"0\" v=\"0\"/><cornerLocal u=\"2\" v=\"0\"/><cornerLocal u=\"0\" v=\"3\"/>"
        "</outline>";
    const std::string two = "<outline><cornerLocal u=\"0\" v=\"0\"/><cornerLocal u=\"2\" v=\"0\"/></outline>";
    struct Case {
        std::string name, attributes, outline;
        std::size_t corners;  // 0: no crosswalk
        std::string message;  // what the import says of it; empty: nothing
    };
    for (const Case& c :
         {Case{"Triangle", "", triangle, 3, ""}, Case{"TriangleAndSize", " length=\"4\" width=\"6\"", triangle, 3, ""},
          Case{"TwoCornersAndSize", " length=\"4\" width=\"6\"", two, 4,
               "object 1/c: its outline has fewer than three corners; its length and width are used"},
          Case{"TwoCornersOnly", "", two, 0,
               "skipped object 1/c: a crosswalk with neither an outline nor a length and width"}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string object = "<objects><object id=\"c\" type=\"crosswalk\" s=\"50\" t=\"0\"" + c.attributes +
                                   ">" + c.outline + "</object></objects>";
        std::ostringstream messages;
        ImportReport report(messages);
        const ImportedMap map =
            importOpenDrive(dir.write("c.xodr", xodrDocument(xodrStraightRoad("1", object))), {}, report);
        if (c.corners == 0) {
            EXPECT_TRUE(map.crosswalks.empty());
        } else {
            ASSERT_EQ(map.crosswalks.size(), 1u);
            EXPECT_EQ(map.crosswalks[0].record.cross_coords.size(), c.corners);
        }
        if (c.message.empty()) {
            EXPECT_EQ(messages.str().find("object 1/c"), std::string::npos) << messages.str();
        } else {
            EXPECT_NE(messages.str().find(c.message), std::string::npos) << messages.str();
        }
    }
}

// A junction that draws its own boundary (OpenDRIVE 1.8) gets that outline, not the hull.
TEST(OpenDriveRecords, JunctionBoundaryIsTheOutline) {
    std::string xodr = test::readFile(kCrossing);
    const std::string boundary =
        "<boundary><segment type=\"joint\" roadId=\"1\" contactPoint=\"end\" jointLaneStart=\"1\" jointLaneEnd=\"-1\"/>"
        "<segment type=\"joint\" roadId=\"2\" contactPoint=\"start\" jointLaneStart=\"-1\" jointLaneEnd=\"1\"/>"
        "<segment type=\"joint\" roadId=\"3\" contactPoint=\"start\" jointLaneStart=\"-1\" jointLaneEnd=\"1\"/>"
        "</boundary>";
    xodr.replace(xodr.find("</junction>"), 0, boundary);
    test::TempDir dir;
    std::ostringstream messages;
    ImportReport report(messages);
    const ImportedMap map = importOpenDrive(dir.write("b.xodr", xodr), {}, report);
    EXPECT_EQ(messages.str().find("junction"), std::string::npos) << messages.str();
    ASSERT_EQ(map.inters.size(), 1u);
    const std::vector<std::pair<double, double>> expected = {{100, 3.5}, {100, -3.5}, {120, -3.5},
                                                             {120, 3.5}, {123.5, 20}, {116.5, 20}};
    const std::vector<Point>& outline = map.inters[0].record.inter_coords;
    ASSERT_EQ(outline.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(outline[i].x, expected[i].first, 1e-9) << i;
        EXPECT_NEAR(outline[i].y, expected[i].second, 1e-9) << i;
    }
}

TEST(OpenDriveRecords, LaneTypesChooseTheLanes) {
    ImportOptions all;
    all.all_lane_types = true;
    const ImportedMap every = importCrossing(all);
    EXPECT_EQ(every.lanes.size(), 10u);
    EXPECT_EQ(bySource(every.lanes, "1/0/-2").lane_type, 7);
    EXPECT_EQ(bySource(every.links, "1/+").link_lanenum, 2);

    ImportOptions sidewalks;
    sidewalks.lane_types = {"sidewalk"};
    const ImportedMap walks = importCrossing(sidewalks);
    ASSERT_EQ(walks.lanes.size(), 2u);
    EXPECT_EQ(walks.lanes[0].source_id, "1/0/2");
}

}  // namespace
}  // namespace egomap::test
