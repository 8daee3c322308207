// The in-process batch against one egomap process per recording: every recording folder gets
// the same EgoMap.csv, LaneMap.csv and egomap.log byte for byte, and the same result line, on
// copies of the example with odd recordings mixed in and a map whose kept messages repeat on
// every frame, with runs on one thread and on three; a table rewritten between two recordings
// of one batch is read again; and the runs of a batch read each unchanged table once between
// them, a run on threads taking another's newer read too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "batch_pool.h"
#include "egomap/cache/fast_lookup.h"
#include "egomap/map/table_names.h"
#include "in_process_runner.h"
#include "process_runner.h"
#include "support/small_fs.h"
#include "support/test_support.h"

namespace {

using namespace egomap::test;

const std::string kExamples = EGOMAP_SOURCE_DIR "/examples";
const char* const kOutputs[] = {"EgoMap.csv", "LaneMap.csv", "egomap.log"};

// A copy of the example map; with messages, a lane row too short and a sign row that does
// not parse, whose messages every ego frame repeats.
void writeMap(const TempDir& dir, const std::string& name, bool withMessages) {
    for (const char* table : egomap::kRunTables) {
        std::string text = readFile(kExamples + "/map/" + table);
        if (withMessages && std::string(table) == egomap::kLaneTable) text += "10999,90\n";
        if (withMessages && std::string(table) == egomap::kSignTable) text += "999,x,1,1001,\"[[0, 0]]\"\n";
        dir.write(name + "/" + table, text);
    }
}

// Recording folders: copies of the example, and the odd ones.
std::vector<std::string> writeRecordings(const TempDir& dir, int copies) {
    const std::string example = readFile(kExamples + "/data/ObjState.csv");
    std::vector<std::string> folders;
    for (int i = 0; i < copies; ++i) {
        folders.push_back(dir.write("rec" + std::to_string(i) + "/ObjState.csv", example));
        if (i == 2) {
            folders.push_back(dir.file("missing"));
            folders.push_back(dir.write("broken/ObjState.csv", "simTime,simFrame,playerId\n0,0,1\n"));
            folders.push_back(dir.write("badrow/ObjState.csv", example.substr(0, 2000) + "1,2,3\n"));
            folders.push_back(dir.write("noego/ObjState.csv", kObjStateHeader + "0,0,2,1,1,0,0,0,0\n"));
            folders.push_back(dir.write("headeronly/ObjState.csv", kObjStateHeader));
        }
    }
    for (std::string& folder : folders) {
        const std::size_t slash = folder.rfind("/ObjState.csv");
        if (slash != std::string::npos) folder.erase(slash);
    }
    return folders;
}

struct BatchResult {
    std::vector<std::string> lines;            // sorted, times taken out
    std::map<std::string, std::string> files;  // every output of every folder
};

BatchResult runAndCollect(const std::vector<std::string>& folders, const RecordingRun& run, unsigned jobs) {
    std::ostringstream out;
    const std::atomic<bool> stopping{false};
    runBatch(folders, jobs, BatchRules{}, run, out, stopping);
    BatchResult result;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        result.lines.push_back(std::regex_replace(line, std::regex(R"(\((\d+)s)"), "(Ns"));
    }
    std::sort(result.lines.begin(), result.lines.end());
    for (const std::string& folder : folders) {
        for (const char* output : kOutputs) {
            const std::string path = folder + "/" + output;
            result.files[path] = fileExists(path) ? readFile(path) : "(none)";
        }
    }
    return result;
}

void expectSame(const BatchResult& processes, const BatchResult& inProcess) {
    EXPECT_EQ(processes.lines, inProcess.lines);
    for (const auto& [path, text] : processes.files) {
        EXPECT_TRUE(inProcess.files.at(path) == text) << path << " differs from the one of an egomap process";
    }
}

