// egomap-check on fixture maps and recordings: every problem reported once, with its line
// and code, the readers' messages exactly as the run prints them, the offset suggestion.
#include "check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "check/check_fixtures.h"
#include "import/lanelet2/osm_fixtures.h"
#include "import/xodr_fixtures.h"
#include "query/placeholders.h"
#include "report.h"
#include "support/small_fs.h"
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

// A recording of one ego row: playerId 1 at (10, 0.5), on the centre line of lane 101, which runs
// along y 0.5 from x 0 to 100. The comparison with the run's messages needs a single ego row,
// since more rows would print the messages more often.
const std::string kEgoOnLane101 = egomap::test::kObjStateHeader + "0.0,1,1,10,0.5,0,0,0,0\n";

// With data left empty the request gets no data folder, so the map is checked alone. The offsets
// go in as text, not as numbers, because how they are parsed is tested as well, with "1,5" and
// "abc" below.
CheckReport check(const std::string& map, const std::string& data = "", const std::string& x = "0",
                  const std::string& y = "0") {
    CheckRequest request;
    request.mapDir = map;
    if (!data.empty()) request.dataDir = data;
    request.xOffsetText = x;
    request.yOffsetText = y;
    return check::runCheck(request);
}

// Gives the first finding with this code, or nullptr. The pointer leads into report.findings, so
// the report must be a named object that outlives it, not the temporary a call to check() returns.
const Finding* findCode(const CheckReport& report, const std::string& code) {
    for (const Finding& f : report.findings) {
        if (f.code == code) return &f;
    }
    return nullptr;
}

// Writes the findings in the report's own order, one "file:line code" to a line, so that a single
// string comparison covers order, number and repeats. It doubles as the failure message of many
// assertions below.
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
    // EXPECT_EQ above does not stop the test, so the index is held within both lists: a report
    // with more or fewer findings must not be read past its end, nor the expected array.
    for (std::size_t i = 0; i < report.findings.size() && i < std::size(expected); ++i) {
        EXPECT_EQ(report.findings[i].severity, expected[i].severity) << expected[i].code;
    }
    // 3 is the status of a report that holds an error, whatever warnings come with it. Further
    // down, a report with nothing but notes gives 0, and one with a table-empty warning gives 1.
    EXPECT_EQ(check::exitStatus(report), 3);

    // What the messages say, where it matters which cell or which record.
    EXPECT_EQ(report.findings[0].text,
              "link_id '99999999999' does not fit in 32 bits; the run skips the row; egomap-import " + map + " " + map +
                  "-32bit writes the map with its ids renumbered into 32 bits (egomap_ids.csv maps them back)");
    // The reader's message quotes the row as it stands and ends in the text of the caught
    // exception, which for a number out of range in std::stoi is just the function's name with
    // libstdc++. Another standard library may word it differently.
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
    // The crosswalk header says cross_coordinates where the reader wants cross_coords, so the
    // table's one row is counted but lost, and no record comes of it.
    EXPECT_EQ(std::make_tuple(crosswalks.rows, crosswalks.records, crosswalks.lost), std::make_tuple(1u, 0u, 1u));
    // Tables keep their place in the summary even when the file does not exist: index 7 is
    // hd_arrow.csv, which kBrokenMap leaves out.
    EXPECT_FALSE(report.tables[7].present);
}

// Findings on one line come in the order they are found: the reader's first, then the map's
// own checks in theirs.
TEST(Check, FindingsOfOneLineKeepTheReadersFirst) {
    TempDir dir;
    // One stop line with three problems: x in its lane list is no id, link 77 is not in the map,
    // and neither is lane 555. The bad entry does not hide the good one beside it: 555 is still
    // looked up, or unknown-lane would not be reported.
    const std::string map =
        writeMap(dir, "map", kCleanMap,
                 {{"hd_stopline.csv",
                   "stopline_id,stopline_ref_link,stopline_ref_lane,stopline_color,stopline_type,stopline_coords\n"
                   "5,77,\"[555,x]\",1,2,\"[[33, -1], [33, 5]]\"\n"}});
    const CheckReport report = check(map);
    const std::string at = map + "/hd_stopline.csv:2 ";
    EXPECT_EQ(listed(report), at + "invalid-ref\n" + at + "unknown-link\n" + at + "unknown-lane\n");
}

TEST(Check, CleanExampleMapAndDriveFindNothing) {
    const CheckReport report = check(EGOMAP_SOURCE_DIR "/examples/map", EGOMAP_SOURCE_DIR "/examples/data", "0", "0");
    EXPECT_EQ(listed(report), "");
    EXPECT_EQ(check::exitStatus(report), 0);
    // ASSERT and not EXPECT: with no recording in the report the next line would dereference an
    // empty optional, which is undefined.
    ASSERT_TRUE(report.recording.has_value());
    // Exact equality on a double holds here because the share is a full one, 1.0; any row left out
    // would bring it below.
    EXPECT_EQ(report.recording->offsets.share, 1.0);
}

