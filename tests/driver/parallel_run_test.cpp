// Parallel runs in one process: each with a context of its own, on threads of its own, writes
// what the sequential run writes, to its stream, its sink and its files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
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
    std::string out, messages, egoMap, laneMap;
};

Outcome runIn(const std::string& map, const std::string& data, const synth::CityConfig& city, unsigned threads) {
    std::ostringstream out;
    MessageLog log;
    RunContext context{out, log};
    RunRequest request;
    request.mapDir = map;
    request.dataDir = data;
    request.xOffset = city.originX;
    request.yOffset = city.originY;
    request.threads = threads;
    Outcome o;
    o.status = runRecording(request, context);
    o.out = out.str();
    for (const Message& m : log.messages) o.messages += m.text + "\n";
    o.egoMap = readFile(data + "/EgoMap.csv");
    o.laneMap = readFile(data + "/LaneMap.csv");
    return o;
}

}  // namespace

TEST(ParallelRun, TwoRunsAtOnceEachWriteTheSequentialBytes) {
    TempDir dir;
    synth::CityConfig city;
    synth::presetConfig("tiny", city);
    city.seed = 51;
    city.egoRows = 1500;
    city.hostile = true;  // broken rows: messages on every frame; zero-length segments: warnings
    for (const char* sub : {"map", "one", "a", "b"}) ::mkdir(dir.file(sub).c_str(), 0777);
    synth::writeCity(dir.file("map"), dir.file("one"), city);
    for (const char* sub : {"a", "b"}) dir.write(std::string(sub) + "/ObjState.csv", readFile(dir.file("one/ObjState.csv")));

    const Outcome want = runIn(dir.file("map"), dir.file("one"), city, 1);
    ASSERT_EQ(want.status, 0) << want.messages;
    ASSERT_NE(want.messages, "");
    Outcome a, b;
    std::thread first([&] { a = runIn(dir.file("map"), dir.file("a"), city, 3); });
    std::thread second([&] { b = runIn(dir.file("map"), dir.file("b"), city, 2); });
    first.join();
    second.join();
    for (const Outcome* got : {&a, &b}) {
        EXPECT_EQ(got->status, want.status);
        EXPECT_TRUE(got->out == want.out) << "frame lines and warnings differ";
        EXPECT_TRUE(got->messages == want.messages) << "messages differ";
        EXPECT_TRUE(got->egoMap == want.egoMap) << "EgoMap.csv differs";
        EXPECT_TRUE(got->laneMap == want.laneMap) << "LaneMap.csv differs";
    }
}

}  // namespace egomap
