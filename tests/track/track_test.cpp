// egomap-track on small maps of its own: lanes followed through forks, overtaking and lane
// changes; distances to what comes next; the lane graph read, written and inferred.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "import_report.h"
#include "lane_graph.h"
#include "opendrive/opendrive_import.h"
#include "support/test_support.h"
#include "track_run.h"

namespace egomap::track {
namespace {

using test::TempDir;

struct Xy {
    double x, y;
};

struct LaneSpec {
    int id;
    int link;
    std::vector<Xy> line;
    double width = 3.5;
};

std::string coords(const std::vector<Xy>& points) {
    std::ostringstream out;
    out << "\"[";
    for (std::size_t i = 0; i < points.size(); ++i)
        out << (i ? ", " : "") << "[" << points[i].x << ", " << points[i].y << "]";
    out << "]\"";
    return out.str();
}

// A map folder of lanes and, optionally, stop lines, lights and areas.
struct MapFixture {
    std::vector<LaneSpec> lanes;
    std::vector<std::string> stoplines = {};  // rows after the header
    std::vector<std::string> lights = {};
    std::vector<std::string> intersections = {};
    std::string graph = {};  // hd_lane_graph.csv, or empty for none

    void writeTo(const TempDir& dir) const {
        std::string lane =
            "lane_id,lane_length,lane_type,lane_width,lane_turn,lane_ref_link,lane_speed_max,lane_speed_min,lane_"
            "coords\n";
        for (const LaneSpec& l : lanes)
            lane += std::to_string(l.id) + ",10,1," + std::to_string(l.width) + ",1," + std::to_string(l.link) +
                    ",50,0," + coords(l.line) + "\n";
        dir.write("map/hd_lane.csv", lane);
        const auto table = [&](const std::string& name, const std::string& header,
                               const std::vector<std::string>& rows) {
            std::string text = header + "\n";
            for (const std::string& r : rows) text += r + "\n";
            dir.write("map/" + name, text);
        };
        table("hd_stopline.csv",
              "stopline_id,stopline_ref_link,stopline_ref_lane,stopline_color,stopline_type,stopline_coords",
              stoplines);
        table("hd_trafficlight.csv",
              "trafficlight_id,trafficlight_ref_link,trafficlight_ref_lane,trafficlight_type,trafficlight_head,"
              "trafficlight_coords",
              lights);
        table("hd_intersections.csv", "inter_id,inter_type,inter_in_shape,inter_ref_link,inter_coords", intersections);
        table("hd_crosswalks.csv", "cross_id,cross_coords", {});
        if (!graph.empty()) dir.write("map/hd_lane_graph.csv", graph);
    }
};

struct Pose {
    double x, y, h;
};

// The rows of EgoTrack.csv by column name.
using Rows = std::vector<std::map<std::string, std::string>>;

Rows parseTrack(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    std::vector<std::string> names;
    std::stringstream header(line);
    for (std::string cell; std::getline(header, cell, ',');) names.push_back(cell);
    Rows rows;
    while (std::getline(in, line)) {
        std::map<std::string, std::string> row;
        std::stringstream cells(line + ",");
        std::size_t i = 0;
        for (std::string cell; std::getline(cells, cell, ',') && i < names.size(); ++i) row[names[i]] = cell;
        rows.push_back(row);
    }
    return rows;
}

Rows track(const MapFixture& map, const std::vector<Pose>& poses, TrackOptions options = {}) {
    TempDir dir;
    map.writeTo(dir);
    std::string objstate = test::kObjStateHeader;
    for (std::size_t i = 0; i < poses.size(); ++i) {
        std::ostringstream row;
        row.precision(17);
        row << 0.1 * static_cast<double>(i) << "," << i << ",1," << poses[i].x << "," << poses[i].y << "," << poses[i].h
            << ",0,0,0\n";
        objstate += row.str();
    }
    dir.write("data/ObjState.csv", objstate);
    TrackRequest request{dir.file("map"), dir.file("data"), 0, 0, options};
    MessageLog log;
    EXPECT_EQ(runTrack(request, log), 0);
    return parseTrack(test::readFile(dir.file("data/EgoTrack.csv")));
}

// Poses along a path of points, every step metres, heading along the path.
std::vector<Pose> drive(const std::vector<Xy>& path, double step) {
    std::vector<Pose> poses;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const double dx = path[i].x - path[i - 1].x, dy = path[i].y - path[i - 1].y;
        const double len = std::hypot(dx, dy), h = std::atan2(dy, dx);
        for (double s = 0; s < len; s += step)
            poses.push_back({path[i - 1].x + dx * s / len, path[i - 1].y + dy * s / len, h});
    }
    return poses;
}

int laneChanges(const Rows& rows) {
    int n = 0;
    for (const auto& r : rows) n += r.at("lane_change") != "0";
    return n;
}

const MapFixture kTwoLanes{{{1, 10, {{0, 0}, {200, 0}}}, {2, 10, {{0, -3.5}, {200, -3.5}}}}};

TEST(Track, LaneChangeOnAStraightRoadIsOneChangeAtTheBoundary) {
    // From the left lane (y 0) to the right lane (y -3.5), crossing the boundary at x 100.
    const std::vector<Pose> poses = drive({{0, 0}, {80, 0}, {120, -3.5}, {200, -3.5}}, 0.5);
    const Rows rows = track(kTwoLanes, poses);
    ASSERT_EQ(rows.size(), poses.size());
    EXPECT_EQ(laneChanges(rows), 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const double boundaryOffset = poses[i].y + 1.75;  // > 0 while in the left lane
        EXPECT_EQ(rows[i].at("lane_id"), boundaryOffset > 0 ? "1" : "2") << "frame " << i;
        if (rows[i].at("lane_change") != "0") {
            EXPECT_EQ(rows[i].at("lane_change"), "1");
        }
    }
}

TEST(Track, ForkOfOverlappingLanesFollowsTheBranchTakenFromTheFirstFrame) {
    // Lane 1 ends at x 50; lanes 2 and 3 both go on straight for 20 m, then part.
    MapFixture fork{
        {{1, 10, {{0, 0}, {50, 0}}}, {2, 20, {{50, 0}, {70, 0}, {120, 20}}}, {3, 30, {{50, 0}, {70, 0}, {120, -20}}}}};
    const Rows rows = track(fork, drive({{0, 0}, {70, 0}, {120, -20}}, 0.5));
    bool branch = false;
    for (const auto& r : rows) {
        if (r.at("lane_id") != "1") branch = true;
        if (branch) {
            EXPECT_EQ(r.at("lane_id"), "3") << "s " << r.at("s");
        }
    }
    EXPECT_TRUE(branch);
    EXPECT_EQ(laneChanges(rows), 0);
}

TEST(Track, OvertakingInTheOncomingLaneIsThatLaneAgainstItsDirection) {
    // Lane 1 runs along +x, lane 2 beside it on the left the other way.
    MapFixture road{{{1, 10, {{0, 0}, {300, 0}}}, {2, 11, {{300, 3.5}, {0, 3.5}}}}};
    const std::vector<Pose> poses = drive({{0, 0}, {60, 0}, {80, 3.5}, {180, 3.5}, {200, 0}, {300, 0}}, 0.5);
    const Rows rows = track(road, poses);
    EXPECT_EQ(laneChanges(rows), 2);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Against the oncoming lane's direction a small cost moves the change a few centimetres.
        if (std::fabs(poses[i].y - 1.75) < 0.1) continue;
        const bool out = poses[i].y > 1.75;
        EXPECT_EQ(rows[i].at("lane_id"), out ? "2" : "1") << "frame " << i;
        EXPECT_EQ(rows[i].at("against_direction"), out ? "1" : "0") << "frame " << i;
    }
}

