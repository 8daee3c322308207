// Whole runs: the built binary (fast path) against an in-process run on the reference path
// (every table read again in every frame), on generated cities, hostile ones included, and
// with offsets that are not plain numbers. Both outputs and both streams must be identical.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <iostream>
#include <string>
#include <vector>

#include "egomap/driver/run.h"
#include "support/test_support.h"
#include "synthetic_city.h"

namespace egomap {

using test::CaptureStream;
using test::readFile;
using test::TempDir;

namespace {

// Runs one generated city twice and compares what the two runs leave behind. expectSameRuns writes
// the city, passes it to referenceRun, which works inside this process, and to binaryRun, which
// starts the built program, then holds the two results against each other field by field. The
// runners fill in the status and the streams; the tables are read from disk once both runs have
// ended.
struct Outcome {
    int status = -1;
    std::string out, err, egoMap, laneMap;
};

// The pointers in argv lead into words, so words must be complete before the loop starts: a later
// insert could move the strings. The binary's path stands first, as in a real launch.
Outcome referenceRun(const std::vector<std::string>& args) {
    std::vector<std::string> words{EGOMAP_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    Outcome o;
    CaptureStream out(std::cout);
    CaptureStream err(std::cerr);
    o.status = runEgomap(static_cast<int>(argv.size()), argv.data(), MapLookup::reference);
    o.out = out.text();
    o.err = err.text();
    return o;
}

Outcome binaryRun(const std::vector<std::string>& args) {
    const test::RunResult r = test::runEgomap(args);
    return Outcome{r.status, r.out, r.err, "", ""};
}

void expectSameRuns(const synth::CityConfig& config, const std::string& xOffset, const std::string& yOffset,
                    const std::string& what) {
    TempDir dir;
    // Both runs share the map folder but have a data folder each, so neither overwrites the
    // other's tables. Since the streams must match too, a message naming the data folder would
    // make the comparison fail.
    for (const char* sub : {"map", "ref", "fast"}) ::mkdir(dir.file(sub).c_str(), 0777);
    synth::writeCity(dir.file("map"), dir.file("ref"), config);
    dir.write("fast/ObjState.csv", readFile(dir.file("ref/ObjState.csv")));

    Outcome want = referenceRun({dir.file("map"), dir.file("ref"), xOffset, yOffset});
    Outcome got = binaryRun({dir.file("map"), dir.file("fast"), xOffset, yOffset});
    want.egoMap = readFile(dir.file("ref/EgoMap.csv")), want.laneMap = readFile(dir.file("ref/LaneMap.csv"));
    got.egoMap = readFile(dir.file("fast/EgoMap.csv")), got.laneMap = readFile(dir.file("fast/LaneMap.csv"));
    EXPECT_EQ(got.status, want.status) << what;
    EXPECT_EQ(got.out, want.out) << what;
    EXPECT_EQ(got.err, want.err) << what;
    EXPECT_EQ(got.egoMap, want.egoMap) << what;
    EXPECT_EQ(got.laneMap, want.laneMap) << what;
    // Two runs that both wrote nothing would compare equal, so a minimum size is asked for as
    // well.
    EXPECT_GT(want.egoMap.size(), 400u) << what << ": the run wrote rows";
}

TEST(FastRun, GeneratedCitiesGiveTheReferenceBytes) {
    struct Case {
        const char* preset;
        bool hostile;
        int seeds;
    };
    const Case cases[] = {{"tiny", false, 2}, {"small", false, 1}, {"tiny", true, 16}};
    // The seed is not reset between cases: tiny takes 100 and 101, small takes 102, and the
    // hostile cities take 103 to 118.
    std::uint64_t seed = 100;
    for (const Case& c : cases) {
        for (int s = 0; s < c.seeds; ++s, ++seed) {
            synth::CityConfig config;
            ASSERT_TRUE(synth::presetConfig(c.preset, config));
            config.seed = seed;
            config.hostile = c.hostile;
            config.egoRows = c.hostile ? 120 : 400;
            expectSameRuns(config, "350000", "3450000",
                           std::string(c.preset) + (c.hostile ? " hostile" : "") + " seed " + std::to_string(seed));
        }
    }
}

TEST(FastRun, OffsetsThatAreNotPlainNumbersGiveTheReferenceBytes) {
    synth::CityConfig config;
    synth::presetConfig("tiny", config);
    config.egoRows = 30;
    const std::pair<const char*, const char*> offsets[] = {
        {"nan", "3450000"}, {"350000", "-nan"}, {"inf", "3450000"}, {"350000", "-inf"}, {"1e300", "1e300"},
        {"1.7976931348623157e308", "0"}, {"350000.0000001", "3449990"}};
    for (const auto& [x, y] : offsets) expectSameRuns(config, x, y, std::string("offsets ") + x + " " + y);
}

}  // namespace

}  // namespace egomap
