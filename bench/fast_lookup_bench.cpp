// The fast frame lookup against the reference (every table read again), per frame, on
// generated cities; the candidate index alone; and the load of a whole map.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "egomap/cache/fast_lookup.h"
#include "egomap/index/box_index.h"
#include "egomap/map/table_readers.h"
#include "egomap/query/rules.h"
#include "output/ego_annotation.h"
#include "synthetic_city.h"

namespace egomap {

namespace {

// Egos are in map coordinates, ready to pass to a lookup; tableBytes is the size of the written
// tables, from which the load benchmark derives its byte rate.
struct City {
    MapPaths map;
    std::vector<Point> egos;
    std::uint64_t tableBytes = 0;
};

// A city of the preset, generated once per run into a temporary folder.
const City& city(const std::string& preset) {
    // Benchmarks keep references into this map across calls; std::map never moves its elements, so
    // adding another preset leaves them valid.
    static std::map<std::string, City> cities;
    auto found = cities.find(preset);
    if (found != cities.end()) return found->second;
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/egomap-bench-XXXXXX";
    if (!::mkdtemp(folder)) std::abort();
    const std::string root = folder;
    ::mkdir((root + "/map").c_str(), 0777);
    ::mkdir((root + "/data").c_str(), 0777);
    synth::CityConfig config;
    synth::presetConfig(preset, config);
    config.egoRows = 5000;
    // With no other players, the loop below can take each row as an ego position without testing
    // the player id in v[2].
    config.otherPlayers = 0;
    City c;
    c.tableBytes = synth::writeCity(root + "/map", root + "/data", config).tableBytes;
    c.map = mapPathsIn(root + "/map");
    std::ifstream in(root + "/data/ObjState.csv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        double v[6];
        const char* p = line.c_str();
        for (double& x : v) {
            char* end = nullptr;
            x = std::strtod(p, &end);
            // Steps over the separator, but stays on the terminator at the end of the line, so a
            // short row gives zeros instead of reading past the string.
            p = *end ? end + 1 : end;
        }
        // The recording's positions are relative to the city's origin; adding it puts them in the
        // frame of the map tables.
        c.egos.emplace_back(v[3] + config.originX, v[4] + config.originY, v[5]);
    }
    return cities.emplace(preset, std::move(c)).first->second;
}

// The index must be 0 to 4; DenseRange(1, 4) runs small, medium, large and city.
const char* presetOf(std::int64_t i) {
    static const char* names[] = {"tiny", "small", "medium", "large", "city"};
    return names[i];
}

void BM_FastLookupPerFrame(benchmark::State& state) {
    const City& c = city(presetOf(state.range(0)));
    FastMapLookup lookup(c.map);
    // The first lookup reads and indexes the tables, so it is done before the timed loop.
    lookup.lookUp(c.egos.front());
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(lookup.lookUp(c.egos[i++ % c.egos.size()]));
    state.SetLabel(presetOf(state.range(0)));
}
BENCHMARK(BM_FastLookupPerFrame)->DenseRange(1, 4);

void BM_ReferenceLookupPerFrame(benchmark::State& state) {
    const City& c = city(presetOf(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(lookUpFrame(c.map, c.egos[i++ % c.egos.size()]));
    state.SetLabel(presetOf(state.range(0)));
}
// Each iteration reads the tables again, so only small and medium are run, in milliseconds.
BENCHMARK(BM_ReferenceLookupPerFrame)->DenseRange(1, 2)->Unit(benchmark::kMillisecond);

// Reading all seven tables and indexing them: the first lookup of a run.
void BM_MapLoad(benchmark::State& state) {
    const City& c = city(presetOf(state.range(0)));
    for (auto _ : state) {
        // A new object in each iteration makes its lookup a first one, which has to load the map
        // again.
        FastMapLookup lookup(c.map);
        benchmark::DoNotOptimize(lookup.lookUp(c.egos.front()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.tableBytes));
    state.SetLabel(presetOf(state.range(0)));
}
BENCHMARK(BM_MapLoad)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// The candidates of the lane query alone (10 m around the ego).
void BM_LaneCandidates(benchmark::State& state) {
    const City& c = city(presetOf(state.range(0)));
    const std::vector<LaneInfo> lanes = readLanesFromCSV(c.map.lane);
    const BoxIndex index = indexRecords(lanes, &LaneInfo::lane_coords, false);
    std::vector<std::size_t> out;
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        index.candidates(c.egos[i++ % c.egos.size()], kMatchDistance, out);
        found += out.size();
    }
    // kAvgIterations divides by the iteration count: 12000 candidates found over 1000 iterations
    // show as 12.
    state.counters["candidates"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
    state.SetLabel(presetOf(state.range(0)));
}
BENCHMARK(BM_LaneCandidates)->Arg(2)->Arg(4);

}  // namespace

}  // namespace egomap