TEST(Track, DistancesAlongThePathToWhatComesNext) {
    // Lane 1 (x 0..100) continues into lane 2 (x 100..200) and, turning, lane 3. A stop line
    // crosses lane 1 at x 80; light 7 controls lane 1, light 8 lane 3 (not driven); an
    // intersection covers x 100..120.
    MapFixture map{
        {{1, 10, {{0, 0}, {100, 0}}}, {2, 20, {{100, 0}, {200, 0}}}, {3, 30, {{100, 0}, {110, 10}}}},
        {"5,10,\"[1]\",1,1,\"[[80, -2], [80, 2]]\""},
        {"7,10,\"[1]\",1,\"[1]\",\"[[110, 5], [110, 6]]\"", "8,30,\"[3]\",1,\"[1]\",\"[[110, 5], [110, 6]]\""},
        {"9,1,4,\"[10]\",\"[[100, -5], [120, -5], [120, 5], [100, 5]]\""}};
    // Drives to 3.2 m before the stop line and stands there.
    std::vector<Pose> poses = drive({{0, 0}, {76.8, 0}}, 0.8);
    for (int i = 0; i < 20; ++i) poses.push_back({76.8, 0, 0});
    const Rows rows = track(map, poses);
    EXPECT_EQ(rows.back().at("stopline_id"), "5");
    EXPECT_EQ(rows.back().at("stopline_distance"), "3.200000");
    EXPECT_EQ(rows.back().at("trafficlight_id"), "7");
    EXPECT_EQ(rows.back().at("trafficlight_distance"), "3.200000");  // at its approach's stop line
    // The recording ends before the junction: the path goes on along the graph.
    EXPECT_EQ(rows.back().at("intersection_id"), "9");
    EXPECT_EQ(rows.back().at("intersection_distance"), "23.200000");
    EXPECT_EQ(rows.front().at("stopline_distance"), "80.000000");
    EXPECT_EQ(rows.front().at("crosswalk_id"), "-1");
    EXPECT_EQ(rows.front().at("crosswalk_distance"), "-1.000000");

    // Driving through: inside the intersection the distance is 0; past the stop line it is gone.
    const Rows through = track(map, drive({{0, 0}, {200, 0}}, 1.0));
    for (const auto& r : through) {
        const double x = std::stod(r.at("posX"));
        if (x > 100 && x < 120) {
            EXPECT_EQ(r.at("intersection_distance"), "0.000000") << x;
        }
        if (x > 80) {
            EXPECT_EQ(r.at("stopline_id"), "-1") << x;
        }
        EXPECT_NE(r.at("trafficlight_id"), "8");
    }
}

