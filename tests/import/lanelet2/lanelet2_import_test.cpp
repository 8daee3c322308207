// The Lanelet2 importer on small maps of its own: lanes and links of a straight road, the
// centre line of a curved lanelet, a signalised four-way crossing with a crosswalk, ids
// beyond 32 bits, lat/lon without local coordinates.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "import/lanelet2/osm_fixtures.h"
#include "map_writer.h"

namespace egomap::test {
namespace {

using egomap::import::ImportedMap;
using egomap::import::ImportOptions;

// Distance in the x-y plane from p to the nearest point of the segment a-b; z is ignored. For a
// segment from (0, 0) to (10, 0), the point (3, 4) gives u = 0.3 and distance 4, while (13, 4)
// gives u = 1.3, cut to 1, and distance 5 from the end b.
double toSegment(const Point& p, const Point& a, const Point& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    // A segment of zero length would divide by zero; u = 0 then measures the distance to a.
    double u = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    u = std::max(0.0, std::min(1.0, u));
    return std::hypot(p.x - a.x - u * dx, p.y - a.y - u * dy);
}

double toLine(const Point& p, const std::vector<Point>& line) {
    // A line of fewer than two points has no segment and gives infinity, so an upper limit checked
    // against it fails instead of passing.
    double best = HUGE_VAL;
    for (std::size_t i = 1; i < line.size(); ++i) best = std::min(best, toSegment(p, line[i - 1], line[i]));
    return best;
}

TEST(Lanelet2Import, StraightTwoLaneRoadIsOneLinkPerDrivingDirectionOfLanesOfExactWidth) {
    for (bool opposite : {false, true}) {
        SCOPED_TRACE(opposite ? "opposite neighbours" : "neighbours in one direction");
        const Imported imported = importOsm(twoLaneRoad(opposite));
        const ImportedMap& map = imported.map;
        EXPECT_EQ(imported.faults, 0u) << imported.messages;
        ASSERT_EQ(map.links.size(), opposite ? 2u : 1u);
        ASSERT_EQ(map.lanes.size(), 2u);
        for (const auto& entry : map.links) {
            const RoadInfo& link = entry.record;
            EXPECT_EQ(link.link_lanenum, opposite ? 1 : 2);
            EXPECT_EQ(link.link_direction, 1);
        }
        EXPECT_EQ(map.links[0].record.link_speed_max, 50);
        const double centreY[2] = {1.75, 5.25};
        const double startX[2] = {0, opposite ? 100.0 : 0.0};
        for (int i = 0; i < 2; ++i) {
            const LaneInfo& lane = map.lanes[static_cast<std::size_t>(i)].record;
            EXPECT_EQ(map.lanes[static_cast<std::size_t>(i)].source_id, i == 0 ? "relation/10" : "relation/11");
            EXPECT_EQ(lane.lane_width, 3.5);
            EXPECT_EQ(lane.lane_length, 100.0);
            // Its link runs midway across the lanes of its direction, in that direction.
            const RoadInfo& link = map.links[opposite ? static_cast<std::size_t>(i) : 0].record;
            EXPECT_EQ(lane.lane_ref_link, link.link_id);
            EXPECT_EQ(link.link_coords.front().x, startX[i]);
            for (const Point& p : link.link_coords) EXPECT_EQ(p.y, opposite ? centreY[i] : 3.5);
            EXPECT_EQ(lane.lane_type, 1);
            EXPECT_EQ(lane.lane_coords.front().x, startX[i]);
            EXPECT_EQ(lane.lane_coords.size(), 21u);  // 5 m steps at most
            for (const Point& p : lane.lane_coords) EXPECT_EQ(p.y, centreY[i]);
        }
        EXPECT_EQ(map.lanes[0].record.lane_speed_max, 50);  // location=urban
        EXPECT_EQ(map.lanes[1].record.lane_speed_max, 48);  // 30 mph
    }
}

// The speed_limit tag in each of its units, rounded to km/h.
TEST(Lanelet2Import, SpeedLimitsInEveryUnitAreKilometresPerHour) {
    const struct {
        const char* tag;
        int kmh;
    } cases[] = {{"50", 50}, {"50 km/h", 50}, {"30 mph", 48}, {"13.9 m/s", 50}, {"8.4 m/s", 30}};
    for (const auto& c : cases) {
        OsmMap osm;
        osm.line("1", {{0, 0}, {100, 0}})
            .line("2", {{0, 3.5}, {100, 3.5}})
            .lanelet("10", "2", "1", {{"speed_limit", c.tag}});
        const Imported imported = importOsm(osm.text());
        ASSERT_EQ(imported.map.lanes.size(), 1u) << c.tag;
        EXPECT_EQ(imported.map.lanes[0].record.lane_speed_max, c.kmh) << c.tag;
    }
}

// A lanelet turning a right angle on bounds of three nodes each: its centre keeps the corner.
TEST(Lanelet2Import, LShapedBoundsKeepTheirCorner) {
    OsmMap osm;
    osm.line("1", {{0, 0}, {50, 0}, {50, -50}}).line("2", {{0, 3.5}, {53.5, 3.5}, {53.5, -50}});
    osm.lanelet("10", "2", "1");
    const Imported imported = importOsm(osm.text());
    ASSERT_EQ(imported.map.lanes.size(), 1u) << imported.messages;
    const std::vector<Point>& centre = imported.map.lanes[0].record.lane_coords;
    double nearest = HUGE_VAL;
    for (const Point& p : centre) nearest = std::min(nearest, std::hypot(p.x - 51.75, p.y - 1.75));
    EXPECT_LT(nearest, 1e-9) << "the corner at (51.75, 1.75) is cut";
    EXPECT_NEAR(imported.map.lanes[0].record.lane_length, 2 * 51.75, 0.01);
}

// A traffic sign drawn as a node: its subtype gives sign_type and sign_type1 (the codes are
// tested whole in the sign codes' table).
TEST(Lanelet2Import, TrafficSignNodeGivesItsSubtype) {
    const struct {
        const char* subtype;
        int type, type1;
    } cases[] = {{"de205", 2, 205}, {"de274_1", 3, 30}, {"usR1", 4, 1}};
    for (const auto& c : cases) {
        std::string text = twoLaneRoad(false);
        text.insert(text.rfind("</osm>"),
                    OsmMap().node("900", 50, -2, {{"type", "traffic_sign"}, {"subtype", c.subtype}}).body);
        const Imported imported = importOsm(text);
        ASSERT_EQ(imported.map.signs.size(), 1u) << c.subtype << imported.messages;
        EXPECT_EQ(imported.map.signs[0].source_id, "node/900");
        EXPECT_EQ(imported.map.signs[0].record.sign_type, c.type) << c.subtype;
        EXPECT_EQ(imported.map.signs[0].record.sign_type1, c.type1) << c.subtype;
        EXPECT_EQ(imported.map.signs[0].record.sign_coords[0].x, 50);
    }
}

TEST(Lanelet2Import, CurvedLaneletCentreLiesWithinTheToleranceOfTheTrueMidline) {
    // The bounds' own chords stray from their arcs by less than half a millimetre.
    const double tolerance = 0.02, chordError = 5e-4;
    // The lanelet runs counter-clockwise whichever way its bound ways are drawn: each bound is
    // turned to have the other on its proper side.
    const struct {
        // Passed on to curvedLanelet(): true draws that bound clockwise, against the lanelet.
        bool left, right;
        const char* name;
    } drawings[] = {{false, false, "bounds as drawn"},
                    {true, false, "left bound way inverted"},
                    {false, true, "right bound way inverted"},
                    {true, true, "both bound ways inverted"}};
    for (const auto& drawn : drawings) {
        SCOPED_TRACE(drawn.name);
        const Imported imported = importOsm(curvedLanelet(drawn.left, drawn.right));
        EXPECT_EQ(imported.faults, 0u) << imported.messages;
        ASSERT_EQ(imported.map.lanes.size(), 1u);
        const LaneInfo& lane = imported.map.lanes[0].record;
        const std::vector<Point>& centre = lane.lane_coords;
        // The lane must start at (50, 0) and end at (0, 50) in all four drawings. A lane running
        // backwards would have x = 0 at its front.
        EXPECT_NEAR(centre.front().x, 50, 1e-9);
        EXPECT_NEAR(centre.back().y, 50, 1e-9);
        for (std::size_t i = 0; i < centre.size(); ++i) {
            EXPECT_NEAR(std::hypot(centre[i].x, centre[i].y), 50, tolerance + chordError);
            if (i > 0) {
                // A chord strays farthest from its arc at the middle, so checking the vertices
                // alone would miss steps that are too long.
                const double mx = (centre[i - 1].x + centre[i].x) / 2, my = (centre[i - 1].y + centre[i].y) / 2;
                EXPECT_NEAR(std::hypot(mx, my), 50, tolerance + chordError);
            }
        }
        // The opposite check, from the true arc to the lane: 1001 points about 8 cm apart. It
        // finds a missing stretch, which the loop above cannot see because the vertices that
        // remain still lie on the arc.
        for (int k = 0; k <= 1000; ++k) {
            const double a = kPi / 2 * k / 1000;
            EXPECT_LE(toLine(Point(50 * std::cos(a), 50 * std::sin(a), 0), centre), tolerance + chordError);
        }
        // The bounds have 181 + 301 = 482 vertices. At radius 50 a chord of about 2.8 m strays by
        // 0.02 m, so some 28 steps are enough for the 78.5 m.
        EXPECT_LT(centre.size(), 60u);  // thinned, not every vertex of both bounds
        EXPECT_NEAR(lane.lane_width, 4, 1e-3);
        // A quarter circle of radius 50 is 25 * pi, about 78.54 m; chords come out slightly
        // shorter, hence the wider tolerance.
        EXPECT_NEAR(lane.lane_length, 25 * kPi, 0.05);
    }
}

// The result refers into the map, so the map has to outlive it. An unknown source throws, which
// fails the test with the missing id in the message.
const LaneInfo& laneOf(const ImportedMap& map, const std::string& source) {
    for (const auto& lane : map.lanes)
        if (lane.source_id == source) return lane.record;
    throw std::runtime_error("no lane from " + source);
}

TEST(Lanelet2Import, FourWayCrossingGivesOneIntersectionWithItsLightStopLineSignAndArrow) {
    const Imported imported = importOsm(crossing());
    const ImportedMap& map = imported.map;
    EXPECT_EQ(imported.faults, 0u) << imported.messages;
    ASSERT_EQ(map.lanes.size(), 12u);
    // Each lanelet a link of its own: no neighbour in its direction, and the junction parts
    // (crossed by the other road's lanes) are not chained to the arms.
    EXPECT_EQ(map.links.size(), 12u);

    ASSERT_EQ(map.inters.size(), 1u);
    const InterInfo& inter = map.inters[0].record;
    // The hull of the two junction parts: an octagon around the square of the crossing.
    EXPECT_EQ(inter.inter_coords.size(), 8u);
    for (const Point& p : inter.inter_coords) EXPECT_LE(std::max(std::fabs(p.x), std::fabs(p.y)), 10.0);
    EXPECT_EQ(inter.inter_ref_link.size(), 4u);  // the four arms lead into it
    for (const char* junction : {"relation/5001", "relation/6001"}) {
        const int link = laneOf(map, junction).lane_ref_link;
        for (const auto& l : map.links) {
            if (l.record.link_id == link) {
                EXPECT_EQ(l.record.link_type, 1);
            }
        }
    }

    const LaneInfo& approach = laneOf(map, "relation/5000");
    ASSERT_EQ(map.stoplines.size(), 1u);
    const StoplineInfo& stop = map.stoplines[0].record;
    EXPECT_EQ(map.stoplines[0].source_id, "way/951");
    EXPECT_EQ(stop.stopline_ref_lane, std::vector<int>{approach.lane_id});
    EXPECT_EQ(stop.stopline_ref_link, approach.lane_ref_link);
    ASSERT_EQ(stop.stopline_coords.size(), 2u);
    EXPECT_EQ(stop.stopline_coords[0].x, -10);

    ASSERT_EQ(map.trafficlights.size(), 1u);
    const TrafficlightInfo& light = map.trafficlights[0].record;
    EXPECT_EQ(map.trafficlights[0].source_id, "way/950");
    EXPECT_EQ(light.trafficlight_ref_lane, std::vector<int>{approach.lane_id});
    EXPECT_EQ(light.trafficlight_ref_link, approach.lane_ref_link);
    EXPECT_EQ(light.trafficlight_type, 1);
    EXPECT_EQ(light.trafficlight_head, std::vector<int>{1});
    ASSERT_EQ(light.trafficlight_coords.size(), 1u);
    EXPECT_EQ(light.trafficlight_coords[0].x, -12);
    EXPECT_EQ(light.trafficlight_coords[0].y, -4.75);

    ASSERT_EQ(map.signs.size(), 1u);
    EXPECT_EQ(map.signs[0].source_id, "way/960");
    EXPECT_EQ(map.signs[0].record.sign_type, 2);  // yield
    EXPECT_EQ(map.signs[0].record.sign_type1, 205);
    EXPECT_EQ(map.signs[0].record.sign_coords[0].y, -5.5);
    EXPECT_EQ(map.signs[0].record.sign_ref_link, -1);  // no lanelet's regulatory element names it

    ASSERT_EQ(map.arrows.size(), 1u);
    EXPECT_EQ(map.arrows[0].source_id, "way/970");
    EXPECT_EQ(map.arrows[0].record.arrow_ref_lane, approach.lane_id);
    EXPECT_EQ(map.arrows[0].record.arrow_direction, (std::vector<int>{0, 1}));
}

TEST(Lanelet2Import, CrosswalkLaneletIsACrosswalkNotALane) {
    const Imported imported = importOsm(crossing());
    ASSERT_EQ(imported.map.crosswalks.size(), 1u);
    EXPECT_EQ(imported.map.crosswalks[0].source_id, "relation/7000");
    const std::vector<Point>& outline = imported.map.crosswalks[0].record.cross_coords;
    ASSERT_EQ(outline.size(), 4u);  // the left bound, then the right bound backwards
    // The expected ring is (20, -3.5), (20, 3.5), (23, 3.5), (23, -3.5). Both bounds are drawn
    // northwards, so without turning the second one the outline would cross itself.
    EXPECT_EQ(outline[0].x, 20);
    EXPECT_EQ(outline[1].y, 3.5);
    EXPECT_EQ(outline[2].x, 23);
    EXPECT_EQ(outline[3].y, -3.5);
    for (const auto& lane : imported.map.lanes) EXPECT_NE(lane.source_id, "relation/7000");
}

TEST(Lanelet2Import, IdsBeyond32BitsAreRenumberedAndKeptInTheIdMap) {
    const std::string big = "1099511627786";  // 2^40 + 10
    OsmMap osm;
    osm.node("1125899906842624", 0, 0).node("1125899906842625", 100, 0);  // 2^50 and up
    // The two ends of the 64-bit range, -2^63 and 2^64 - 1. The nodes must stay distinct for the
    // width of 3.5 below to come out.
    osm.node("-9223372036854775808", 0, 3.5).node("18446744073709551615", 100, 3.5);
    osm.way("1099511627777", {"1125899906842624", "1125899906842625"});
    osm.way("9223372036854775807", {"-9223372036854775808", "18446744073709551615"});
    osm.lanelet(big, "9223372036854775807", "1099511627777");
    const Imported imported = importOsm(osm.text());
    EXPECT_EQ(imported.faults, 0u) << imported.messages;
    ASSERT_EQ(imported.map.lanes.size(), 1u);
    const LaneInfo& lane = imported.map.lanes[0].record;
    EXPECT_GT(lane.lane_id, 0);
    EXPECT_EQ(lane.lane_width, 3.5);
    TempDir dir;
    egomap::import::writeMap(imported.map, dir.file("map"));
    const std::string ids = readFile(dir.file("map/egomap_ids.csv"));
    // Cut to 32 bits, 2^40 + 10 would be 10, still a positive number, so only the full source id
    // in this row proves that nothing was lost. The newline at the end rules out a longer id.
    EXPECT_NE(ids.find("lane," + std::to_string(lane.lane_id) + ",relation/" + big + "\n"), std::string::npos) << ids;
    EXPECT_NE(ids.find("link," + std::to_string(imported.map.links[0].record.link_id) + ",relation/" + big + "\n"),
              std::string::npos);
}

// A lanelet along the parallel of 49 degrees north whose right bound is 100 m long.
TEST(Lanelet2Import, LatLonIsProjectedAndKeepsDistances) {
    const double a = 6378137.0, e2 = 0.00669437999014, lat = 49.0, lon = 8.4;
    const double phi = lat * kPi / 180;
    const double n = a / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
    const double dlon = 100 / (n * std::cos(phi)) * 180 / kPi;
    OsmMap osm;
    osm.geoNode("1", lat, lon)
        .geoNode("2", lat, lon + dlon)
        .geoNode("3", lat + 3e-5, lon)
        .geoNode("4", lat + 3e-5, lon + dlon);
    osm.way("10", {"1", "2"}).way("11", {"3", "4"}).lanelet("20", "11", "10");
    for (const char* origin : {"", "49.2,8.9"}) {
        SCOPED_TRACE(origin);
        ImportOptions options;
        if (*origin) options.origin = egomap::import::GeoOrigin{49.2, 8.9};
        const Imported imported = importOsm(osm.text(), options);
        ASSERT_EQ(imported.map.lanes.size(), 1u);
        EXPECT_NEAR(imported.map.lanes[0].record.lane_length, 100, 0.01);
        EXPECT_NE(imported.messages.find(*origin ? "--origin 49.200000000,8.900000000 (as given)"
                                                 : "--origin 49.000015000,8.4006833"),
                  std::string::npos)
            << imported.messages;
        EXPECT_EQ(imported.messages.find("warning: the origin lies"), std::string::npos);  // 41 km away
    }
    // An origin far from the map stretches its lengths: a warning names the distance.
    ImportOptions far;
    far.origin = egomap::import::GeoOrigin{0, 0};
    const Imported stretched = importOsm(osm.text(), far);
    EXPECT_NE(stretched.messages.find("warning: the origin lies 55"), std::string::npos) << stretched.messages;
}

}  // namespace
}  // namespace egomap::test