// The check's reader messages are the run's, line for line: the run prints them once per
// ego frame, so one ego frame prints each exactly once.
TEST(Check, ReaderMessagesAreTheRunsOwn) {
    TempDir dir;
    // Three tables of the broken map go into the clean one: bad lane rows, a bad lane list in a
    // stop line, and a crosswalk header without its column. That gives messages about single rows,
    // single cells and a whole table.
    const std::string map = writeMap(dir, "map", kCleanMap,
                                     {{"hd_lane.csv", kBrokenMap.at("hd_lane.csv")},
                                      {"hd_stopline.csv", kBrokenMap.at("hd_stopline.csv")},
                                      {"hd_crosswalks.csv", kBrokenMap.at("hd_crosswalks.csv")}});
    dir.write("data/ObjState.csv", kEgoOnLane101);
    const egomap::test::RunResult run = egomap::test::runEgomap({map, dir.file("data"), "0", "0"});
    // Skipped rows and unusable tables do not fail the run; it still ends with 0. A run that
    // stopped early would leave run.err without the messages compared below.
    ASSERT_EQ(run.status, 0) << run.err;

    std::string fromCheck;
    for (const Finding& f : check(map).findings) {
        // Findings without a reader message, such as duplicate-id or lane-width, are the check's
        // own judgement. The run prints nothing for them, so they stay out of the comparison.
        if (!f.readerMessage.empty()) fromCheck += f.readerMessage + "\n";
    }
    // The run adds the crosswalk query's own line for a table that yields nothing.
    const std::string queryLine = "没有读取到人行横道信息。\n";
    std::string runText = run.err;
    const std::size_t at = runText.find(queryLine);
    // Must stop the test when the line is not found: erase() called with npos would throw
    // std::out_of_range.
    ASSERT_NE(at, std::string::npos) << runText;
    // Takes out one occurrence. Were the run to print the line twice for its one ego frame, the
    // second would remain and the comparison would fail.
    runText.erase(at, queryLine.size());
    EXPECT_EQ(runText, fromCheck);
}

// On generated hostile maps (broken tables, bad rows of every kind) the run's standard error
// of one ego frame is the check's reader messages, table by table in the run's query order,
// each table that yields nothing followed by its query's own line (which the finding of a
// header-only table carries itself).
TEST(Check, HostileMapsGiveTheRunsMessages) {
    // Index t picks both a line here and report.tables[t], so the two orders have to match: links,
    // lanes, intersections, crosswalks, stop lines, traffic lights, signs. The arrow table, index
    // 7, has no such line, and the loop below ends before it.
    const char* const emptyLines[] = {egomap::kNoLinksRead,      egomap::kNoLanesRead,     egomap::kNoIntersectionsRead,
                                      egomap::kNoCrosswalksRead, egomap::kNoStoplinesRead, egomap::kNoTrafficlightsRead,
                                      egomap::kNoSignsRead};
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        TempDir dir;
        egomap::synth::CityConfig city;
        ASSERT_TRUE(egomap::synth::presetConfig("tiny", city));
        city.seed = seed;
        city.hostile = true;
        // The run reads out its messages on every ego frame while the check gives them once, so a
        // second ego row would make run.err twice as long as the text built from the report.
        city.egoRows = 1;
        city.otherPlayers = 0;
        // Writing a file into each folder makes both exist before writeCity() is given their
        // paths. The .keep files are no map tables and lead to no finding.
        dir.write("map/.keep", "");
        dir.write("data/.keep", "");
        egomap::synth::writeCity(dir.file("map"), dir.file("data"), city);
        const egomap::test::RunResult run = egomap::test::runEgomap({dir.file("map"), dir.file("data"), "0", "0"});
        // Even hostile tables must not end the run with an error; the seed is not named here, but
        // the loop goes through them in order from 1.
        ASSERT_EQ(run.status, 0) << run.err;

        const CheckReport report = check(dir.file("map"));
        std::string fromCheck;
        for (std::size_t t = 0; t < std::size(emptyLines); ++t) {
            const std::string path = dir.file("map") + "/" + report.tables[t].file;
            bool queryLineGiven = false;  // a header-only table's finding carries it
            // One pass over the findings does two things for table t: it gathers the reader
            // messages in report order, and it notes whether one of them already is the query's
            // own line.
            for (const Finding& f : report.findings) {
                if (f.file == path && !f.readerMessage.empty()) fromCheck += f.readerMessage + "\n";
                queryLineGiven = queryLineGiven || (f.file == path && f.readerMessage == emptyLines[t]);
            }
            // The line is added after the table's other messages, as the run prints it once the
            // reading is done. A header-only table has 0 records too, but its finding has supplied
            // the line already; adding it again would count it twice.
            if (report.tables[t].records == 0 && !queryLineGiven) fromCheck += std::string(emptyLines[t]) + "\n";
        }
        EXPECT_EQ(run.err, fromCheck) << "seed " << seed;
    }
}