TEST(Track, FramesOffTheMapHaveNoLaneAndEmptyGeometry) {
    const Rows rows = track(kTwoLanes, {{50, 0, 0}, {50, 500, 0}, {50, -20, 0}, {60, 0, 0}});
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(rows[i].at("lane_id"), "-1");
        EXPECT_EQ(rows[i].at("link_id"), "-1");
        EXPECT_EQ(rows[i].at("s"), "");
        EXPECT_EQ(rows[i].at("lane_width"), "");
        EXPECT_EQ(rows[i].at("stopline_distance"), "-1.000000");
    }
    EXPECT_EQ(rows[3].at("lane_id"), "1");
    EXPECT_EQ(rows[3].at("s"), "60.000000");
    EXPECT_EQ(rows[0].at("t"), "0.000000");
}

TEST(Track, ShortLagGivesTheFullViterbiWhereItCoversTheAmbiguity) {
    // A noisy drive with a lane change: a lag of 2 s against one longer than the recording.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 0.5);
    std::vector<Pose> poses = drive({{0, 0}, {80, 0}, {120, -3.5}, {200, -3.5}}, 0.25);
    for (Pose& p : poses) p.y += noise(random);
    TrackOptions shortLag;
    shortLag.lagSeconds = 2.0;
    TrackOptions fullLag;
    fullLag.lagSeconds = 1e9;
    const Rows a = track(kTwoLanes, poses, shortLag);
    EXPECT_EQ(a, track(kTwoLanes, poses, fullLag));
    EXPECT_EQ(laneChanges(a), 1);
}

