// Recordings run at once on threads of one process, each with a context of its own, write
// exactly what a process of their own writes: standard output, standard error, the two in
// the order `>log 2>&1` gives, and both tables. The CI runs this test under ThreadSanitizer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "egomap/driver/run.h"
#include "support/test_support.h"
#include "synthetic_city.h"

namespace egomap {

using test::readFile;
using test::TempDir;

namespace {

struct Outcome {
    int status = -1;
    std::string out, err, log, egoMap, laneMap;
};

// Everything written goes to two strings: one stream's own text and the shared log.
class TeeBuffer : public std::streambuf {
public:
    TeeBuffer(std::string& own, std::string& log) : own_(own), log_(log) {}

protected:
    int overflow(int c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        own_.push_back(static_cast<char>(c));
        log_.push_back(static_cast<char>(c));
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        own_.append(s, static_cast<std::size_t>(n));
        log_.append(s, static_cast<std::size_t>(n));
        return n;
    }

private:
    std::string& own_;
    std::string& log_;
};

// A batch's per-recording log: each message a line on the recording's own stream.
class LogSink : public MessageSink {
public:
    LogSink(std::string& own, std::string& log) : buffer_(own, log), stream_(&buffer_) {}
    void write(const Message& message) override { stream_ << message.text << '\n' << std::flush; }

private:
    TeeBuffer buffer_;
    std::ostream stream_;
};

struct Recording {
    std::string what;
    std::string mapDir;
    std::string processData, threadData;  // two copies of one ObjState.csv
    std::string xOffset, yOffset;
    MapLookup lookup;
};

Outcome processRun(const Recording& r, const TempDir& dir) {
    const std::vector<std::string> args{r.mapDir, r.processData, r.xOffset, r.yOffset};
    const test::RunResult separate = test::runEgomap(args);
    const std::string logPath = dir.file(r.what + ".log");
    const std::string script = "log=$1; shift; exec \"$@\" >\"$log\" 2>&1";
    std::vector<std::string> shell{"/bin/sh", "-c", script, "sh", logPath, EGOMAP_BINARY};
    shell.insert(shell.end(), args.begin(), args.end());
    const test::RunResult together = test::runProgram(shell);
    EXPECT_EQ(together.status, separate.status) << r.what;
    return Outcome{separate.status,
                   separate.out,
                   separate.err,
                   readFile(logPath),
                   readFile(r.processData + "/EgoMap.csv"),
                   readFile(r.processData + "/LaneMap.csv")};
}

void threadRun(const Recording& r, Outcome& o) {
    TeeBuffer outBuffer(o.out, o.log);
    std::ostream out(&outBuffer);
    LogSink sink(o.err, o.log);
    RunContext context{out, sink};
    RunRequest request;
    request.mapDir = r.mapDir;
    request.dataDir = r.threadData;
    request.xOffset = std::stod(r.xOffset);
    request.yOffset = std::stod(r.yOffset);
    o.status = runRecording(request, context, r.lookup);
}

// A recording folder pair under dir: name/process and name/thread, each with the recording.
void copyRecording(const TempDir& dir, const std::string& name, const std::string& objState, Recording& r) {
    r.processData = dir.write(name + "/process/ObjState.csv", objState);
    r.processData.resize(r.processData.size() - std::string("/ObjState.csv").size());
    r.threadData = dir.write(name + "/thread/ObjState.csv", objState);
    r.threadData.resize(r.threadData.size() - std::string("/ObjState.csv").size());
}

}  // namespace

TEST(ParallelRuns, RecordingsOnThreadsWriteWhatTheirOwnProcessesWrite) {
    TempDir dir;
    // A generated city with malformed rows and broken tables, so that messages flow on every
    // frame, read by two runs at once (one on each path).
    synth::CityConfig config;
    ASSERT_TRUE(synth::presetConfig("tiny", config));
    config.seed = 7;
    config.hostile = true;
    config.egoRows = 60;
    ::mkdir(dir.file("city").c_str(), 0777);
    ::mkdir(dir.file("city/map").c_str(), 0777);
    ::mkdir(dir.file("city/generated").c_str(), 0777);
    synth::writeCity(dir.file("city/map"), dir.file("city/generated"), config);
    const std::string cityRecording = readFile(dir.file("city/generated/ObjState.csv"));

    std::vector<Recording> recordings{
        {"example", EGOMAP_SOURCE_DIR "/examples/map", "", "", "0", "0", MapLookup::fast},
        {"city-fast", dir.file("city/map"), "", "", "350000", "3450000", MapLookup::fast},
        {"city-reference", dir.file("city/map"), "", "", "350000", "3450000", MapLookup::reference},
    };
    copyRecording(dir, "example", readFile(EGOMAP_SOURCE_DIR "/examples/data/ObjState.csv"), recordings[0]);
    copyRecording(dir, "city-fast", cityRecording, recordings[1]);
    copyRecording(dir, "city-reference", cityRecording, recordings[2]);

    std::vector<Outcome> got(recordings.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < recordings.size(); ++i) {
        threads.emplace_back(threadRun, recordings[i], std::ref(got[i]));
    }
    for (std::thread& t : threads) t.join();

    for (std::size_t i = 0; i < recordings.size(); ++i) {
        const Recording& r = recordings[i];
        got[i].egoMap = readFile(r.threadData + "/EgoMap.csv");
        got[i].laneMap = readFile(r.threadData + "/LaneMap.csv");
        const Outcome want = processRun(r, dir);
        ASSERT_EQ(want.status, 0) << r.what << ": " << want.err;
        EXPECT_EQ(got[i].status, want.status) << r.what;
        EXPECT_EQ(got[i].out, want.out) << r.what;
        EXPECT_EQ(got[i].err, want.err) << r.what;
        EXPECT_EQ(got[i].log, want.log) << r.what;
        EXPECT_EQ(got[i].egoMap, want.egoMap) << r.what;
        EXPECT_EQ(got[i].laneMap, want.laneMap) << r.what;
        EXPECT_GT(want.egoMap.size(), test::kEgoMapHeader.size()) << r.what << ": the run wrote rows";
    }
    EXPECT_NE(got[1].err, "") << "the broken city's messages reach the sink";
    EXPECT_EQ(got[1].err, got[2].err) << "both paths report the same messages";
}

}  // namespace egomap
