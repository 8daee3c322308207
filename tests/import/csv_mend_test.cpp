// egomap-import on a folder of map tables: the mended map is one the readers read whole (ids
// in 32 bits, no CR LF, no byte-order mark), and a run over it writes the rows a run over the
// original writes for the rows it can read, once the ids are mapped back through
// egomap_ids.csv; a map whose ids fit keeps them.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "import/map_check.h"
#include "support/test_support.h"

namespace egomap::test {
namespace {

const std::string kExamples = EGOMAP_SOURCE_DIR "/examples";
const char* const kTables[] = {"hd_link.csv",     "hd_lane.csv",         "hd_intersections.csv", "hd_crosswalks.csv",
                               "hd_stopline.csv", "hd_trafficlight.csv", "hd_sign.csv",          "hd_arrow.csv"};

std::string withCrLf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

std::vector<std::string> cellsOf(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
    return cells;
}

// egomap_ids.csv as (table, egomap id) -> source id.
std::map<std::pair<std::string, std::string>, std::string> idMap(const std::string& dir) {
    std::map<std::pair<std::string, std::string>, std::string> ids;
    std::istringstream in(readFile(dir + "/egomap_ids.csv"));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        const std::vector<std::string> cells = cellsOf(line);
        ids[{cells[0], cells[1]}] = cells[2];
    }
    return ids;
}

// An output table with the id columns given mapped back to the source ids.
std::string mappedBack(const std::string& text, const std::map<std::string, std::string>& idColumns,
                       const std::map<std::pair<std::string, std::string>, std::string>& ids) {
    std::istringstream in(text);
    std::string line, out;
    std::getline(in, line);
    const std::vector<std::string> header = cellsOf(line);
    out += line + '\n';
    while (std::getline(in, line)) {
        std::vector<std::string> cells = cellsOf(line);
        for (std::size_t i = 0; i < cells.size() && i < header.size(); ++i) {
            const auto column = idColumns.find(header[i]);
            if (column == idColumns.end()) continue;
            const auto source = ids.find({column->second, cells[i]});
            if (source != ids.end()) cells[i] = source->second;
        }
        for (std::size_t i = 0; i < cells.size(); ++i) out += (i == 0 ? "" : ",") + cells[i];
        out += '\n';
    }
    return out;
}

const std::map<std::string, std::string> kEgoMapIds = {{"lane_id", "lane"},
                                                       {"road_id", "link"},
                                                       {"interid", "intersection"},
                                                       {"crossid", "crosswalk"},
                                                       {"stopline_id", "stopline"},
                                                       {"stopline_ref_link", "link"},
                                                       {"stopline_ref_lane", "lane"},
                                                       {"trafficlight_id", "trafficlight"},
                                                       {"trafficlight_ref_link", "link"},
                                                       {"sign_id", "sign"},
                                                       {"sign_ref_link", "link"}};
const std::map<std::string, std::string> kLaneMapIds = {{"lane_id", "lane"}};

TEST(CsvMapMend, RunOverTheMendedMapWritesTheRowsOfTheReadableOnes) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> added;                           // rows added to a table of the example map
        std::map<std::string, std::string (*)(const std::string&)> spoilt;  // tables rewritten
        std::vector<std::string> said;                                      // parts of egomap-import's messages
        bool idsKept;                                                       // every egomap id is its source id
    } cases[] = {
        {"ids beyond 32 bits, CR LF and a byte-order mark",
         // Far from the drive: a link, a lane on it and a stop line naming it and a lane of the
         // drive's road, each with an id beyond 32 bits; and a lane row with a width that is
         // no number.
         {{"hd_link.csv", "99999999999,2,1,50,0,1,1,\"[[5000, 5000], [5100, 5000]]\"\n"},
          {"hd_lane.csv",
           "4294967296,100,1,3.5,0,99999999999,50,0,\"[[5000, 5001.75], [5100, 5001.75]]\"\n"
           "4294967297,100,1,abc,0,1001,50,0,\"[[5000, 5010], [5100, 5010]]\"\n"},
          {"hd_stopline.csv",
           "99999999999,99999999999,\"[4294967296, 10012]\",1,1,\"[[5100, 5000], [5100, 5003.5]]\"\n"}},
         {{"hd_crosswalks.csv", &withCrLf},
          {"hd_sign.csv", [](const std::string& text) { return "\xEF\xBB\xBF" + text; }}},
         {"hd_link.csv: ids renumbered from 100001 (1 of 49 ids do not fit in 32 bits)",
          "hd_lane.csv:243: a cell cannot be read (stod); the run skips the row",  // the width
          "written to ", "hd_lane.csv 241,", "hd_stopline.csv 37,", "hd_crosswalks.csv 36,", "hd_sign.csv 84,"},
         false},
        {"ids that fit, CR LF",
         {},
         {{"hd_link.csv", &withCrLf}, {"hd_lane.csv", &withCrLf}},
         {"written to ", "hd_link.csv 48,", "hd_lane.csv 240,"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const char* table : kTables) {
            std::string text = readFile(kExamples + "/map/" + table);
            if (c.added.count(table) != 0) text += c.added.at(table);
            if (c.spoilt.count(table) != 0) text = c.spoilt.at(table)(text);
            dir.write(std::string("original/") + table, text);
        }
        const std::string objState = readFile(kExamples + "/data/ObjState.csv");
        for (const char* run : {"readable", "mended"}) dir.write(std::string(run) + "/ObjState.csv", objState);

        const RunResult mend = runProgram({EGOMAP_IMPORT_BINARY, dir.file("original"), dir.file("map")});
        ASSERT_EQ(mend.status, 0) << mend.err;
        for (const std::string& part : c.said)
            EXPECT_NE(mend.err.find(part), std::string::npos) << part << "\n" << mend.err;
        const MapCheck check = checkImportedMap(dir.file("map"));
        EXPECT_EQ(check.problem, "") << "the mended map is not one the readers read whole";

        // The run over the original prints reader messages; the one over the mended map none,
        // and the rows of the readable rows (those of the example map), ids mapped back.
        const RunResult original = runEgomap({dir.file("original"), dir.file("readable"), "0", "0"});
        EXPECT_NE(original.err, "");
        const RunResult readable = runEgomap({kExamples + "/map", dir.file("readable"), "0", "0"});
        const RunResult mended = runEgomap({dir.file("map"), dir.file("mended"), "0", "0"});
        ASSERT_EQ(readable.status, 0);
        ASSERT_EQ(mended.status, 0);
        EXPECT_EQ(mended.err, "");
        const auto ids = idMap(dir.file("map"));
        EXPECT_EQ(mappedBack(readFile(dir.file("mended/EgoMap.csv")), kEgoMapIds, ids),
                  readFile(dir.file("readable/EgoMap.csv")));
        EXPECT_EQ(mappedBack(readFile(dir.file("mended/LaneMap.csv")), kLaneMapIds, ids),
                  readFile(dir.file("readable/LaneMap.csv")));
        bool kept = true;
        for (const auto& [key, source] : ids) kept = kept && key.second == source;
        EXPECT_EQ(kept, c.idsKept);
        if (c.idsKept) {
            EXPECT_EQ(readFile(dir.file("mended/EgoMap.csv")), readFile(dir.file("readable/EgoMap.csv")));
            continue;
        }
        // The stop line beyond 32 bits refers to the new ids of its link and lanes.
        std::string newLane, newStopline;
        for (const auto& [key, source] : ids) {
            if (key.first == "lane" && source == "4294967296") newLane = key.second;
            if (key.first == "stopline" && source == "99999999999") newStopline = key.second;
        }
        std::string newLane10012;
        for (const auto& [key, source] : ids) {
            if (key.first == "lane" && source == "10012") newLane10012 = key.second;
        }
        EXPECT_NE(readFile(dir.file("map/hd_stopline.csv")).find(newStopline + ",", 0), std::string::npos);
        EXPECT_NE(readFile(dir.file("map/hd_stopline.csv")).find("\"[" + newLane + ", " + newLane10012 + "]\""),
                  std::string::npos)
            << readFile(dir.file("map/hd_stopline.csv"));
    }
}