TEST(LaneGraph, InferredFromGeometryWrittenAndReadBack) {
    // Lanes 1 and 2 beside each other on link 10, continued by 3 and 4; lane 5 the other way
    // on the left of lane 1; lane 6 starts 1 m after lane 1 ends (no join).
    std::vector<LaneInfo> lanes;
    const auto lane = [&](int id, int link, std::vector<Xy> line) {
        LaneInfo l;
        l.lane_id = id;
        l.lane_ref_link = link;
        l.lane_width = 3.5;
        for (const Xy& p : line) l.lane_coords.emplace_back(p.x, p.y, 0);
        lanes.push_back(l);
    };
    lane(1, 10, {{0, 0}, {100, 0}});
    lane(2, 10, {{0, -3.5}, {100, -3.5}});
    lane(3, 20, {{100, 0}, {200, 0}});
    lane(4, 20, {{100.3, -3.5}, {200, -3.5}});
    lane(5, 11, {{100, 3.5}, {0, 3.5}});
    lane(6, 30, {{101, 0}, {150, 30}});
    const LaneGraph graph = inferLaneGraph(lanes);
    const std::vector<std::tuple<int, Relation, int, bool>> cases = {
        {1, Relation::next, 3, true},     {2, Relation::next, 4, true},     {1, Relation::next, 6, false},
        {1, Relation::right, 2, true},    {2, Relation::left, 1, true},     {3, Relation::right, 4, true},
        {1, Relation::opposite, 5, true}, {5, Relation::opposite, 1, true}, {1, Relation::left, 5, false},
        {1, Relation::next, 4, false},
    };
    for (const auto& [from, relation, to, expected] : cases)
        EXPECT_EQ(graph.related(from, relation, to), expected) << from << " " << relationName(relation) << " " << to;

    TempDir dir;
    writeLaneGraph(graph, dir.file("g.csv"));
    LaneGraph read;
    MessageLog log;
    ASSERT_TRUE(readLaneGraph(dir.file("g.csv"), read, log));
    EXPECT_TRUE(log.messages.empty());
    EXPECT_EQ(read.relations, graph.relations);
    for (const auto& [from, relation, to, expected] : cases) EXPECT_EQ(read.related(from, relation, to), expected);
}

TEST(LaneGraph, TableRowsThatCannotBeReadAreNamedAndLeftOut) {
    TempDir dir;
    dir.write("g.csv", "lane_id,relation,other_lane_id\r\n1,next,2\r\n1,sideways,3\r\nx,next,2\r\n2,left,1\r\n");
    LaneGraph graph;
    MessageLog log;
    ASSERT_TRUE(readLaneGraph(dir.file("g.csv"), graph, log));
    EXPECT_EQ(graph.relations, 2u);
    ASSERT_EQ(log.messages.size(), 2u);
    EXPECT_EQ(log.messages[0].line, 3u);
    EXPECT_EQ(log.messages[1].line, 4u);
    EXPECT_FALSE(readLaneGraph(dir.file("none.csv"), graph, log));
    EXPECT_EQ(log.messages.size(), 2u);  // a table that is not there is no problem
    // One that is there but cannot be read is named, and not used.
    dir.write("folder.csv/.keep", "");
    EXPECT_FALSE(readLaneGraph(dir.file("folder.csv"), graph, log));
    ASSERT_EQ(log.messages.size(), 3u);
    EXPECT_EQ(log.messages[2].code, kLaneGraphUnreadable);
    EXPECT_EQ(log.messages[2].text, "hd_lane_graph.csv: not a file; the graph is inferred instead");
}

TEST(Track, CommandLineStatusesAndAFailedRunLeavesNoFile) {
    TempDir dir;
    kTwoLanes.writeTo(dir);
    const std::string track = EGOMAP_TRACK_BINARY;
    // No recording: status 2, the reader's message, no EgoTrack.csv.
    dir.write("data/.keep", "");
    test::RunResult missing = test::runProgram({track, dir.file("map"), dir.file("data"), "0", "0"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_FALSE(test::fileExists(dir.file("data/EgoTrack.csv")));
    EXPECT_EQ(test::runProgram({track, dir.file("map"), dir.file("data"), "0"}).status, 2);
    EXPECT_EQ(test::runProgram({track, dir.file("map"), dir.file("data"), "x", "0"}).status, 2);
    EXPECT_EQ(test::runProgram({track, "--lag=0", dir.file("map"), dir.file("data"), "0", "0"}).status, 2);
    // A recording: written, the inferred graph announced; options in either form.
    dir.write("data/ObjState.csv", test::kObjStateHeader + "0,0,1,10,0,0,0,0,0\n0,0,2,10,0,0,0,0,0\n");
    test::RunResult ok =
        test::runProgram({track, dir.file("map"), dir.file("data"), "0", "0", "--lag", "5", "--position-noise=1"});
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_NE(ok.err.find("hd_lane_graph.csv not found: inferred"), std::string::npos);
    EXPECT_EQ(parseTrack(test::readFile(dir.file("data/EgoTrack.csv"))).size(), 1u);
    // A lane graph that cannot be read: said, and the graph inferred.
    dir.write("map/hd_lane_graph.csv/.keep", "");
    test::RunResult unreadable = test::runProgram({track, dir.file("map"), dir.file("data"), "0", "0"});
    EXPECT_EQ(unreadable.status, 0) << unreadable.err;
    EXPECT_NE(unreadable.err.find("hd_lane_graph.csv: not a file; the graph is inferred instead"), std::string::npos)
        << unreadable.err;
    EXPECT_NE(unreadable.err.find("hd_lane_graph.csv not used: inferred"), std::string::npos) << unreadable.err;
}

}  // namespace
}  // namespace egomap::track