TEST(BatchInProcess, EqualsOneProcessPerRecording) {
    TempDir dir;
    for (const bool withMessages : {false, true}) {
        SCOPED_TRACE(withMessages ? "map with messages" : "clean map");
        const std::string map = dir.file(withMessages ? "noisy" : "clean");
        writeMap(dir, withMessages ? "noisy" : "clean", withMessages);
        const std::vector<std::string> folders = writeRecordings(dir, 8);

        RunningChildren children;
        ProcessRunner processes(EGOMAP_BINARY, map, "0.5", "-0.25", children);
        const BatchResult separate = runAndCollect(
            folders, [&](const std::string& d) { return processes.run(d); }, 4);

        egomap::SharedMapTables shared;
        InProcessRunner inProcess(map, 0.5, -0.25, withMessages ? 3 : 1, shared);
        const BatchResult together = runAndCollect(
            folders, [&](const std::string& d) { return inProcess.run(d); }, 4);
        expectSame(separate, together);

        // The cases are what they claim: failures, EMPTY-free odd recordings and map messages.
        const std::string& lines = ::testing::PrintToString(together.lines);
        EXPECT_NE(lines.find("FAILED " + dir.file("missing") + " (no such folder)"), std::string::npos) << lines;
        EXPECT_NE(lines.find("FAILED " + dir.file("broken") + " (exit status 2"), std::string::npos) << lines;
        EXPECT_NE(lines.find("FAILED " + dir.file("badrow") + " (exit status 2"), std::string::npos) << lines;
        EXPECT_NE(lines.find("ok     " + dir.file("noego") + " (Ns)"), std::string::npos) << lines;
        EXPECT_EQ(lines.find("EMPTY"), std::string::npos) << lines;
        EXPECT_EQ(lines.find("map messages per frame") != std::string::npos, withMessages) << lines;
    }
}

