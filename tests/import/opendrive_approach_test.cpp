// What an imported OpenDRIVE map says to a driver: a link per road and driving direction, and
// lights and stop lines tied to the approach whose traffic stops for them, in every form the
// files use (signal references on incoming and junction roads, validity lanes, StopLine
// objects on junction roads, controllers). The drive runs the real egomap through a
// signalised junction drawn as the CARLA towns draw theirs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>

#include "map_writer.h"
#include "opendrive/odr_codes.h"
#include "opendrive/opendrive_import.h"
#include "support/test_support.h"
#include "xodr_fixtures.h"

namespace egomap::test {
namespace {

using namespace egomap::import;
namespace odr = egomap::import::odr;

const std::string kJunction = EGOMAP_SOURCE_DIR "/tests/import/fixtures/carla_junction.xodr";

struct Imported {
    ImportedMap map;
    std::string messages;
};

Imported importFile(const std::string& path) {
    std::ostringstream messages;
    ImportReport report(messages);
    ImportedMap map = importOpenDrive(path, {}, report);
    report.writeSummary();
    return {std::move(map), messages.str()};
}

Imported importText(const std::string& xodr) {
    TempDir dir;
    return importFile(dir.write("map.xodr", xodr));
}

template <class Record>
const Sourced<Record>& bySource(const std::vector<Sourced<Record>>& records, const std::string& source) {
    for (const auto& r : records)
        if (r.source_id == source) return r;
    ADD_FAILURE() << "no record from " << source;
    return records.front();
}

int linkId(const ImportedMap& map, const std::string& source) { return bySource(map.links, source).record.link_id; }
int laneId(const ImportedMap& map, const std::string& source) { return bySource(map.lanes, source).record.lane_id; }

TEST(OpenDriveApproaches, EachSideOfATwoWayRoadHasItsLinkInItsDrivingDirection) {
    // Two lanes a side (3 m and 4 m): each side's link lies midway across them, 3.5 m out.
    const std::string lanes = xodrSection(xodrLane(1, 3) + xodrLane(2, 4), xodrLane(-1, 3) + xodrLane(-2, 4));
    struct Case {
        const char* name;
        const char* rule;
        double along_y;  // where the link along s lies
        const char* along_lane;
        const char* against_lane;
    };
    for (const Case& c : {Case{"right-hand traffic", "", -3.5, "1/0/-2", "1/0/2"},
                          Case{"LHT", "rule=\"LHT\"", 3.5, "1/0/2", "1/0/-2"}}) {
        const ImportedMap map =
            importText(xodrDocument(xodrRoad("1", 100, xodrLine(0, 0, 0, 0, 100), lanes, "", c.rule))).map;
        ASSERT_EQ(map.links.size(), 2u) << c.name;
        const RoadInfo& along = bySource(map.links, "1/+").record;
        const RoadInfo& against = bySource(map.links, "1/-").record;
        EXPECT_EQ(along.link_direction, 1) << c.name;
        EXPECT_EQ(against.link_direction, 2) << c.name;
        EXPECT_EQ(along.link_lanenum, 2) << c.name;
        EXPECT_EQ(against.link_lanenum, 2) << c.name;
        EXPECT_NEAR(along.link_coords.front().x, 0, 1e-9) << c.name;
        EXPECT_NEAR(along.link_coords.back().x, 100, 1e-9) << c.name;
        EXPECT_NEAR(against.link_coords.front().x, 100, 1e-9) << c.name;
        EXPECT_NEAR(against.link_coords.back().x, 0, 1e-9) << c.name;
        for (const Point& p : along.link_coords) EXPECT_NEAR(p.y, c.along_y, 1e-9) << c.name;
        for (const Point& p : against.link_coords) EXPECT_NEAR(p.y, -c.along_y, 1e-9) << c.name;
        EXPECT_EQ(bySource(map.lanes, c.along_lane).record.lane_ref_link, along.link_id) << c.name;
        EXPECT_EQ(bySource(map.lanes, c.against_lane).record.lane_ref_link, against.link_id) << c.name;
    }
}

TEST(OpenDriveApproaches, ASignalIsForTheLanesOfItsValidityOrItsReferences) {
    const std::string lanes = xodrSection(xodrLane(1, 3.5), xodrLane(-1, 3.5) + xodrLane(-2, 3.5) + xodrLane(-3, 3.5));
    const std::string signals =
        "<signals>"
        "<signal id=\"light\" s=\"90\" t=\"-12\" orientation=\"+\" dynamic=\"yes\" type=\"1000001\">"
        "<validity fromLane=\"-2\" toLane=\"-3\"/></signal>"
        "<signal id=\"stop\" s=\"95\" t=\"0\" orientation=\"+\" dynamic=\"no\" type=\"294\">"
        "<validity fromLane=\"-1\" toLane=\"-1\"/></signal>"
        "<signal id=\"back\" s=\"5\" t=\"4\" orientation=\"-\" dynamic=\"yes\" type=\"1000001\"/>"
        "<signalReference id=\"give\" s=\"3\" t=\"0\" orientation=\"-\"/>"
        "</signals>";
    // A yield sign on a road of its own, named by a reference on road r for the side against s.
    const std::string post =
        xodrRoad("post", 10, xodrLine(0, 0, 20, 0, 10), xodrSection(xodrLane(1, 3.5), xodrLane(-1, 3.5)),
                 "<signals><signal id=\"give\" s=\"5\" t=\"-3\" orientation=\"+\" dynamic=\"no\" type=\"205\"/>"
                 "</signals>");
    const ImportedMap map =
        importText(xodrDocument(xodrRoad("r", 100, xodrLine(0, 0, 0, 0, 100), lanes, signals) + post)).map;
    const TrafficlightInfo& light = bySource(map.trafficlights, "r/light").record;
    EXPECT_EQ(light.trafficlight_ref_link, linkId(map, "r/+"));
    EXPECT_EQ(light.trafficlight_ref_lane, (std::vector<int>{laneId(map, "r/0/-2"), laneId(map, "r/0/-3")}));
    const TrafficlightInfo& back = bySource(map.trafficlights, "r/back").record;  // no validity: its side
    EXPECT_EQ(back.trafficlight_ref_link, linkId(map, "r/-"));
    EXPECT_EQ(back.trafficlight_ref_lane, std::vector<int>{laneId(map, "r/0/1")});
    const StoplineInfo& stop = bySource(map.stoplines, "r/stop").record;
    EXPECT_EQ(stop.stopline_ref_link, linkId(map, "r/+"));
    EXPECT_EQ(stop.stopline_ref_lane, std::vector<int>{laneId(map, "r/0/-1")});
    const SignalInfo& give = bySource(map.signs, "post/give").record;
    EXPECT_EQ(give.sign_type, 205);
    EXPECT_EQ(give.sign_ref_link, linkId(map, "r/-"));
}

// The four approaches of the junction name their light in four ways: a reference with
// validity on the incoming road (west), one without (east), none but the light's validity on
// its junction road (south), a reference on a junction road (north).
TEST(OpenDriveApproaches, CarlaStyleLightsAndStopLinesNameTheirApproach) {
    const Imported imported = importFile(kJunction);
    const ImportedMap& map = imported.map;
    struct Approach {
        const char* road;
        const char* light;
        const char* stopline;
        const char* controller;
    };
    for (const Approach& a : {Approach{"1", "10/L1", "10/stop1", "c1"}, Approach{"2", "16/L2", "16/stop2", "c1"},
                              Approach{"3", "13/L3", "13/stop3", "c2"}, Approach{"4", "19/L4", "4/stop4", "c2"}}) {
        const int link = linkId(map, std::string(a.road) + "/+");
        const std::vector<int> lanes{laneId(map, std::string(a.road) + "/0/-1")};
        const Sourced<TrafficlightInfo>& light = bySource(map.trafficlights, a.light);
        EXPECT_EQ(light.record.trafficlight_ref_link, link) << a.light;
        EXPECT_EQ(light.record.trafficlight_ref_lane, lanes) << a.light;
        EXPECT_EQ(light.group, a.controller) << a.light;
        const StoplineInfo& stop = bySource(map.stoplines, a.stopline).record;
        EXPECT_EQ(stop.stopline_ref_link, link) << a.stopline;
        EXPECT_EQ(stop.stopline_ref_lane, lanes) << a.stopline;
        // Across the approach lane, border to border.
        ASSERT_EQ(stop.stopline_coords.size(), 2u) << a.stopline;
        EXPECT_NEAR(std::hypot(stop.stopline_coords[0].x - stop.stopline_coords[1].x,
                               stop.stopline_coords[0].y - stop.stopline_coords[1].y),
                    3.5, 1e-6)
            << a.stopline;
    }
    EXPECT_EQ(map.trafficlights.size(), 4u);  // one approach each
    EXPECT_EQ(map.stoplines.size(), 4u);
    // A junction road without a speed record carries its approach's.
    EXPECT_EQ(bySource(map.lanes, "11/0/-1").record.lane_speed_max, 50);
    EXPECT_EQ(bySource(map.links, "11/+").record.link_speed_max, 50);

    const SignalInfo& speed = bySource(map.signs, "1/speed1").record;
    EXPECT_EQ(speed.sign_type, 274);
    EXPECT_EQ(speed.sign_type1, 30);
    EXPECT_EQ(speed.sign_ref_link, linkId(map, "1/+"));
    const ArrowInfo& arrow = bySource(map.arrows, "1/arrow1").record;
    EXPECT_EQ(arrow.arrow_direction, std::vector<int>{1});
    EXPECT_EQ(arrow.arrow_ref_lane, laneId(map, "1/0/-1"));
    EXPECT_NE(imported.messages.find("4 StopLine objects → stop lines\n"), std::string::npos) << imported.messages;
    EXPECT_NE(imported.messages.find("1 Speed_30 object → signs\n"), std::string::npos) << imported.messages;
    EXPECT_NE(imported.messages.find("objects named 'SolidSingleWhite' (no table for them) (1 time"), std::string::npos)
        << imported.messages;
}

TEST(OpenDriveApproaches, ObjectCodes) {
    struct Case {
        const char* name;
        int limit;                // sign_type1 of a speed-limit sign, 0: none
        std::vector<int> arrows;  // empty: not an arrow
    };
    for (const Case& c :
         {Case{"Speed_30", 30, {}}, Case{"SpeedLimitSign_120", 120, {}}, Case{"Sign_Assembly_60", 60, {}},
          Case{"SignPost_10ft", 0, {}}, Case{"Stencil_ArrowType4R", 0, {2}}, Case{"Stencil_ArrowType2LS", 0, {1, 0}},
          Case{"Stencil_ArrowType1", 0, {0}}}) {
        odr::Object object;
        object.name = c.name;
        EXPECT_EQ(odr::speedLimitOf(object), c.limit) << c.name;
        EXPECT_EQ(odr::isArrowMark(object), !c.arrows.empty()) << c.name;
        if (!c.arrows.empty()) {
            EXPECT_EQ(odr::arrowDirections(object), c.arrows) << c.name;
        }
    }
    odr::Object stencil;
    stencil.name = "Stencil_STOP";
    EXPECT_TRUE(odr::isStopStencil(stencil));
    EXPECT_FALSE(odr::isStopLineMark(stencil));
    stencil.type = "roadMark";
    EXPECT_FALSE(odr::isStopLineMark(stencil));
}

// trafficlight_type from a dynamic signal's type code (the German catalogue's 1000xxx lights)
// or, for other codes, its type and name.
TEST(OpenDriveApproaches, LightCodes) {
    struct Case {
        const char* type;
        const char* name;
        int code;
    };
    for (const Case& c : {Case{"1000001", "", 1}, Case{"1000011", "", 1}, Case{"1000002", "", 2},
                          Case{"1000007", "", 3}, Case{"1000013", "", 3}, Case{"1234567", "", 0}, Case{"10001", "", 0},
                          Case{"10000010", "", 0}, Case{"1000", "", 0}, Case{"-1", "trafficLight", 1},
                          Case{"-1", "pedestrian light", 2}, Case{"-1", "bike", 3}, Case{"", "", 0}}) {
        odr::Signal signal;
        signal.type = c.type;
        signal.name = c.name;
        EXPECT_EQ(odr::trafficLightType(signal), c.code) << c.type << " " << c.name;
    }
}

// The group column: written only when some record has one, quoted as source ids are, its row
// found past a line break inside a quoted source id.
TEST(OpenDriveApproaches, GroupsAreAFourthColumnOfTheIdMap) {
    ImportedMap map;
    LaneInfo lane;
    lane.lane_id = 100001;
    lane.lane_width = 3;
    lane.lane_coords = {Point(0, 0, 0), Point(1, 0, 0)};
    map.lanes.push_back({lane, "road\n\"a\""});
    TrafficlightInfo light;
    light.trafficlight_id = 100001;
    light.trafficlight_coords = {Point(1, 2, 0)};
    map.trafficlights.push_back({light, "r/l1", "phase, 1"});
    light.trafficlight_id = 100002;
    map.trafficlights.push_back({light, "r/l2"});
    TempDir dir;
    writeMap(map, dir.file("grouped"));
    EXPECT_EQ(readFile(dir.file("grouped/egomap_ids.csv")),
              "table,egomap_id,source_id,group\nlane,100001,\"road\n\"\"a\"\"\",\n"
              "trafficlight,100001,r/l1,\"phase, 1\"\ntrafficlight,100002,r/l2,\n");
    map.trafficlights.pop_back();
    map.trafficlights.back().group.clear();
    writeMap(map, dir.file("plain"));
    EXPECT_EQ(readFile(dir.file("plain/egomap_ids.csv")).rfind("table,egomap_id,source_id\n", 0), 0u);
}

// ---- the drive

struct Pose {
    double x, y, heading;
};

// A stretch of a route: the lane's link (source id) and its centre line over u in [0, 1].
struct Stretch {
    std::string link;
    double length;
    std::function<Pose(double)> at;
};

// egomap_ids.csv: the egomap id of each table's source element.
std::map<std::string, int> idMap(const std::string& ids) {
    std::map<std::string, int> out;
    std::istringstream in(ids);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream cells(line);
        std::string table, id, source;
        std::getline(cells, table, ',');
        std::getline(cells, id, ',');
        std::getline(cells, source, ',');
        out[table + " " + source] = std::stoi(id);
    }
    return out;
}

// EgoMap.csv rows by frame, each row's cells by column name.
std::map<int, std::vector<std::map<std::string, std::string>>> egoRows(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    std::vector<std::string> names;
    std::istringstream header(line);
    for (std::string name; std::getline(header, name, ',');) names.push_back(name);
    std::map<int, std::vector<std::map<std::string, std::string>>> rows;
    while (std::getline(in, line)) {
        std::istringstream cells(line);
        std::map<std::string, std::string> row;
        std::string cell;
        for (std::size_t i = 0; i < names.size() && std::getline(cells, cell, ','); ++i) row[names[i]] = cell;
        rows[static_cast<int>(std::stod(row["simFrame"]))].push_back(row);
    }
    return rows;
}

int cellInt(const std::map<std::string, std::string>& row, const std::string& name) {
    return static_cast<int>(std::stod(row.at(name)));
}

TEST(OpenDriveApproaches, DriveThroughTheJunctionFindsTheLinkStopLineAndLightOfTheApproach) {
    // From the west: 50 m along y = -1.75 up to the junction at x = -10, whose stop line lies
    // 0.2 m in; then straight on, left (radius 11.75 around (-10, 10)) or right (8.25 around
    // (-10, -10)); then 40 m on the road it leads to.
    const Stretch approach{"1/+", 50, [](double u) { return Pose{-60 + 50 * u, -1.75, 0}; }};
    const double quarter = M_PI / 2;
    struct Route {
        const char* name;
        Stretch through, leaving;
    };
    const std::vector<Route> routes = {
        {"straight on",
         {"10/+", 20,
          [](double u) {
              return Pose{-10 + 20 * u, -1.75, 0};
          }},
         {"2/-", 40,
          [](double u) {
              return Pose{10 + 40 * u, -1.75, 0};
          }}},
        {"left turn",
         {"11/+", 11.75 * quarter,
          [=](double u) {
              const double a = quarter * u;
              return Pose{-10 + 11.75 * std::sin(a), 10 - 11.75 * std::cos(a), a};
          }},
         {"4/-", 40,
          [=](double u) {
              return Pose{1.75, 10 + 40 * u, quarter};
          }}},
        {"right turn",
         {"12/+", 8.25 * quarter,
          [=](double u) {
              const double a = quarter * u;
              return Pose{-10 + 8.25 * std::sin(a), -10 + 8.25 * std::cos(a), -a};
          }},
         {"3/-", 40,
          [=](double u) {
              return Pose{-1.75, -10 - 40 * u, -quarter};
          }}},
    };
    TempDir dir;
    const RunResult imported = runProgram({EGOMAP_IMPORT_BINARY, kJunction, dir.file("map")});
    ASSERT_EQ(imported.status, 0) << imported.err;
    const std::string id_text = readFile(dir.file("map/egomap_ids.csv"));
    EXPECT_EQ(id_text.rfind("table,egomap_id,source_id,group\n", 0), 0u);
    EXPECT_NE(id_text.find("trafficlight," + std::to_string(100001) + ",10/L1,c1\n"), std::string::npos) << id_text;
    const std::map<std::string, int> ids = idMap(id_text);
    const int approach_link = ids.at("link 1/+"), approach_lane = ids.at("lane 1/0/-1");
    const double stop_x = -9.8;

    for (const Route& route : routes) {
        // A frame every metre, half a metre off the joints.
        struct Frame {
            Pose pose;
            std::string link;
        };
        std::vector<Frame> frames;
        for (const Stretch* s : {&approach, &route.through, &route.leaving})
            for (double d = 0.5; d < s->length; d += 1) frames.push_back({s->at(d / s->length), s->link});
        std::ostringstream rows;
        rows << kObjStateHeader;
        rows.precision(17);
        for (std::size_t f = 0; f < frames.size(); ++f)
            rows << f * 0.1 << ',' << f << ",1," << frames[f].pose.x << ',' << frames[f].pose.y << ','
                 << frames[f].pose.heading << ",10,0,0\n";
        dir.write("data/ObjState.csv", rows.str());
        const RunResult run = runEgomap({dir.file("map"), dir.file("data"), "0", "0"});
        ASSERT_EQ(run.status, 0) << run.err;
        const auto ego = egoRows(readFile(dir.file("data/EgoMap.csv")));
        ASSERT_EQ(ego.size(), frames.size()) << route.name;
        int stop_frames = 0;
        for (std::size_t f = 0; f < frames.size(); ++f) {
            const auto& frame_rows = ego.at(static_cast<int>(f));
            const auto& row = frame_rows.front();
            EXPECT_EQ(cellInt(row, "road_id"), ids.at("link " + frames[f].link)) << route.name << " frame " << f;
            const double before = stop_x - frames[f].pose.x;
            if (frames[f].link != "1/+" || before < 0) continue;
            if (before <= 5) {
                ++stop_frames;
                EXPECT_EQ(cellInt(row, "stopline_id"), ids.at("stopline 10/stop1")) << route.name << " frame " << f;
                EXPECT_EQ(cellInt(row, "stopline_ref_link"), approach_link) << route.name << " frame " << f;
                EXPECT_EQ(cellInt(row, "stopline_ref_lane"), approach_lane) << route.name << " frame " << f;
            }
            bool light = false;
            for (const auto& r : frame_rows)
                light = light || (cellInt(r, "trafficlight_ref_link") == approach_link &&
                                  cellInt(r, "trafficlight_id") == ids.at("trafficlight 10/L1"));
            EXPECT_TRUE(light) << route.name << " frame " << f;
        }
        EXPECT_EQ(stop_frames, 5) << route.name;
    }
}

}  // namespace
}  // namespace egomap::test
