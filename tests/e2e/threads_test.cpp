// Whole runs of the built binary at several thread counts (EGOMAP_THREADS): the sequential
// run (1) against 2, 3 and the number of processors this test may run on. The status, both
// outputs and both streams, also when the two streams go into one file, must be the same
// bytes, on generated cities (hostile ones included), the bundled example, broken and
// missing maps, and recordings that stop on a bad row half way through.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/small_map.h"
#include "support/test_support.h"
#include "synthetic_city.h"

namespace egomap {

using test::readFile;
using test::TempDir;

namespace {

int processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

// The thread counts compared with the sequential run.
std::vector<int> parallelCounts() {
    std::vector<int> counts{2, 3, processors()};
    std::sort(counts.begin(), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    counts.erase(std::remove(counts.begin(), counts.end(), 1), counts.end());
    return counts;
}

struct Outcome {
    int status = -1;
    std::string out, err, egoMap, laneMap;
};

struct RunFolders {
    std::string map, data;
    std::string xOffset = "0", yOffset = "0";
    bool streamsInOneFile = false;
};

Outcome runAt(int threads, const RunFolders& run) {
    test::RunSettings settings;
    settings.environment = {{"EGOMAP_THREADS", std::to_string(threads)}};
    settings.streamsInOneFile = run.streamsInOneFile;
    const test::RunResult r = test::runEgomap({run.map, run.data, run.xOffset, run.yOffset}, settings);
    return Outcome{r.status, r.out, r.err, readFile(run.data + "/EgoMap.csv"), readFile(run.data + "/LaneMap.csv")};
}

// Runs at every thread count on the same folders and returns the sequential run's outcome.
Outcome expectSameAtEveryThreadCount(const RunFolders& run, const std::string& what) {
    // Tables are kept, and frames looked up ahead, once their times lie clearly in the past;
    // younger ones are read again on every frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    const Outcome one = runAt(1, run);
    for (int threads : parallelCounts()) {
        const Outcome got = runAt(threads, run);
        const std::string where = what + ", " + std::to_string(threads) + " threads";
        EXPECT_EQ(got.status, one.status) << where;
        // Whole texts can be megabytes: compare them without printing them.
        EXPECT_TRUE(got.out == one.out) << where << ": standard output differs";
        EXPECT_TRUE(got.err == one.err) << where << ": standard error differs";
        EXPECT_TRUE(got.egoMap == one.egoMap) << where << ": EgoMap.csv differs";
        EXPECT_TRUE(got.laneMap == one.laneMap) << where << ": LaneMap.csv differs";
    }
    return one;
}

std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A generated city in dir: map/ and data/.
RunFolders cityIn(const TempDir& dir, synth::CityConfig config) {
    for (const char* sub : {"map", "data"}) ::mkdir(dir.file(sub).c_str(), 0777);
    synth::writeCity(dir.file("map"), dir.file("data"), config);
    RunFolders run{dir.file("map"), dir.file("data")};
    run.xOffset = std::to_string(config.originX), run.yOffset = std::to_string(config.originY);
    return run;
}

synth::CityConfig preset(const char* name, std::uint64_t seed, int egoRows, bool hostile = false) {
    synth::CityConfig config;
    synth::presetConfig(name, config);
    config.seed = seed;
    config.egoRows = egoRows;
    config.hostile = hostile;
    return config;
}

}  // namespace

TEST(Threads, GeneratedCitiesGiveTheSequentialBytes) {
    struct Case {
        const char* name;
        synth::CityConfig config;
    };
    const Case cases[] = {
        {"tiny city", preset("tiny", 31, 3000)},
        {"small city", preset("small", 32, 2000)},
        {"hostile tiny city, seed 33", preset("tiny", 33, 1500, true)},
        {"hostile tiny city, seed 36", preset("tiny", 36, 1500, true)},
        {"hostile small city, seed 35", preset("small", 35, 1500, true)},
    };
    for (const Case& k : cases) {
        TempDir dir;
        const Outcome one = expectSameAtEveryThreadCount(cityIn(dir, k.config), k.name);
        EXPECT_EQ(one.status, 0) << k.name;
        EXPECT_GT(lineCount(one.egoMap), 1000u) << k.name << ": the run wrote rows";
    }
}

TEST(Threads, TheBundledExampleGivesTheSequentialBytes) {
    TempDir dir;
    dir.write("data/ObjState.csv", readFile(EGOMAP_SOURCE_DIR "/examples/data/ObjState.csv"));
    const Outcome one = expectSameAtEveryThreadCount({EGOMAP_SOURCE_DIR "/examples/map", dir.file("data")}, "example");
    EXPECT_EQ(one.status, 0);
    EXPECT_GT(lineCount(one.laneMap), 10u);
}

// Maps that report on every ego frame: the messages, frame lines and rows come in the same
// order, also with both streams in one file.
TEST(Threads, MissingAndBrokenMapsGiveTheSequentialBytes) {
    std::string noLaneCoords = kSmallMap.at("hd_lane.csv");
    // A repeated vertex: every export of lane 101 warns on standard output.
    std::string repeatedVertex = kSmallMap.at("hd_lane.csv");
    repeatedVertex.replace(repeatedVertex.find("[[0, 0.5], "), 11, "[[0, 0.5], [0, 0.5], ");
    noLaneCoords.replace(noLaneCoords.find("lane_coords"), 11, "lane_points");
    struct Case {
        const char* name;
        const char* table;  // the table replaced, or nullptr for no map folder at all
        std::string content;
    };
    const Case cases[] = {
        {"missing map folder", nullptr, ""},
        {"lane table without its coordinates column", "hd_lane.csv", noLaneCoords},
        {"empty sign table", "hd_sign.csv", ""},
        {"lane with a repeated vertex", "hd_lane.csv", repeatedVertex},
        {"traffic light rows with unreadable numbers", "hd_trafficlight.csv",
         kSmallMap.at("hd_trafficlight.csv") +
             "x,10,\"[101]\",4,\"[1]\",\"[[1, 1]]\"\n5,10,\"[1,y]\",4,\"[1]\",\"[[60, 1]]\"\n"},
    };
    for (const Case& k : cases) {
        for (bool oneFile : {false, true}) {
            TempDir dir;
            if (k.table != nullptr) {
                for (const auto& [name, text] : kSmallMap) dir.write("map/" + name, text);
                dir.write(std::string("map/") + k.table, k.content);
            }
            dir.write("data/ObjState.csv", smallMapRecording(4000));
            RunFolders run{dir.file("map"), dir.file("data")};
            run.streamsInOneFile = oneFile;
            const std::string what = std::string(k.name) + (oneFile ? ", streams in one file" : "");
            const Outcome one = expectSameAtEveryThreadCount(run, what);
            EXPECT_EQ(one.status, 0) << what;
            const std::string reported = one.out + one.err;
            EXPECT_TRUE(reported.find("信息") != std::string::npos || reported.find("Warning") != std::string::npos)
                << what << ": the map was reported";
        }
    }
}

TEST(Threads, StreamsInOneFileOnHostileCitiesGiveTheSequentialBytes) {
    for (std::uint64_t seed : {41, 42, 43}) {
        TempDir dir;
        RunFolders run = cityIn(dir, preset("tiny", seed, 1500, true));
        run.streamsInOneFile = true;
        const Outcome one = expectSameAtEveryThreadCount(run, "hostile tiny city, seed " + std::to_string(seed));
        EXPECT_EQ(one.status, 0);
        EXPECT_GT(lineCount(one.out), 3000u);
    }
}

// A bad row half way through a long recording stops every run after exactly the output of
// the rows before it, with the reader's message and status 2.
TEST(Threads, AReaderErrorHalfWayStopsAfterTheSameOutput) {
    struct Case {
        const char* name;
        const char* row;      // the bad row
        const char* message;  // its message begins so
    };
    const Case cases[] = {
        {"a number that is not one", "0.5,5000,1,x,0.5,0,0,0,0", "The integer \"x\" contains an invalid digit"},
        {"a row with a field too many", "0.5,5000,1,10,0.5,0,0,0,0,0", "Too many columns in line 5002"},
        {"a playerId beyond 32 bits", "0.5,5000,99999999999,10,0.5,0,0,0,0", "The integer \"99999999999\" overflows"},
    };
    for (const Case& k : cases) {
        for (bool oneFile : {false, true}) {
            TempDir dir;
            for (const auto& [name, text] : kSmallMap) dir.write("map/" + name, text);
            std::string recording = smallMapRecording(10000);
            // The bad row becomes line 5002: the header and 5000 good rows stand before it.
            std::size_t at = 0;
            for (int line = 0; line < 5001; ++line) at = recording.find('\n', at) + 1;
            recording.insert(at, std::string(k.row) + "\n");
            dir.write("data/ObjState.csv", recording);
            RunFolders run{dir.file("map"), dir.file("data")};
            run.streamsInOneFile = oneFile;
            const std::string what = std::string(k.name) + (oneFile ? ", streams in one file" : "");
            const Outcome one = expectSameAtEveryThreadCount(run, what);
            EXPECT_EQ(one.status, 2) << what;
            const std::string& messages = oneFile ? one.out : one.err;
            EXPECT_NE(messages.find(k.message), std::string::npos) << what << ": " << messages.substr(0, 300);
            EXPECT_EQ(lineCount(one.out), oneFile ? 5001u : 5000u) << what << ": the frame lines of the good rows";
            EXPECT_NE(one.out.find("simFrame4999\n"), std::string::npos) << what;
        }
    }
}

// A thread count that is not one stops the run before any file is made.
TEST(Threads, AnInvalidThreadCountStopsTheRunBeforeAnyFile) {
    TempDir dir;
    for (const auto& [name, text] : kSmallMap) dir.write("map/" + name, text);
    dir.write("data/ObjState.csv", smallMapRecording(10));
    for (const char* value : {"0", "-2", "abc", "4x", " 4", "1.5", "1025", "99999999999999999999"}) {
        test::RunSettings settings;
        settings.environment = {{"EGOMAP_THREADS", value}};
        const test::RunResult r = test::runEgomap({dir.file("map"), dir.file("data"), "0", "0"}, settings);
        EXPECT_EQ(r.status, 2) << value;
        EXPECT_EQ(r.err,
                  std::string("Invalid EGOMAP_THREADS: \"") + value + "\" is not a whole number from 1 to 1024\n");
        EXPECT_EQ(r.out, "") << value;
        EXPECT_FALSE(test::fileExists(dir.file("data/EgoMap.csv"))) << value;
    }
}

}  // namespace egomap
