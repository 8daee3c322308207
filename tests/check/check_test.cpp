// egomap-check on fixture maps and recordings: every problem reported once, with its line
// and code, the readers' messages exactly as the run prints them, the offset suggestion.
#include "check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "check/check_fixtures.h"
#include "query/placeholders.h"
#include "report.h"
#include "support/test_support.h"
#include "synthetic_city.h"

namespace {

using check::CheckReport;
using check::CheckRequest;
using check::Finding;
using check::Severity;
using check_test::kBrokenMap;
using check_test::kCleanMap;
using check_test::writeMap;
using egomap::test::TempDir;

const std::string kEgoOnLane101 = egomap::test::kObjStateHeader + "0.0,1,1,10,0.5,0,0,0,0\n";

CheckReport check(const std::string& map, const std::string& data = "", const std::string& x = "0",
                  const std::string& y = "0") {
    CheckRequest request;
    request.mapDir = map;
    if (!data.empty()) request.dataDir = data;
    request.xOffsetText = x;
    request.yOffsetText = y;
    return check::runCheck(request);
}

const Finding* findCode(const CheckReport& report, const std::string& code) {
    for (const Finding& f : report.findings) {
        if (f.code == code) return &f;
    }
    return nullptr;
}

std::string listed(const CheckReport& report) {
    std::string text;
    for (const Finding& f : report.findings) text += f.file + ":" + std::to_string(f.line) + " " + f.code + "\n";
    return text;
}

TEST(Check, BrokenMapReportsEachProblemOnceWithItsLineAndCode) {
    TempDir dir;
    const std::string map = writeMap(dir, "map", kBrokenMap);
    const CheckReport report = check(map);
    struct Expected {
        const char* file;
        std::size_t line;
        const char* code;
        Severity severity;
    };
    const Expected expected[] = {
        {"hd_link.csv", 4, "id-beyond-32-bits", Severity::error},
        {"hd_link.csv", 5, "too-few-vertices", Severity::warning},
        {"hd_link.csv", 6, "speed-min-above-max", Severity::warning},
        {"hd_lane.csv", 3, "parse-error", Severity::error},
        {"hd_lane.csv", 4, "row-too-short", Severity::error},
        {"hd_lane.csv", 5, "duplicate-id", Severity::warning},
        {"hd_lane.csv", 6, "unknown-link", Severity::warning},
        {"hd_lane.csv", 7, "zero-length-segment", Severity::warning},
        {"hd_lane.csv", 8, "lane-far-from-link", Severity::warning},
        {"hd_lane.csv", 9, "lane-width", Severity::warning},
        {"hd_intersections.csv", 3, "polygon-too-few-vertices", Severity::warning},
        {"hd_crosswalks.csv", 1, "missing-column", Severity::error},
        {"hd_stopline.csv", 2, "invalid-ref", Severity::warning},
        {"hd_stopline.csv", 3, "far-from-map", Severity::warning},
        {"hd_trafficlight.csv", 3, "unknown-lane", Severity::warning},
        {"hd_sign.csv", 3, "bad-coordinate", Severity::warning},
        {"hd_arrow.csv", 0, "table-missing", Severity::warning},
    };
    std::string want;
    for (const Expected& e : expected) want += map + "/" + e.file + ":" + std::to_string(e.line) + " " + e.code + "\n";
    EXPECT_EQ(listed(report), want);  // in this order, nothing more, each once
    for (std::size_t i = 0; i < report.findings.size() && i < std::size(expected); ++i) {
        EXPECT_EQ(report.findings[i].severity, expected[i].severity) << expected[i].code;
    }
    EXPECT_EQ(check::exitStatus(report), 3);

    // What the messages say, where it matters which cell or which record.
    EXPECT_EQ(report.findings[0].text,
              "link_id '99999999999' does not fit in 32 bits; the run skips the row; egomap-import renumbers ids "
              "into 32 bits when it writes the tables, or renumber them yourself");
    EXPECT_EQ(report.findings[0].readerMessage,
              "解析错误，跳过行: 99999999999,2,1,60,20,1,2,\"[[0, 40], [100, 40]]\"\n错误信息: stoi");
    EXPECT_EQ(report.findings[3].text, "lane_width 'abc' is not a number; the run skips the row");
    EXPECT_EQ(report.findings[5].text,
              "id 101 is also on line 2; the run keeps both, and references to it are ambiguous");
    EXPECT_EQ(report.findings[11].readerMessage, "人行横道信息csv文件中未找到列名为 cross_coords 的列。");

    // The summary: rows, records, rows lost, findings per table.
    const check::TableSummary& lanes = report.tables[1];
    EXPECT_EQ(std::make_tuple(lanes.rows, lanes.records, lanes.lost, lanes.errors, lanes.warnings),
              std::make_tuple(8u, 6u, 2u, 2u, 5u));
    const check::TableSummary& crosswalks = report.tables[3];
    EXPECT_EQ(std::make_tuple(crosswalks.rows, crosswalks.records, crosswalks.lost), std::make_tuple(1u, 0u, 1u));
    EXPECT_FALSE(report.tables[7].present);
}

TEST(Check, CleanExampleMapAndDriveFindNothing) {
    const CheckReport report = check(EGOMAP_SOURCE_DIR "/examples/map", EGOMAP_SOURCE_DIR "/examples/data", "0", "0");
    EXPECT_EQ(listed(report), "");
    EXPECT_EQ(check::exitStatus(report), 0);
    ASSERT_TRUE(report.recording.has_value());
    EXPECT_EQ(report.recording->offsets.share, 1.0);
}

// The check's reader messages are the run's, line for line: the run prints them once per
// ego frame, so one ego frame prints each exactly once.
TEST(Check, ReaderMessagesAreTheRunsOwn) {
    TempDir dir;
    const std::string map = writeMap(dir, "map", kCleanMap,
                                     {{"hd_lane.csv", kBrokenMap.at("hd_lane.csv")},
                                      {"hd_stopline.csv", kBrokenMap.at("hd_stopline.csv")},
                                      {"hd_crosswalks.csv", kBrokenMap.at("hd_crosswalks.csv")}});
    dir.write("data/ObjState.csv", kEgoOnLane101);
    const egomap::test::RunResult run = egomap::test::runEgomap({map, dir.file("data"), "0", "0"});
    ASSERT_EQ(run.status, 0) << run.err;

    std::string fromCheck;
    for (const Finding& f : check(map).findings) {
        if (!f.readerMessage.empty()) fromCheck += f.readerMessage + "\n";
    }
    // The run adds the crosswalk query's own line for a table that yields nothing.
    const std::string queryLine = "没有读取到人行横道信息。\n";
    std::string runText = run.err;
    const std::size_t at = runText.find(queryLine);
    ASSERT_NE(at, std::string::npos) << runText;
    runText.erase(at, queryLine.size());
    EXPECT_EQ(runText, fromCheck);
}

// On generated hostile maps (broken tables, bad rows of every kind) the run's standard error
// of one ego frame is the check's reader messages, table by table in the run's query order,
// each table that yields nothing followed by its query's own line.
TEST(Check, HostileMapsGiveTheRunsMessages) {
    const char* const emptyLines[] = {egomap::kNoLinksRead,      egomap::kNoLanesRead,     egomap::kNoIntersectionsRead,
                                      egomap::kNoCrosswalksRead, egomap::kNoStoplinesRead, egomap::kNoTrafficlightsRead,
                                      egomap::kNoSignsRead};
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        TempDir dir;
        egomap::synth::CityConfig city;
        ASSERT_TRUE(egomap::synth::presetConfig("tiny", city));
        city.seed = seed;
        city.hostile = true;
        city.egoRows = 1;
        city.otherPlayers = 0;
        dir.write("map/.keep", "");
        dir.write("data/.keep", "");
        egomap::synth::writeCity(dir.file("map"), dir.file("data"), city);
        const egomap::test::RunResult run = egomap::test::runEgomap({dir.file("map"), dir.file("data"), "0", "0"});
        ASSERT_EQ(run.status, 0) << run.err;

        const CheckReport report = check(dir.file("map"));
        std::string fromCheck;
        for (std::size_t t = 0; t < std::size(emptyLines); ++t) {
            const std::string path = dir.file("map") + "/" + report.tables[t].file;
            for (const Finding& f : report.findings) {
                if (f.file == path && !f.readerMessage.empty()) fromCheck += f.readerMessage + "\n";
            }
            if (report.tables[t].records == 0) fromCheck += std::string(emptyLines[t]) + "\n";
        }
        EXPECT_EQ(run.err, fromCheck) << "seed " << seed;
    }
}

