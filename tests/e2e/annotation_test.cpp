// Whole runs of egomap on a small fixture map: both outputs and both streams, byte for byte.
#include <gtest/gtest.h>

#include <map>

#include "support/test_support.h"

namespace egomap {

using test::kEgoMapHeader;
using test::kLaneMapHeader;
using test::kObjStateHeader;
using test::readFile;
using test::runEgomap;
using test::TempDir;

namespace {


// A straight link along +x with two lanes: lane 7 on it, lane 8 (with a repeated first vertex)
// 3.5 m to the left. Around x = 4 an intersection, a crosswalk and, at x = 8.5, a stop line;
// three lights ahead (sorted they come 502, 503, 501) and a sign at (6, 0.5).
std::map<std::string, std::string> fixtureMap() {
    return {
        {"hd_link.csv",
         "link_id,link_fc,link_type,link_speed_max,link_speed_min,link_direction,link_lanenum,link_coords\n"
         "100,2,3,60.9,0,1,2,\"[[0, 0], [20, 0]]\"\n"},
        {"hd_lane.csv",
         "lane_id,lane_length,lane_type,lane_width,lane_turn,lane_ref_link,lane_speed_max,lane_speed_min,"
         "lane_coords\n"
         "7,20,1,3.5,0,100,60,0,\"[[0, 0], [10, 0], [20, 0]]\"\n"
         "8,20,1,3.25,2,100,60,0,\"[[0, 3.5], [0, 3.5], [20, 3.5]]\"\n"},
        {"hd_intersections.csv",
         "inter_id,inter_type,inter_in_shape,inter_ref_link,inter_coords\n"
         "201,1,4,\"[100, 101]\",\"[[4.5, -2], [6, -2], [6, 5], [4.5, 5]]\"\n"},
        {"hd_crosswalks.csv",
         "cross_id,cross_coords\n"
         "41,\"[[3.5, -5], [4.5, -5], [4.5, 5], [3.5, 5]]\"\n"},
        {"hd_stopline.csv",
         "stopline_id,stopline_ref_link,stopline_ref_lane,stopline_color,stopline_type,stopline_coords\n"
         "300,100,\"[7, 8]\",1,2,\"[[8.5, -2], [8.5, 5]]\"\n"},
        {"hd_trafficlight.csv",
         "trafficlight_id,trafficlight_ref_link,trafficlight_ref_lane,trafficlight_type,trafficlight_head,"
         "trafficlight_coords\n"
         "501,100,\"[7]\",1,\"[1, 2]\",\"[[60, 10]]\"\n"
         "502,100,\"[8]\",2,\"[3]\",\"[[20, 8]]\"\n"
         "503,101,\"[7, 8]\",3,\"[4]\",\"[[40, -9], [41, -9]]\"\n"},
        {"hd_sign.csv",
         "sign_id,sign_type,sign_type1,sign_ref_link,sign_coords\n"
         "401,3,4,100,\"[[6, 0.5]]\"\n"},
    };
}

struct FixtureRun {
    TempDir dir;
    test::RunResult result;
    FixtureRun(const std::map<std::string, std::string>& map, const std::string& objState, const std::string& x,
        const std::string& y) {
        for (const auto& [name, text] : map) dir.write("map/" + name, text);
        dir.write("map/.keep", "");
        dir.write("data/ObjState.csv", objState);
        result = runEgomap({dir.file("map"), dir.file("data"), x, y});
    }
    std::string egoMap() const { return readFile(dir.file("data/EgoMap.csv")); }
    std::string laneMap() const { return readFile(dir.file("data/LaneMap.csv")); }
    std::string mapFile(const std::string& name) const { return dir.file("map/" + name); }
};

// Parts of EgoMap rows of the fixture.
const std::string kLane7 = "7,1,3.500000,0,";
const std::string kLane8 = "8,1,3.250000,2,";
const std::string kLink = "100,2,3,60,0,";
const std::string kLanePlaceholder = "50000,50002,50003.000000,50004,";
const std::string kLinkPlaceholder = "40000,40001,40002,180,0,";
const std::string kStop = "300,2,100,7,8.500000,-2.000000,8.500000,5.000000,";
const std::string kNoStop = "-1,-1,-1,-1,-1.000000,-1.000000,-1.000000,-1.000000,";
const std::vector<std::string> kLights = {"502,2,100,3,20.000000,8.000000,", "503,3,101,4,40.000000,-9.000000,",
                                          "501,1,100,1,60.000000,10.000000,"};
const std::vector<std::string> kNoLight = {"-1,-1,-1,-1,-1.000000,-1.000000,"};
const std::string kSign = "401,4,100,6.000000,0.500000\n";
const std::string kNoSign = "-1,-1,-1,-1.000000,-1.000000\n";

std::string rows(const std::string& ego, const std::string& laneAndLink, const std::string& areas,
                 const std::string& stop, const std::vector<std::string>& lights, const std::string& sign) {
    std::string text;
    for (const std::string& light : lights) text += ego + laneAndLink + areas + stop + light + sign;
    return text;
}

// LaneMap rows of lane 7, (0, 0), (10, 0), (20, 0) and 3.5 wide: one per segment.
std::string lane7Rows(const std::string& ego) {
    return ego + "7,3.500000,1,0.000000,0.000000,0.000000,1.750000,0.000000,-1.750000\n" + ego +
           "7,3.500000,1,10.000000,0.000000,10.000000,1.750000,10.000000,-1.750000\n";
}

}  // namespace

// The ego drives on lane 7, 7, 8, 7, leaves the map and comes back to lane 7; the offsets
// move the recorded positions onto the map.
TEST(Annotation, WholeRunOnTheFixtureMap) {
    FixtureRun run(fixtureMap(),
            kObjStateHeader +
                "0.0,1,1,-999,2000,0,10,0,0\n"
                "0.0,1,2,-990,2003.5,0,10,0,0\n"
                "0.1,2,1,-998,2000,0,10,0,0\n"
                "0.2,3,1,-997,2003.5,0,10,0,0\n"
                "0.3,4,1,-996,2000,0,10,0,0\n"
                "0.4,5,1,-500,2500,0,10,0,0\n"
                "0.5,6,1,-995,2000,0,10,0,0\n"
                "0.5,6,3,-995,2010,3.14,0,0,0\n",
            "1000", "-2000");
    EXPECT_EQ(run.result.status, 0);
    EXPECT_EQ(run.result.err, "");
    EXPECT_EQ(run.result.out,
              "simFrame1\nsimFrame1\nsimFrame2\nsimFrame3\n"
              "Warning: Zero length segment between points\n"
              "simFrame4\nsimFrame5\nsimFrame6\nsimFrame6\n");

    const std::string f1 = "0.000000,1.000000,1,1.000000,0.000000,0.000000,";
    const std::string f2 = "0.100000,2.000000,1,2.000000,0.000000,0.000000,";
    const std::string f3 = "0.200000,3.000000,1,3.000000,3.500000,0.000000,";
    const std::string f4 = "0.300000,4.000000,1,4.000000,0.000000,0.000000,";
    const std::string f5 = "0.400000,5.000000,1,500.000000,500.000000,0.000000,";
    const std::string f6 = "0.500000,6.000000,1,5.000000,0.000000,0.000000,";
    EXPECT_EQ(run.egoMap(), kEgoMapHeader + rows(f1, kLane7 + kLink, "10000,20000,", kNoStop, kLights, kNoSign) +
                                rows(f2, kLane7 + kLink, "10000,20000,", kNoStop, kLights, kSign) +
                                rows(f3, kLane8 + kLink, "10000,41,", kNoStop, kLights, kSign) +
                                rows(f4, kLane7 + kLink, "201,41,", kStop, kLights, kSign) +
                                rows(f5, kLanePlaceholder + kLinkPlaceholder, "10000,20000,", kNoStop, kNoLight,
                                     kNoSign) +
                                rows(f6, kLane7 + kLink, "201,41,", kStop, kLights, kSign));
    // Lane 8's repeated vertex gives the warning and no row; the placeholder lane of the
    // frame off the map writes nothing, so lane 7 is exported again when the ego is back.
    EXPECT_EQ(run.laneMap(), kLaneMapHeader + lane7Rows(f1) + f3 +
                                 "8,3.250000,1,0.000000,3.500000,0.000000,5.125000,0.000000,1.875000\n" +
                                 lane7Rows(f4) + lane7Rows(f6));
}

// Each table in turn is missing (or holds no rows): its reader and its query report it on
// every ego frame, and the rows take the not-found values. Without links or lanes no frame
// writes anything, so no lane is exported either.
TEST(Annotation, AnUnusableTableIsReportedOnEveryEgoFrame) {
    const std::string ego1 = "0.500000,6.000000,1,5.000000,0.000000,0.000000,";
    const std::string ego2 = "0.600000,7.000000,1,5.000000,0.000000,0.000000,";
    struct {
        const char* table;
        const char* content;  // nullptr: the file is missing
        std::string report;   // written once per ego frame; "@" stands for the table's path
        std::string areas, stop;
        std::vector<std::string> lights;
        std::string sign;
        bool written;
    } cases[] = {
        {"hd_link.csv", nullptr, "无法打开道路信息csv文件: @\n没有读取到道路信息。\n", "", "", {}, "", false},
        {"hd_lane.csv", nullptr, "无法打开车道信息csv文件: @\n没有读取到车道信息。\n", "", "", {}, "", false},
        {"hd_intersections.csv", nullptr, "无法打开路口信息csv文件: @\n没有读取到路口信息。\n", "-1,41,", kStop,
         kLights, kSign, true},
        {"hd_crosswalks.csv", nullptr, "无法打开人行横道信息csv文件: @\n没有读取到人行横道信息。\n", "201,-1,",
         kStop, kLights, kSign, true},
        {"hd_stopline.csv", nullptr, "无法打开停止线信息csv文件: @\n没有读取到车道停止线信息。\n", "201,41,",
         kNoStop, kLights, kSign, true},
        {"hd_trafficlight.csv", nullptr, "无法打开交通信号灯信息csv文件: @\n没有读取到交通信号灯信息。\n",
         "201,41,", kStop, kNoLight, kSign, true},
        {"hd_trafficlight.csv",
         "trafficlight_id,trafficlight_ref_link,trafficlight_ref_lane,trafficlight_type,trafficlight_head,"
         "trafficlight_coords\n",
         "没有读取到交通信号灯信息。\n", "201,41,", kStop, kNoLight, kSign, true},
        {"hd_sign.csv", nullptr, "无法打开交通标牌信息csv文件: @\n没有读取到交通标识牌信息。\n", "201,41,", kStop,
         kLights, kNoSign, true},
    };
    for (const auto& k : cases) {
        auto map = fixtureMap();
        if (k.content)
            map[k.table] = k.content;
        else
            map.erase(k.table);
        FixtureRun run(map,
                kObjStateHeader + "0.5,6,1,5,0,0,0,0,0\n0.5,6,2,9,9,0,0,0,0\n0.6,7,1,5,0,0,0,0,0\n", "0",
                "0");
        std::string report = k.report;
        if (report.find('@') != std::string::npos) report.replace(report.find('@'), 1, run.mapFile(k.table));
        EXPECT_EQ(run.result.status, 0) << k.table;
        EXPECT_EQ(run.result.out, "simFrame6\nsimFrame6\nsimFrame7\n") << k.table;
        EXPECT_EQ(run.result.err, report + report) << k.table;
        const std::string laneAndLink = kLane7 + kLink;
        EXPECT_EQ(run.egoMap(), k.written ? kEgoMapHeader + rows(ego1, laneAndLink, k.areas, k.stop, k.lights, k.sign) +
                                                rows(ego2, laneAndLink, k.areas, k.stop, k.lights, k.sign)
                                          : kEgoMapHeader)
            << k.table;
        EXPECT_EQ(run.laneMap(), k.written ? kLaneMapHeader + lane7Rows(ego1) : kLaneMapHeader) << k.table;
    }
}

}  // namespace egomap