// A recording folder removed while its run goes on: the run writes into files that are gone
// and exits 0; in both forms the batch says FAILED and why. ObjState.csv is a pipe, so that the
// folder goes while the run is reading it, its outputs open.
TEST(BatchInProcess, ARecordingWhoseFolderGoesWhileItRunsIsFailed) {
    TempDir dir;
    writeMap(dir, "map", false);
    // More than the reader takes in before it hands over the header (32 MiB), in long rows.
    const std::string padding = "0." + std::string(200, '0');
    std::string rows;
    for (int i = 0; rows.size() < (std::size_t{34} << 20); ++i)
        rows += std::to_string(i) + "," + std::to_string(i) + ",2,1,1,0," + padding + ",0,0\n";
    egomap::SharedMapTables shared;
    InProcessRunner inProcess(dir.file("map"), 0, 0, 1, shared);
    RunningChildren children;
    ProcessRunner processes(EGOMAP_BINARY, dir.file("map"), "0", "0", children);
    for (const bool separate : {false, true}) {
        SCOPED_TRACE(separate ? "one process per recording" : "in this process");
        const std::string rec = dir.file(separate ? "rec-process" : "rec-in-process");
        ASSERT_EQ(::mkdir(rec.c_str(), 0755), 0);
        ASSERT_EQ(::mkfifo((rec + "/ObjState.csv").c_str(), 0644), 0);
        BatchResult result;
        std::thread batch([&] {
            result = runAndCollect(
                {rec}, [&](const std::string& d) { return separate ? processes.run(d) : inProcess.run(d); }, 1);
        });
        const int pipe = ::open((rec + "/ObjState.csv").c_str(), O_WRONLY);  // waits for the run
        ASSERT_GE(pipe, 0);
        const std::string head = kObjStateHeader + rows;
        ASSERT_EQ(::write(pipe, head.data(), head.size()), static_cast<ssize_t>(head.size()));
        for (int wait = 0; wait < 1000 && !(fileExists(rec + "/EgoMap.csv") && fileExists(rec + "/LaneMap.csv"));
             ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(fileExists(rec + "/LaneMap.csv"));
        std::filesystem::remove_all(rec);
        const std::string ego = "1e6,1000000,1,10,0.5,0,0,0,0\n";
        EXPECT_EQ(::write(pipe, ego.data(), ego.size()), static_cast<ssize_t>(ego.size()));
        ::close(pipe);
        batch.join();
        EXPECT_EQ(result.lines,
                  std::vector<std::string>{"FAILED " + rec +
                                           " (the folder is gone: its EgoMap.csv and LaneMap.csv are lost)"});
    }
}

// A recording on a full file system or a read-only one (a small tmpfs, as root): FAILED with
// the system's reason in both forms, never a line that points to an empty log.
TEST(BatchInProcess, ARecordingOnAFullOrReadOnlyFileSystemIsFailedWithTheReason) {
    TempDir dir;
    writeMap(dir, "map", false);
    egomap::SharedMapTables shared;
    InProcessRunner inProcess(dir.file("map"), 0, 0, 1, shared);
    RunningChildren children;
    ProcessRunner processes(EGOMAP_BINARY, dir.file("map"), "0", "0", children);
    for (const bool readOnly : {false, true}) {
        egomap::test::SmallFs fs(256 * 1024);
        if (!fs.mounted()) GTEST_SKIP() << fs.skipReason();
        const std::string rec = fs.file("rec");
        ASSERT_EQ(::mkdir(rec.c_str(), 0755), 0);
        std::ofstream(rec + "/ObjState.csv") << readFile(kExamples + "/data/ObjState.csv");
        readOnly ? fs.makeReadOnly() : fs.fill();
        const std::string log = rec + "/egomap.log";
        const std::vector<std::string> wanted =
            readOnly
                ? std::vector<std::string>{"FAILED " + rec + " (folder not writable: Read-only file system)",
                                           "FAILED " + rec + " (folder not writable: Read-only file system)"}
                : std::vector<std::string>{"FAILED " + rec + " (cannot write " + log + ": No space left on device)",
                                           "FAILED " + rec + " (exit status 2, " + log + " is empty)"};
        EXPECT_EQ(runAndCollect(
                      {rec}, [&](const std::string& d) { return inProcess.run(d); }, 1)
                      .lines[0],
                  wanted[0]);
        EXPECT_EQ(runAndCollect(
                      {rec}, [&](const std::string& d) { return processes.run(d); }, 1)
                      .lines[0],
                  wanted[1]);
    }
}

// Waits until files written now are old enough for a run to keep their tables.
void letTablesSettle() { std::this_thread::sleep_for(std::chrono::milliseconds(120)); }

TEST(BatchInProcess, TableRewrittenBetweenTwoRecordingsIsReadAgain) {
    TempDir dir;
    writeMap(dir, "map", false);
    const std::string example = readFile(kExamples + "/data/ObjState.csv");
    for (const char* name : {"first", "second", "direct"}) dir.write(std::string(name) + "/ObjState.csv", example);
    letTablesSettle();

    egomap::SharedMapTables shared;
    InProcessRunner inProcess(dir.file("map"), 0, 0, 2, shared);
    ASSERT_EQ(inProcess.run(dir.file("first")).status, 0);
    // Every lane 3.5 m wide becomes 3.25 m, and a broken row adds a message to every frame.
    std::string lanes = readFile(dir.file("map/hd_lane.csv"));
    lanes = std::regex_replace(lanes, std::regex(",3\\.5,"), ",3.25,") + "10999,90\n";
    dir.write("map/hd_lane.csv", lanes);
    ASSERT_EQ(inProcess.run(dir.file("second")).status, 0);

    RunningChildren children;
    ASSERT_EQ(ProcessRunner(EGOMAP_BINARY, dir.file("map"), "0", "0", children).run(dir.file("direct")).status, 0);
    for (const char* output : kOutputs) {
        EXPECT_EQ(readFile(dir.file(std::string("second/") + output)),
                  readFile(dir.file(std::string("direct/") + output)))
            << output;
    }
    for (const char* output : {"EgoMap.csv", "LaneMap.csv"}) {
        EXPECT_NE(readFile(dir.file(std::string("first/") + output)),
                  readFile(dir.file(std::string("second/") + output)))
            << output << ": the rewrite changed nothing";
    }
}

TEST(BatchInProcess, RunsShareTheReadsOfUnchangedTables) {
    TempDir dir;
    writeMap(dir, "map", false);
    letTablesSettle();
    const egomap::MapPaths paths = egomap::mapPathsIn(dir.file("map"));
    const egomap::Point ego(-95, -5.25, 0);
    egomap::MessageLog messages;

    egomap::SharedMapTables shared;
    egomap::FastMapLookup first(paths, &shared);
    first.lookUp(ego, messages);
    EXPECT_EQ(first.tableReads(), 7u);
    egomap::FastMapLookup second(paths, &shared);
    second.lookUp(ego, messages);
    EXPECT_EQ(second.tableReads(), 0u) << "a second run read tables the first had read";
    ASSERT_TRUE(messages.messages.empty());
    const auto secondBefore = second.current();  // the snapshot a run on threads looks up in

    dir.write("map/hd_sign.csv", readFile(kExamples + "/map/hd_sign.csv") + "999,x,1,1001,\"[[0, 0]]\"\n");
    letTablesSettle();
    egomap::FastMapLookup third(paths, &shared);
    third.lookUp(ego, messages);
    EXPECT_EQ(third.tableReads(), 1u) << "only the rewritten table is read again";
    egomap::MessageLog secondAfter;
    egomap::sendKeptMessages(*second.current(), secondAfter);
    EXPECT_NE(second.current(), secondBefore) << "the snapshot of a run on threads missed the newer read";
    EXPECT_FALSE(secondAfter.messages.empty()) << "the newer sign table is not in the snapshot";
    second.lookUp(ego, messages);
    EXPECT_EQ(second.tableReads(), 0u) << "a run takes the newer read of another";
}

}  // namespace