// Whole-table findings and the mistakes of a user's first hour, each on the clean map with
// one table or the command line changed.
TEST(Check, TableAndCommandLineMistakesAreNamed) {
    const std::string lanes = kCleanMap.at("hd_lane.csv");
    std::string crlfLanes;
    for (char c : lanes) crlfLanes += c == '\n' ? std::string("\r\n") : std::string(1, c);
    struct Case {
        const char* name;
        check_test::Tables changes;
        const char* x;
        const char* code;
        Severity severity;
        std::size_t line;
        const char* says;  // a part of the message
        bool withDrive;    // the case is about the recording's offsets
    } cases[] = {
        {"CRLF lane table",
         {{"hd_lane.csv", crlfLanes}},
         "0",
         "crlf-line-ends",
         Severity::error,
         1,
         "Windows line ends (CR LF): its last column name keeps the carriage return, so the run finds no column "
         "lane_coords and uses none of its 2 rows; convert with: sed -i 's/\\r$//' ",
         false},
        {"CRLF, last column not needed",
         {{"hd_sign.csv",
           "sign_id,sign_type,sign_type1,sign_ref_link,sign_coords,note\r\n6,1,12,10,\"[[13, 2]]\",a\r\n"}},
         "0",
         "crlf-line-ends",
         Severity::warning,
         1,
         "keeps a carriage return",
         false},
        {"byte-order mark",
         {{"hd_link.csv", "\xEF\xBB\xBF" + kCleanMap.at("hd_link.csv")}},
         "0",
         "byte-order-mark",
         Severity::error,
         1,
         "finds no column link_id and uses none of its 2 rows; remove it with: sed -i "
         "'1s/^\\xEF\\xBB\\xBF//' ",
         false},
        {"empty file", {{"hd_sign.csv", ""}}, "0", "table-empty", Severity::warning, 0, "no header", false},
        {"header only",
         {{"hd_crosswalks.csv", "cross_id,cross_coords\n"}},
         "0",
         "table-empty",
         Severity::warning,
         0,
         "a header and no rows",
         false},
        {"id list beyond 32 bits",
         {{"hd_stopline.csv",
           "stopline_id,stopline_ref_link,stopline_ref_lane,stopline_color,stopline_type,stopline_coords\n"
           "5,10,\"[101,99999999999]\",1,2,\"[[33, -1], [33, 5]]\"\n"}},
         "0",
         "id-beyond-32-bits",
         Severity::error,
         2,
         "an id in stopline_ref_lane '[101,99999999999]'",
         false},
        {"code list beyond 32 bits",
         {{"hd_trafficlight.csv",
           "trafficlight_id,trafficlight_ref_link,trafficlight_ref_lane,trafficlight_type,trafficlight_head,"
           "trafficlight_coords\n3,10,\"[101]\",4,\"[1,99999999999]\",\"[[80, 6], [81, 6], [81, 7]]\"\n"}},
         "0",
         "parse-error",
         Severity::error,
         2,
         "a value in trafficlight_head '[1,99999999999]' is out of range",
         false},
        {"offset with a comma",
         {},
         "1,5",
         "offset-trailing-text",
         Severity::warning,
         0,
         "X_OFFSET '1,5' is read as 1:",
         true},
        {"offset without a number",
         {},
         "abc",
         "offset-not-a-number",
         Severity::error,
         0,
         "X_OFFSET 'abc' is not a number",
         true},
        {"offsets that miss the map",
         {},
         "1e6",
         "no-ego-frame-matched",
         Severity::error,
         0,
         "no ego row lies within 10 m of a lane after the offsets 1000000.000 0.000: the run would match no ego frame",
         true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string map = writeMap(dir, "map", kCleanMap, c.changes);
        dir.write("data/ObjState.csv", kEgoOnLane101);
        const CheckReport report = c.withDrive ? check(map, dir.file("data"), c.x, "0") : check(map);
        ASSERT_EQ(report.findings.size(), 1u) << c.name << "\n" << listed(report);
        const Finding& f = report.findings[0];
        EXPECT_EQ(f.code, c.code) << c.name;
        EXPECT_EQ(f.severity, c.severity) << c.name;
        EXPECT_EQ(f.line, c.line) << c.name;
        EXPECT_NE(f.text.find(c.says), std::string::npos) << c.name << ": " << f.text;
    }
}

TEST(Check, RecordingProblemsAreNamedWithTheirLines) {
    const std::string h = egomap::test::kObjStateHeader;
    struct Case {
        const char* name;
        std::string objState;
        const char* code;
        std::size_t line;
        const char* readerMessagePart;
    } cases[] = {
        {"back in time", h + "0.2,2,1,10,0.5,0,0,0,0\n0.1,1,2,0,0,0,0,0,0\n0.1,1,1,11,0.5,0,0,0,0\n",
         "frames-out-of-order", 4, ""},
        {"repeated frame", h + "0.1,1,1,10,0.5,0,0,0,0\n0.1,1,1,11,0.5,0,0,0,0\n", "frame-repeated", 3, ""},
        {"bad field", h + "0.1,1,1,10,0.5,0,0,0,0\n0.2,2,1,x,0.5,0,0,0,0\n", "objstate-error", 3,
         "contains an invalid digit in column \"posX\""},
        {"missing column", "simTime,simFrame,playerId,posX,posY\n", "objstate-error", 1, "Missing column"},
        {"no ego rows", h + "0.1,1,2,10,0.5,0,0,0,0\n", "no-ego-rows", 0, ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string map = writeMap(dir, "map", kCleanMap);
        dir.write("data/ObjState.csv", c.objState);
        const CheckReport report = check(map, dir.file("data"));
        ASSERT_EQ(report.findings.size(), 1u) << c.name << "\n" << listed(report);
        EXPECT_EQ(report.findings[0].code, c.code) << c.name;
        EXPECT_EQ(report.findings[0].file, dir.file("data") + "/ObjState.csv") << c.name;
        EXPECT_EQ(report.findings[0].line, c.line) << c.name;
        EXPECT_NE(report.findings[0].readerMessage.find(c.readerMessagePart), std::string::npos) << c.name;
    }
}

TEST(Check, SwappedFoldersAreNamed) {
    TempDir dir;
    writeMap(dir, "map", kCleanMap);
    dir.write("data/ObjState.csv", kEgoOnLane101);
    const CheckReport report = check(dir.file("data"), dir.file("map"));
    const Finding* f = findCode(report, "no-map-tables");
    ASSERT_NE(f, nullptr) << listed(report);
    EXPECT_EQ(f->severity, Severity::error);
    EXPECT_NE(f->text.find("are MAP_DIR and DATA_DIR swapped?"), std::string::npos);
}

// Offsets off by a shift come back as the offsets that put the drive on its lanes.
TEST(Check, SuggestedOffsetsFindTheTrueOnes) {
    TempDir dir;
    egomap::synth::CityConfig city;
    ASSERT_TRUE(egomap::synth::presetConfig("small", city));
    dir.write("city/map/.keep", "");
    dir.write("city/data/.keep", "");
    egomap::synth::writeCity(dir.file("city/map"), dir.file("city/data"), city);
    struct Case {
        std::string map, data;
        double trueX, trueY, offX, offY;
    } cases[] = {
        {EGOMAP_SOURCE_DIR "/examples/map", EGOMAP_SOURCE_DIR "/examples/data", 0, 0, 30, -12},
        {EGOMAP_SOURCE_DIR "/examples/map", EGOMAP_SOURCE_DIR "/examples/data", 0, 0, -30, 12},
        {dir.file("city/map"), dir.file("city/data"), city.originX, city.originY, 30, -12},
    };
    for (const Case& c : cases) {
        const CheckReport report =
            check(c.map, c.data, std::to_string(c.trueX + c.offX), std::to_string(c.trueY + c.offY));
        ASSERT_TRUE(report.recording.has_value());
        const check::OffsetCheck& o = report.recording->offsets;
        ASSERT_TRUE(o.suggested) << c.map;
        EXPECT_LT(std::hypot(o.suggestedX - c.trueX, o.suggestedY - c.trueY), 0.5)
            << c.map << ": " << o.suggestedX << " " << o.suggestedY;
        EXPECT_GE(o.suggestedShare, check::kGoodShare);
        // Wrong offsets are an error, whether few rows are matched or many on the wrong lanes.
        const Finding* f = findCode(report, o.share < check::kGoodShare ? "offsets-wrong" : "offsets-shifted");
        ASSERT_NE(f, nullptr) << listed(report);
        EXPECT_EQ(f->severity, Severity::error);
        EXPECT_NE(f->text.find("with the offsets"), std::string::npos) << f->text;
    }
}

// On a straight road every shift along it fits: the suggestion mends the offsets across the
// road and keeps them along it, and says the shift along is open.
TEST(Check, StraightDriveKeepsTheGivenOffsetsAlongItsRoad) {
    TempDir dir;
    const std::string map =
        writeMap(dir, "map", kCleanMap,
                 {{"hd_link.csv",
                   "link_id,link_fc,link_type,link_speed_max,link_speed_min,link_direction,link_lanenum,link_coords\n"
                   "10,2,1,60,20,1,1,\"[[0, 0], [1000, 0]]\"\n"},
                  {"hd_lane.csv",
                   "lane_id,lane_length,lane_type,lane_width,lane_turn,lane_ref_link,lane_speed_max,lane_speed_min,"
                   "lane_coords\n101,1000.0,1,3.5,0,10,60,20,\"[[0, 0.5], [1000, 0.5]]\"\n"}});
    std::string drive = egomap::test::kObjStateHeader;
    for (int i = 0; i < 60; ++i) {
        drive += std::to_string(0.1 * i) + "," + std::to_string(i) + ",1," + std::to_string(300 + i) + ",0.5,0,0,0,0\n";
    }
    dir.write("data/ObjState.csv", drive);
    const CheckReport report = check(map, dir.file("data"), "30", "-12");
    const check::OffsetCheck& o = report.recording->offsets;
    ASSERT_TRUE(o.suggested) << listed(report);
    EXPECT_TRUE(o.alongUncertain);
    EXPECT_NEAR(o.suggestedY, 0.0, 0.5);
    EXPECT_NEAR(o.suggestedX, 30.0, 1.0);
    ASSERT_NE(findCode(report, "no-ego-frame-matched"), nullptr) << listed(report);
}

TEST(Check, JsonStringsEscapeAndKeepUtf8) {
    EXPECT_EQ(check::jsonString("a\"b\\c\nd\r\x01"), "\"a\\\"b\\\\c\\nd\\r\\u0001\"");
    EXPECT_EQ(check::jsonString("车道 ok"), "\"车道 ok\"");
    EXPECT_EQ(check::jsonString("bad \xFF byte"), "\"bad \\ufffd byte\"");
}

}  // namespace