// Whole-table findings and the mistakes of a user's first hour, each on the clean map with
// one table or the command line changed.
TEST(Check, TableAndCommandLineMistakesAreNamed) {
    const std::string lanes = kCleanMap.at("hd_lane.csv");
    std::string crlfLanes;
    // The carriage return lands on the end of each line, so the last header name becomes
    // lane_coords plus CR. The run needs that column, hence an error. In the sign case below it
    // lands on the column note, which is not needed, hence a warning.
    for (char c : lanes) crlfLanes += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // An empty says accepts any message, since find("") gives 0. The fields x and withDrive belong
    // together: x reaches the check only where withDrive is true. For most cases the map alone is
    // checked and x is a filler.
    struct Case {
        const char* name;
        check_test::Tables changes;
        const char* x;
        const char* code;
        Severity severity;
        std::size_t line;
        const char* says;  // a part of the message
        bool withDrive;    // the case is about the recording's offsets
        // Total of the findings in the case, 1 unless the row ends in another number. The lane
        // table without rows has 2: the finding named by code, and one more beside it.
        std::size_t findings = 1;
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
        {"sign table without its coordinates",
         {{"hd_sign.csv", "sign_id,sign_type,sign_type1,sign_ref_link\n6,1,12,10\n"}},
         "0",
         "missing-column",
         Severity::error,
         1,
         "sign_coords",
         false},
        {"link far away",
         {{"hd_link.csv", kCleanMap.at("hd_link.csv") + "12,2,1,60,20,1,2,\"[[90000, 90000], [90100, 90000]]\"\n"}},
         "0",
         "far-from-map",
         Severity::warning,
         4,
         "",
         false},
        {"lane widths of 0.3 m and 0 m: only the second warned",
         {{"hd_lane.csv",
           "lane_id,lane_length,lane_type,lane_width,lane_turn,lane_ref_link,lane_speed_max,lane_speed_min,"
           "lane_coords\n101,100.0,1,0.3,0,10,60,20,\"[[0, 0.5], [100, 0.5]]\"\n"
           "102,100.0,2,0,1,11,60,0,\"[[0, 3.5], [100, 3.5]]\"\n"}},
         "0",
         "lane-width",
         Severity::warning,
         3,
         "",
         false},
        {"links but no lanes",
         {{"hd_lane.csv", lanes.substr(0, lanes.find('\n') + 1)}},
         "0",
         "no-ego-frame-matched",
         Severity::error,
         0,
         "the lane table yields no records: the run writes no EgoMap.csv row for any of the 1 ego rows",
         true,
         2},
        {"light for a lane of another link",
         {{"hd_trafficlight.csv",
           "trafficlight_id,trafficlight_ref_link,trafficlight_ref_lane,trafficlight_type,trafficlight_head,"
           "trafficlight_coords\n3,10,\"[102]\",4,\"[1]\",\"[[80, 6], [81, 6], [81, 7]]\"\n"}},
         "0",
         "ref-lane-off-link",
         Severity::warning,
         2,
         "trafficlight_ref_lane 102 is a lane of link 11, not of trafficlight_ref_link 10",
         false},
        {"stop line on a link without lanes",
         {{"hd_link.csv", kCleanMap.at("hd_link.csv") + "12,3,1,80,0,2,1,\"[[0, 7], [100, 7]]\"\n"},
          {"hd_stopline.csv",
           "stopline_id,stopline_ref_link,stopline_ref_lane,stopline_color,stopline_type,stopline_coords\n"
           "5,12,\"[]\",1,2,\"[[33, -1], [33, 5]]\"\n"}},
         "0",
         "ref-link-without-lanes",
         Severity::warning,
         2,
         "stopline_ref_link 12 has no lane",
         false},
        {"lane ending 2 m short of the lane that continues it",
         {{"hd_lane.csv", lanes + "103,48.0,1,3.5,0,10,60,20,\"[[102, 0.5], [150, 0.5]]\"\n"}},
         "0",
         "lane-ends-in-gap",
         Severity::warning,
         2,
         "lane 101 has no next lane, but lane 103 starts 2.0 m beyond its end (lanes join within 0.5 m), running "
         "its way: a gap in the map?",
         false},
        {"lane graph without the next of a lane 2 m short of the lane ahead",
         {{"hd_lane.csv", lanes + "103,48.0,1,3.5,0,10,60,20,\"[[102, 0.5], [150, 0.5]]\"\n"},
          {"hd_lane_graph.csv", "lane_id,relation,other_lane_id\n101,left,102\n"}},
         "0",
         "lane-ends-in-gap",
         Severity::warning,
         2,
         "lane 101 has no next lane, but lane 103 starts 2.0 m beyond its end",
         false},
        {"lane graph row refused",
         {{"hd_lane_graph.csv", "lane_id,relation,other_lane_id\n101,left,102\n101,ahead,102\n"}},
         "0",
         "lane-graph-bad-row",
         Severity::warning,
         3,
         "not a lane id, a relation (next, left, right, opposite) and a lane id",
         false},
        {"lane graph header without its columns",
         {{"hd_lane_graph.csv", "lane,relation,other\n101,left,102\n"}},
         "0",
         "lane-graph-bad-header",
         Severity::warning,
         1,
         "infers the graph from the lanes' geometry",
         false},
        {"lane graph that is a folder",
         {{"hd_lane_graph.csv/.keep", ""}},
         "0",
         "lane-graph-unreadable",
         Severity::warning,
         0,
         "hd_lane_graph.csv: not a file; the graph is inferred instead by egomap-track",
         false},
        {"lane graph naming a lane the map lacks",
         {{"hd_lane_graph.csv", "lane_id,relation,other_lane_id\n101,left,102\n101,next,999\n"}},
         "0",
         "lane-graph-unknown-lane",
         Severity::warning,
         3,
         "the next relation names other_lane_id 999 that the map does not have",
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
        {"offsets that put the drive beside the map",
         {},
         "1e6",
         "no-ego-frame-matched",
         Severity::error,
         0,
         "no ego row lies within 10 m of a lane after the offsets 1000000.000 0.000: the run would match no ego "
         "frame; the drive lies at x 1000010 to 1000010, y 0 to 0, the map's lanes at x 0 to 100, y 0 to 4",
         true},
    };
    // The messages can be traced by hand. Lane 101 ends at (100, 0.5) and lane 103 starts at (102,
    // 0.5), hence the gap of 2.0 m. With X_OFFSET 1e6 the ego's x of 10 becomes 1000010, and the
    // lanes' y range of 0.5 to 3.5 shows as 0 to 4, as halves rounded to the even number do.
    for (const Case& c : cases) {
        TempDir dir;
        const std::string map = writeMap(dir, "map", kCleanMap, c.changes);
        dir.write("data/ObjState.csv", kEgoOnLane101);
        // A case that is not about the drive gives no data folder, so nothing found in a recording
        // can add to the number of findings checked next.
        const CheckReport report = c.withDrive ? check(map, dir.file("data"), c.x, "0") : check(map);
        ASSERT_EQ(report.findings.size(), c.findings) << c.name << "\n" << listed(report);
        // Checked for nullptr before the reference below is taken from the same call; ASSERT
        // leaves the test here, so the dereference is not reached without a finding.
        ASSERT_NE(findCode(report, c.code), nullptr) << c.name << "\n" << listed(report);
        const Finding& f = *findCode(report, c.code);
        EXPECT_EQ(f.severity, c.severity) << c.name;
        EXPECT_EQ(f.line, c.line) << c.name;
        EXPECT_NE(f.text.find(c.says), std::string::npos) << c.name << ": " << f.text;
    }
}

// A lane without a next ends in a gap only where a lane running its way starts a little ahead
// of its end and in line with it; the summary says where the graph came from.
TEST(Check, LaneEndsInAGapOnlyWhereALaneStartsAheadInLine) {
    // Distances are measured from the end of lane 101, (100, 0.5), where it heads along +x: a
    // start at x 100.3 is 0.3 m on and joined, one at 105.5 is 5.5 m on. The turn follows lane
    // 103's own direction: from (102, 0.5) to (112, 17.8) it goes 10 on and 17.3 aside, about 60
    // degrees; to (112, 6.3) it goes 5.8 aside, about 30.
    struct Case {
        const char* name;
        const char* next;  // lane 103's centre line
        bool gap;
    } cases[] = {
        {"joined within 0.5 m", "[[100.3, 0.5], [150, 0.5]]", false},
        {"4.9 m ahead", "[[104.9, 0.5], [150, 0.5]]", true},
        {"beyond 5 m", "[[105.5, 0.5], [150, 0.5]]", false},
        {"ahead but a lane aside", "[[102, -3], [150, -3]]", false},
        {"ahead, running the other way", "[[150, 0.5], [102, 0.5]]", false},
        {"ahead, turning off by 60 degrees", "[[102, 0.5], [112, 17.8]]", false},
        {"ahead, turning by 30 degrees", "[[102, 0.5], [112, 6.3]]", true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string lanes = kCleanMap.at("hd_lane.csv") + "103,50.0,1,3.5,0,10,60,20,\"" + c.next + "\"\n";
        const std::string map = writeMap(dir, "map", kCleanMap, {{"hd_lane.csv", lanes}});
        const CheckReport report = check(map);
        // Looks for this one code and not at the number of findings, so a lane 103 that brings up
        // something else as well does not fail the case.
        EXPECT_EQ(findCode(report, "lane-ends-in-gap") != nullptr, c.gap) << c.name << "\n" << listed(report);
        // The clean map has no hd_lane_graph.csv, so the graph was inferred from the lanes'
        // geometry.
        EXPECT_FALSE(report.laneGraph.fromTable) << c.name;
    }
    TempDir dir;
    const std::string map =
        writeMap(dir, "map", kCleanMap, {{"hd_lane_graph.csv", "lane_id,relation,other_lane_id\n101,left,102\n"}});
    const CheckReport report = check(map);
    EXPECT_EQ(listed(report), "");
    EXPECT_TRUE(report.laneGraph.fromTable);
    // Relations are counted as the table states them: "101,left,102" is one, and nothing is added
    // for the way back from 102 to 101.
    EXPECT_EQ(report.laneGraph.relations, 1u);
    std::ostringstream text, json;
    check::writeTextReport(text, report);
    check::writeJsonReport(json, report);
    // The leading line break pins the match to the start of a line. The singular "relation"
    // matters too: a count of 1 must not be written as a plural.
    EXPECT_NE(text.str().find("\nlane graph            read from hd_lane_graph.csv: 1 relation\n"), std::string::npos)
        << text.str();
    EXPECT_NE(json.str().find("\"lane_graph\": {\"source\": \"table\", \"relations\": 1}"), std::string::npos);
}

// A map egomap-import has just written checks clean: a table it wrote with a header alone,
// because its source has nothing of that kind, is a note (with the query's line the run
// prints for it), not a warning. One emptied after the import stays a warning.
TEST(Check, FreshImportChecksClean) {
    struct Case {
        const char* name;
        std::string file;     // the import's source, written as is
        std::string source;   // its text; empty: the file exists already
        const char* emptied;  // a table made header-only after the import, or nullptr
        // Number of header-only tables expected as notes. A map has eight tables; the two roads
        // fill hd_link.csv and hd_lane.csv alone, which leaves 6. The crossing has something for
        // each table, so its only empty one is the one emptied here, and that is not a note.
        std::size_t notes;
        int status;
    } cases[] = {
        {"OpenDRIVE road, links and lanes only", "road.xodr",
         egomap::test::xodrDocument(egomap::test::xodrStraightRoad()), nullptr, 6, 0},
        {"Lanelet2 road", "road.osm", egomap::test::twoLaneRoad(true), nullptr, 6, 0},
        {"the example crossing, its sign table emptied", EGOMAP_SOURCE_DIR "/examples/opendrive/crossing.xodr", "",
         "hd_sign.csv", 0, 1},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // A case with source text has it written into the temporary folder and uses the path that
        // write() returns; the crossing is read where it lies in the source tree.
        const std::string source = c.source.empty() ? c.file : dir.write(c.file, c.source);
        const egomap::test::RunResult imported =
            egomap::test::runProgram({EGOMAP_IMPORT_BINARY, source, dir.file("map")});
        ASSERT_EQ(imported.status, 0) << c.name << ": " << imported.err;
        if (c.emptied != nullptr) {
            const std::string table = egomap::test::readFile(dir.file("map/") + c.emptied);
            // Keeps the text up to and including the first line break, the header. A header alone
            // is also what the import leaves for a kind its source lacks, yet here the check has
            // to tell that the rows went away afterwards.
            dir.write(std::string("map/") + c.emptied, table.substr(0, table.find('\n') + 1));
        }
        const CheckReport report = check(dir.file("map"));
        // Notes do not raise the status: the two roads have six of them and still give 0. Warnings
        // or errors, which the loop below passes over, would show up here.
        EXPECT_EQ(check::exitStatus(report), c.status) << c.name << "\n" << listed(report);
        std::size_t notes = 0;
        for (const Finding& f : report.findings) {
            if (f.severity != Severity::note) continue;
            ++notes;
            EXPECT_EQ(f.code, "table-empty") << c.name;
            EXPECT_NE(f.text.find("egomap-import found no "), std::string::npos) << f.text;
            // A note still has to carry the run's line for the empty table, or the comparison of
            // the check's messages with the run's would lose it.
            EXPECT_FALSE(f.readerMessage.empty()) << c.name << ": " << f.file;
        }
        EXPECT_EQ(notes, c.notes) << c.name << "\n" << listed(report);
        if (c.emptied != nullptr) {
            const Finding* f = findCode(report, "table-empty");
            ASSERT_NE(f, nullptr) << listed(report);
            EXPECT_EQ(f->severity, Severity::warning);
            EXPECT_EQ(f->readerMessage, egomap::kNoSignsRead);
        }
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
        // Exactly one finding each: a header without its columns is reported as objstate-error and
        // does not bring no-ego-rows along, though no row could be read. An empty
        // readerMessagePart accepts any message.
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
    // The two folders are handed over the wrong way round: the map folder given holds just
    // ObjState.csv. Other findings may come with it, so the code is looked up instead of the whole
    // list being compared.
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
    // trueX and trueY are the offsets that put the drive on its lanes, offX and offY the error
    // added to them. The example map needs 0 0, while the generated city needs its origin, so the
    // suggestion is also tried where the true offsets come from the city's configuration.
    struct Case {
        std::string map, data;
        double trueX, trueY, offX, offY;
    } cases[] = {
        {EGOMAP_SOURCE_DIR "/examples/map", EGOMAP_SOURCE_DIR "/examples/data", 0, 0, 30, -12},
        {EGOMAP_SOURCE_DIR "/examples/map", EGOMAP_SOURCE_DIR "/examples/data", 0, 0, -30, 12},
        {EGOMAP_SOURCE_DIR "/examples/map", EGOMAP_SOURCE_DIR "/examples/data", 0, 0, 2, -3.5},  // a lane off
        {dir.file("city/map"), dir.file("city/data"), city.originX, city.originY, 30, -12},
    };
    for (const Case& c : cases) {
        const CheckReport report =
            check(c.map, c.data, std::to_string(c.trueX + c.offX), std::to_string(c.trueY + c.offY));
        ASSERT_TRUE(report.recording.has_value());
        const check::OffsetCheck& o = report.recording->offsets;
        ASSERT_TRUE(o.suggested) << c.map;
        // The distance is taken in the plane, so the errors in x and y together stay below half a
        // metre, far less than the 3.5 m between neighbouring lanes that the third case is off by.
        EXPECT_LT(std::hypot(o.suggestedX - c.trueX, o.suggestedY - c.trueY), 0.5)
            << c.map << ": " << o.suggestedX << " " << o.suggestedY;
        EXPECT_GE(o.suggestedShare, check::kGoodShare);
        // Wrong offsets are an error, whether few rows are matched or many on the wrong lanes.
        const Finding* f = findCode(report, o.share < check::kGoodShare ? "offsets-wrong" : "offsets-shifted");
        ASSERT_NE(f, nullptr) << listed(report);
        EXPECT_EQ(f->severity, Severity::error);
        EXPECT_NE(f->text.find("with the offsets"), std::string::npos) << f->text;
        // "off by" is the offsets given less the true ones, in x and in y.
        const std::size_t by = f->text.find("the offsets look off by ");
        // The phrase has to appear exactly when the given offsets already match a good share of
        // rows, the offsets-shifted case, and must not appear with offsets-wrong.
        EXPECT_EQ(by != std::string::npos, o.share >= check::kGoodShare) << f->text;
        if (by != std::string::npos) {
            // 24 is the length of the phrase searched for above, its last blank included, so
            // reading starts at the first number. If the phrase changes, this number has to change
            // with it.
            std::istringstream numbers(f->text.substr(by + 24));
            double dx = 0, dy = 0;
            // Needs the two numbers to follow each other with nothing but blanks between them. If
            // one cannot be read it is left at 0, which is more than 0.5 from each offset in the
            // cases, so the comparisons below fail as they should.
            numbers >> dx >> dy;
            EXPECT_NEAR(dx, c.offX, 0.5) << f->text;
            EXPECT_NEAR(dy, c.offY, 0.5) << f->text;
        }
    }
}

// On a map of equal blocks the drive fits a block away as well as where it belongs: every
// shift that fits as well is listed after the suggestion, nearest to the offsets given first,
// and the finding says the suggestion is ambiguous.
TEST(Check, GridMapListsEveryShiftThatFitsAsWell) {
    for (const double given : {-30.0, 1000.0, 100000.0}) {  // near, beside the map, far off
        // The y offset is tied to x as minus one half of it: -30 goes with 15, 1000 with -500 and
        // 100000 with -50000. The distances below are measured from that same point.
        const std::string x = std::to_string(given), y = std::to_string(-given / 2);
        const CheckReport report = check(EGOMAP_SOURCE_DIR "/examples/map", EGOMAP_SOURCE_DIR "/examples/data", x, y);
        const check::OffsetCheck& o = report.recording->offsets;
        ASSERT_TRUE(o.ambiguous()) << x << " " << y << "\n" << listed(report);
        // The list is cut off at kMostListed entries, so which shifts come first decides whether
        // the true one is still in it.
        EXPECT_LE(o.asGood.size(), check::kMostListed);
        EXPECT_EQ(std::make_pair(o.asGood[0].x, o.asGood[0].y), std::make_pair(o.suggestedX, o.suggestedY));
        bool truth = false;
        double previous = 0;
        for (std::size_t i = 0; i < o.asGood.size(); ++i) {
            const check::ShiftFit& f = o.asGood[i];
            // The example drive fits its map with offsets 0 0, so a listed shift within half a
            // metre of the origin is the true one.
            truth = truth || std::hypot(f.x, f.y) < 0.5;
            // An entry may fit a little worse than the suggestion, by kAsGoodShare at most, and
            // still count as fitting as well.
            EXPECT_GE(f.share, o.suggestedShare - check::kAsGoodShare);
            const double distance = std::hypot(f.x - given, f.y + given / 2);
            // Entry 0 is the suggestion itself and need not be the nearest, so the order starts
            // with entry 1. The first comparison is made at i = 2, against the distance that entry
            // 1 left in previous.
            if (i > 1) {
                EXPECT_GE(distance, previous) << x << ": not nearest first";
            }
            previous = distance;
        }
        EXPECT_TRUE(truth) << x << ": the true offsets 0 0 are not listed";
        ASSERT_FALSE(report.findings.empty());
        // The finding about the offsets is expected last in the report, after whatever the tables
        // gave; the ASSERT above keeps back() from being called on an empty list.
        EXPECT_NE(report.findings.back().text.find("the suggestion is ambiguous: the offsets "), std::string::npos)
            << report.findings.back().text;
    }
}

// On a straight road every shift along it fits: the suggestion mends the offsets across the
// road and keeps them along it, and says the shift along is open; along +x and diagonally.
TEST(Check, StraightDriveKeepsTheGivenOffsetsAlongItsRoad) {
    for (const double degrees : {0.0, 45.0}) {
        SCOPED_TRACE(std::to_string(degrees) + " degrees");
        // (ux, uy) is the unit vector along the road and (-uy, ux) the one across it, to the left.
        // At 45 degrees the point 0 along and 0.5 across therefore lies at about (-0.354, 0.354).
        const double ux = std::cos(degrees * M_PI / 180), uy = std::sin(degrees * M_PI / 180);
        // (along, across) in the road's frame to the map's x and y.
        auto at = [&](double along, double across) {
            return "[" + std::to_string(along * ux - across * uy) + ", " + std::to_string(along * uy + across * ux) +
                   "]";
        };
        TempDir dir;
        const std::string map =
            writeMap(dir, "map", kCleanMap,
                     {{"hd_link.csv",
                       "link_id,link_fc,link_type,link_speed_max,link_speed_min,link_direction,"
                       "link_lanenum,link_coords\n10,2,1,60,20,1,1,\"[" +
                           at(0, 0) + ", " + at(1000, 0) + "]\"\n"},
                      {"hd_lane.csv",
                       "lane_id,lane_length,lane_type,lane_width,lane_turn,lane_ref_link,lane_speed_max,"
                       "lane_speed_min,lane_coords\n101,1000.0,1,3.5,0,10,60,20,\"[" +
                           at(0, 0.5) + ", " + at(1000, 0.5) + "]\"\n"}});
        std::string drive = egomap::test::kObjStateHeader;
        // The drive runs from 300 to 359 m along a lane of 1000 m, exactly on its centre line at
        // 0.5 across. Both ends of the road are far off, so moving the drive some way along it
        // leaves all rows on the lane and gives no hint of the right place.
        for (int i = 0; i < 60; ++i) {
            const double x = (300 + i) * ux - 0.5 * uy, y = (300 + i) * uy + 0.5 * ux;
            drive += std::to_string(0.1 * i) + "," + std::to_string(i) + ",1," + std::to_string(x) + "," +
                     std::to_string(y) + "," + std::to_string(degrees * M_PI / 180) + ",0,0,0\n";
        }
        dir.write("data/ObjState.csv", drive);
        const CheckReport report = check(map, dir.file("data"), "30", "-12");
        const check::OffsetCheck& o = report.recording->offsets;
        ASSERT_TRUE(o.suggested) << listed(report);
        EXPECT_TRUE(o.alongUncertain);
        EXPECT_FALSE(o.ambiguous()) << "the shift along the road is open, which the suggestion says already";
        // The offsets (30, -12) are projected onto the road. At 0 degrees that gives 30, so (30,
        // 0) is expected and the -12 across is dropped. At 45 degrees it is 18 times 0.707, about
        // 12.73, and the point that far along the road is (9, 9).
        const double along = 30 * ux - 12 * uy;  // the part of the offsets along the road stays
        EXPECT_NEAR(o.suggestedX, along * ux, 1.0);
        EXPECT_NEAR(o.suggestedY, along * uy, 1.0);
        // As given, the offsets move the drive 12 m across the road at 0 degrees and about 29.7 m
        // at 45 degrees, both beyond the 10 m within which an ego row can match a lane.
        ASSERT_NE(findCode(report, "no-ego-frame-matched"), nullptr) << listed(report);
    }
}

TEST(Check, ADataFolderTheRunCannotWriteIntoIsAnError) {
    // file is what follows the data folder's path in the finding: empty when the folder itself is
    // at fault, "/EgoMap.csv" when it is that output. The first two reasons are the system's own
    // texts for a failed write.
    struct Case {
        std::string name;
        std::string code, file, reason;
    };
    for (const Case& c : std::vector<Case>{{"read-only", "data-folder-not-writable", "", "Read-only file system"},
                                           {"full", "data-folder-full", "", "No space left on device"},
                                           {"output a folder", "output-not-writable", "/EgoMap.csv", "not a file"}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string map = writeMap(dir, "map", kCleanMap);
        // Read-only and full are states of a whole file system, so these cases need one of their
        // own, small enough to fill up quickly. It is created anew for each case, as both states
        // would spoil it for the next.
        egomap::test::SmallFs fs(256 * 1024);
        std::string data = dir.file("data");
        if (c.name == "output a folder") {
            // A file inside data/EgoMap.csv turns that name into a folder, where the run would
            // have to open its output file.
            dir.write("data/EgoMap.csv/x", "");
        } else {
            // Where no file system can be mounted the case is left out with a message and the test
            // goes on, so a pass does not by itself tell that all three cases ran. The third needs
            // no mount.
            if (!fs.mounted()) {
                std::cout << "skipped the " << c.name << " case: " << fs.skipReason() << "\n";
                continue;
            }
            data = fs.file("data");
            ::mkdir(data.c_str(), 0755);
        }
        // The temporary stream is closed at the end of this statement, so the recording is written
        // before the next lines make the file system read-only or fill it. In the other order the
        // write would fail and the check would have no ObjState.csv to read.
        std::ofstream(data + "/ObjState.csv") << kEgoOnLane101;
        if (c.name == "read-only") fs.makeReadOnly();
        if (c.name == "full") fs.fill();
        const CheckReport report = check(map, data);
        const Finding* f = findCode(report, c.code);
        ASSERT_NE(f, nullptr) << listed(report);
        EXPECT_EQ(f->severity, Severity::error);
        EXPECT_EQ(f->file, data + c.file);
        EXPECT_EQ(f->line, 0u);  // a folder or a file as a whole: no line
        EXPECT_NE(f->text.find(c.reason), std::string::npos) << f->text;
        EXPECT_EQ(check::exitStatus(report), 3);
    }
}

TEST(Check, LeftoversOfAnInterruptedImportAreNamed) {
    TempDir dir;
    const std::string map = writeMap(dir, "map", kCleanMap);
    // Leftovers carry the number of the process that made them. 999999999 is above the highest
    // process number Linux gives out, so it cannot belong to a running import, whatever else the
    // machine is doing.
    dir.write(".map.egomap-import-999999999/hd_lane.csv", "");
    dir.write("map/hd_lane.csv.tmp999999999", "");
    dir.write(".other.egomap-import-1/hd_lane.csv", "");  // another map's
    const CheckReport report = check(map);
    std::vector<std::string> files;
    for (const Finding& f : report.findings) {
        if (f.code != "import-leftover") continue;
        EXPECT_EQ(f.severity, Severity::warning);
        EXPECT_NE(f.text.find("process 999999999, no longer running"), std::string::npos) << f.text;
        files.push_back(f.file);
    }
    // The folder beside the map comes before the file inside it. The one named for the map "other"
    // must not appear, though it lies in the same parent folder.
    EXPECT_EQ(files,
              (std::vector<std::string>{dir.file(".map.egomap-import-999999999"), map + "/hd_lane.csv.tmp999999999"}))
        << listed(report);
}

TEST(Check, JsonStringsEscapeAndKeepUtf8) {
    // Quote and backslash get a backslash, line break and carriage return their short forms, and a
    // control character without one here, \x01, the four-digit form.
    EXPECT_EQ(check::jsonString("a\"b\\c\nd\r\x01"), "\"a\\\"b\\\\c\\nd\\r\\u0001\"");
    EXPECT_EQ(check::jsonString("车道 ok"), "\"车道 ok\"");
    // The byte 0xFF never occurs in UTF-8. It is replaced by the escape of the replacement
    // character, so the output stays valid JSON, and the text on both sides of it is kept.
    EXPECT_EQ(check::jsonString("bad \xFF byte"), "\"bad \\ufffd byte\"");
}

}  // namespace