namespace egomap::track {
namespace {

// The graph an importer writes from the source's lane links and the graph the geometry implies
// agree on an imported junction: the same next, left and right lanes; opposite lanes the
// geometry also finds between the roads of a junction.
TEST(LaneGraph, WrittenFromTheSourceEqualsTheInferredOnAnImportedJunction) {
    std::ostringstream summary;
    import::ImportReport report(summary);
    const import::ImportedMap map =
        import::importOpenDrive(EGOMAP_SOURCE_DIR "/tests/import/fixtures/carla_junction.xodr", {}, report);
    LaneGraph written;
    for (const import::LaneRelation& r : map.lane_graph) written.add(r.lane, r.relation, r.other);
    std::vector<LaneInfo> lanes;
    for (const auto& l : map.lanes) lanes.push_back(l.record);
    const LaneGraph inferred = inferLaneGraph(lanes);
    ASSERT_GT(written.relations, 0u);
    for (const LaneInfo& lane : lanes) {
        const LaneNeighbours& w = written.of(lane.lane_id);
        const LaneNeighbours& i = inferred.of(lane.lane_id);
        const auto sorted = [](std::vector<int> v) {
            std::sort(v.begin(), v.end());
            return v;
        };
        EXPECT_EQ(sorted(w.next), sorted(i.next)) << lane.lane_id;
        EXPECT_EQ(sorted(w.left), sorted(i.left)) << lane.lane_id;
        EXPECT_EQ(sorted(w.right), sorted(i.right)) << lane.lane_id;
        for (int other : w.opposite) EXPECT_TRUE(inferred.related(lane.lane_id, Relation::opposite, other));
    }
}

}  // namespace
}  // namespace egomap::track

namespace egomap::track {
namespace {

// A table that leaves lanes without a relation of a kind is completed from the geometry for
// those lanes only; what the table gives stays as it is.
TEST(LaneGraph, ATableIsCompletedWhereItGivesALaneNone) {
    MapFixture map = kTwoLanes;
    map.lanes.push_back({3, 20, {{200, 0}, {300, 0}}});
    map.graph = "lane_id,relation,other_lane_id\n1,right,2\n2,next,1\n";  // 2 next 1: wrong, but given
    TempDir dir;
    map.writeTo(dir);
    dir.write("data/ObjState.csv", test::kObjStateHeader + "0,0,1,10,0,0,0,0,0\n");
    test::RunResult run = test::runProgram({EGOMAP_TRACK_BINARY, dir.file("map"), dir.file("data"), "0", "0"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("hd_lane_graph.csv: 2 relations more inferred"), std::string::npos) << run.err;

    LaneGraph graph;
    MessageLog log;
    ASSERT_TRUE(readLaneGraph(dir.file("map/hd_lane_graph.csv"), graph, log));
    std::vector<LaneInfo> lanes;
    for (const LaneSpec& spec : map.lanes) {
        LaneInfo l;
        l.lane_id = spec.id;
        l.lane_ref_link = spec.link;
        l.lane_width = spec.width;
        for (const Xy& p : spec.line) l.lane_coords.emplace_back(p.x, p.y, 0);
        lanes.push_back(l);
    }
    EXPECT_EQ(completeLaneGraph(graph, inferLaneGraph(lanes)), 2u);
    EXPECT_TRUE(graph.related(1, Relation::next, 3));  // inferred: the table gives 1 no next
    EXPECT_TRUE(graph.related(2, Relation::left, 1));  // inferred: the table gives 2 no left
    EXPECT_TRUE(graph.related(2, Relation::next, 1));  // given, kept
}

}  // namespace
}  // namespace egomap::track