// egomap-check's hint for ids beyond 32 bits is a command that works: run as printed, it
// writes a map the check finds no error in.
TEST(CsvMapMend, TheChecksHintMendsTheMap) {
    TempDir dir;
    for (const char* table : kTables) dir.write(std::string("map/") + table, readFile(kExamples + "/map/" + table));
    dir.write("map/hd_lane.csv", readFile(kExamples + "/map/hd_lane.csv") +
                                     "4294967296,100,1,3.5,0,1001,50,0,\"[[-100, -20], [-90, -20]]\"\n");
    const RunResult before = runProgram({EGOMAP_CHECK_BINARY, dir.file("map")});
    EXPECT_EQ(before.status, 3) << before.out;
    const std::string start = "; egomap-import ", end = " writes the map";
    const std::size_t from = before.out.find(start), to = before.out.find(end);
    ASSERT_NE(from, std::string::npos) << before.out;
    ASSERT_NE(to, std::string::npos) << before.out;
    std::vector<std::string> command = {EGOMAP_IMPORT_BINARY};
    std::istringstream words(before.out.substr(from + start.size(), to - from - start.size()));
    for (std::string word; words >> word;) command.push_back(word);
    ASSERT_EQ(command.size(), 3u) << before.out;
    EXPECT_EQ(command[2], dir.file("map") + "-32bit");
    const RunResult mend = runProgram(command);
    ASSERT_EQ(mend.status, 0) << mend.err;
    const RunResult after = runProgram({EGOMAP_CHECK_BINARY, command[2]});
    EXPECT_EQ(after.status, 0) << after.out;
}

}  // namespace
}  // namespace egomap::test
