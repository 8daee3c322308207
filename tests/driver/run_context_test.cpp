// A run with a context of its own: its frame lines go to the context's stream and its
// messages to the context's sink, exactly what the command writes on its standard streams.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/small_map.h"
#include "egomap/cache/fast_lookup.h"
#include "egomap/driver/run.h"
#include "support/test_support.h"

namespace egomap {

using test::readFile;
using test::TempDir;

namespace {

// The status starts at -1, so an outcome that no run has filled in can't pass for a success. The
// two tables stay empty when the caller names no data folder.
struct Outcome {
    int status = -1;
    std::string out, err, egoMap, laneMap;
};

// Ends each message with a newline, so that the text can be compared byte for byte with what the
// command writes on standard error.
std::string joined(const MessageLog& log) {
    std::string text;
    for (const Message& m : log.messages) text += m.text + "\n";
    return text;
}

// The small map with one broken row in the lane table, and a recording of three frames.
void writeCase(const TempDir& dir) {
    for (const auto& table : kSmallMap) dir.write("map/" + table.first, table.second);
    // Written over the plain lane table from the loop; the row "bad,row" is what gives the runs a
    // message to report.
    dir.write("map/hd_lane.csv", kSmallMap.at("hd_lane.csv") + "bad,row\n");
    // The second value of a row is its frame and the third its object: objects 1 and 2 in frame 1,
    // then object 1 alone in frame 2.
    dir.write("data/ObjState.csv", test::kObjStateHeader +
                                       "0.1,1,1,10,0.5,0,0,0,0\n"
                                       "0.1,1,2,10,0.5,0,0,0,0\n"
                                       "0.2,2,1,30,0.5,0,0,0,0\n");
}

// Calls the command's entry point inside the test process. The word "egomap" takes the place of
// argv[0], so four arguments give an argc of 5 and an empty list gives 1.
Outcome inProcess(const std::vector<std::string>& args, MapLookup lookup, const std::string& data) {
    std::vector<std::string> words{"egomap"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `words`, so that vector must be complete before this
    // loop and must outlive the call.
    for (std::string& w : words) argv.push_back(w.data());
    std::ostringstream out;
    MessageLog log;
    RunContext context{out, log};
    Outcome o;
    o.status = runEgomap(static_cast<int>(argv.size()), argv.data(), context, lookup);
    o.out = out.str();
    o.err = joined(log);
    // The comma joins both reads under the one condition; they come after the run because it
    // writes the files.
    if (!data.empty()) o.egoMap = readFile(data + "/EgoMap.csv"), o.laneMap = readFile(data + "/LaneMap.csv");
    return o;
}

}  // namespace

TEST(RunContext, ARunWritesToItsContextWhatTheCommandWritesOnItsStreams) {
    TempDir dir;
    writeCase(dir);
    const std::vector<std::string> args{dir.file("map"), dir.file("data"), "0", "0"};
    const test::RunResult want = test::runEgomap(args);
    ASSERT_EQ(want.status, 0) << want.err;
    // Without at least one message, the comparisons of err below would also hold for a sink that
    // receives nothing.
    ASSERT_NE(want.err, "");
    // Both tables are read now because the runs below use the same data folder and write them
    // again.
    const std::string egoMap = readFile(dir.file("data/EgoMap.csv"));
    const std::string laneMap = readFile(dir.file("data/LaneMap.csv"));

    for (MapLookup lookup : {MapLookup::fast, MapLookup::reference}) {
        const Outcome got = inProcess(args, lookup, dir.file("data"));
        EXPECT_EQ(got.status, want.status);
        EXPECT_EQ(got.out, want.out);
        EXPECT_EQ(got.err, want.err);
        EXPECT_EQ(got.egoMap, egoMap);
        EXPECT_EQ(got.laneMap, laneMap);
    }

    // The same request without the command line words.
    std::ostringstream out;
    MessageLog log;
    RunContext context{out, log};
    RunRequest request;
    request.mapDir = dir.file("map");
    request.dataDir = dir.file("data");
    // The offsets keep their defaults, so matching the command's output also shows that these act
    // like the "0" and "0" given to it.
    EXPECT_EQ(runRecording(request, context), 0);
    EXPECT_EQ(out.str(), want.out);
    EXPECT_EQ(joined(log), want.err);
}

TEST(RunContext, ARunOverALoadedMapWritesItsTablesToTheContextsStreams) {
    TempDir dir;
    writeCase(dir);
    // Lane 101 with a segment of length 0, whose warning goes with the frame lines.
    std::string lanes = readFile(dir.file("map/hd_lane.csv"));
    // The 11 characters replaced are the opening bracket and first vertex, which come back with
    // that vertex doubled. If the text were not found, replace() would throw and the test would
    // fail.
    lanes.replace(lanes.find("[[0, 0.5], "), 11, "[[0, 0.5], [0, 0.5], ");
    dir.write("map/hd_lane.csv", lanes);
    const test::RunResult want = test::runEgomap({dir.file("map"), dir.file("data"), "0", "0"});
    ASSERT_EQ(want.status, 0) << want.err;
    ASSERT_NE(want.out.find("Warning: Zero length segment between points\n"), std::string::npos);
    const std::string egoMap = readFile(dir.file("data/EgoMap.csv"));
    const std::string laneMap = readFile(dir.file("data/LaneMap.csv"));
    // A second folder holding only the recording: the command has already left its tables in data,
    // so only here can their absence be checked.
    dir.write("fresh/ObjState.csv", readFile(dir.file("data/ObjState.csv")));

    const std::shared_ptr<const LoadedMap> map = loadMap(mapPathsIn(dir.file("map")));
    dir.write("map/hd_lane.csv", "");  // the loaded map is used as loaded
    RunRequest request;
    // Nothing creates this folder, so the run can succeed only by using the map passed to it.
    request.mapDir = dir.file("none");
    request.dataDir = dir.file("fresh");
    std::ostringstream out, egoOut, laneOut;
    MessageLog log;
    // With the last two pointers set, the tables go to these streams and no files appear in the
    // data folder, as the last two checks confirm.
    RunContext context{out, log, &egoOut, &laneOut};
    EXPECT_EQ(runRecording(request, context, *map), 0);
    EXPECT_EQ(out.str(), want.out);
    EXPECT_EQ(joined(log), want.err);
    EXPECT_EQ(egoOut.str(), egoMap);
    EXPECT_EQ(laneOut.str(), laneMap);
    EXPECT_FALSE(test::fileExists(dir.file("fresh/EgoMap.csv")));
    EXPECT_FALSE(test::fileExists(dir.file("fresh/LaneMap.csv")));
}

TEST(RunContext, TheRunsOwnErrorsGoToTheContext) {
    TempDir dir;
    writeCase(dir);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // Status 1 stands for a wrong argument count, 2 for a bad offset or a recording that can't be
    // opened. An empty err marks the case whose message is checked only for the path it names.
    const Case cases[] = {
        {{}, 1, "Usage: egomap <mapCsv_path> <csv_data_path> <X_OFFSET> <Y_OFFSET>\n"},
        {{dir.file("map"), dir.file("data"), "x", "0"}, 2,
         "Invalid X_OFFSET: \"x\" is not a number in the range of a double\n"},
        {{dir.file("map"), dir.file("none"), "0", "0"}, 2, ""},
    };
    for (const Case& c : cases) {
        const Outcome got = inProcess(c.args, MapLookup::fast, "");
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.out, "");
        if (!c.err.empty()) {
            EXPECT_EQ(got.err, c.err);
        } else {
            EXPECT_NE(got.err.find(dir.file("none/ObjState.csv")), std::string::npos) << got.err;
        }
    }
}

}  // namespace egomap
