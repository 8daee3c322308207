// Whole-run figures on synthetic cities, every figure a ratio or a rate measured in this one
// run: egomap_city_bench [work folder] [big preset] [small preset]
//
// - floor ratio: a whole egomap run on the big city against egomap_floor (same input
//   reading, frame lines and EgoMap rows, no map work); best of three each, interleaved;
// - per-frame lookup cost on the big city and on the small one (about a tenth of its map);
// - map load: the table bytes over the time of the first lookup, which reads all seven;
// - peak resident memory of the egomap run against the size of the tables;
// - egomap-check of the big city and its recording against the run, in time and memory;
// - speed-up over the reference path (every table read again in every frame) on the small
//   city (lookups, and the whole run) and on the big one (lookups), from a subset of frames.
// The cities are generated into the work folder (default bench-city) when not there yet.
// Every run is on one thread (EGOMAP_THREADS=1).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "egomap/cache/fast_lookup.h"
#include "egomap/map/table_names.h"
#include "output/ego_annotation.h"
#include "support/whole_run.h"

using namespace egomap;

namespace {

using bench::Child;
using bench::City;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::vector<Point> egoPositions(const City& city) {
    std::vector<Point> out;
    std::ifstream in(city.data + "/ObjState.csv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        double v[6];
        const char* c = line.c_str();
        for (double& x : v) {
            char* end = nullptr;
            x = std::strtod(c, &end);
            c = *end ? end + 1 : end;
        }
        if (v[2] == 1) out.emplace_back(v[3] + city.offsetX, v[4] + city.offsetY, v[5]);
    }
    return out;
}

struct LookupFigures {
    double loadSeconds = 0;
    double perFrame = 0;  // seconds
    std::size_t frames = 0;
};

LookupFigures fastLookups(const City& city, const std::vector<Point>& egos) {
    LookupFigures f;
    FastMapLookup lookup(mapPathsIn(city.map));
    auto start = Clock::now();
    lookup.lookUp(egos.front());
    f.loadSeconds = seconds(start, Clock::now());
    std::size_t rows = 0;
    start = Clock::now();
    for (const Point& p : egos) rows += lookup.lookUp(p).trafficlights.size();
    f.perFrame = seconds(start, Clock::now()) / static_cast<double>(egos.size());
    f.frames = egos.size();
    if (rows == 0) std::cerr << "no lights found\n";
    return f;
}

double referencePerFrame(const City& city, const std::vector<Point>& egos, std::size_t frames) {
    const MapPaths map = mapPathsIn(city.map);
    std::size_t rows = 0;
    const auto start = Clock::now();
    for (std::size_t i = 0; i < frames; ++i)
        rows += lookUpFrame(map, egos[i * (egos.size() / frames)]).trafficlights.size();
    if (rows == 0) std::cerr << "no lights found\n";
    return seconds(start, Clock::now()) / static_cast<double>(frames);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string work = argc > 1 ? argv[1] : "bench-city";
    const std::string bigPreset = argc > 2 ? argv[2] : "city";
    const std::string smallPreset = argc > 3 ? argv[3] : "medium";
    const City big = bench::prepareCity(work, bigPreset);
    const City small = bench::prepareCity(work, smallPreset);
    // Tables whose times lie within a clock tick of the read are read again, not kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    // Whole runs, interleaved with the floor, best of three each.
    const std::string out = work + "/stdout.txt", err = work + "/stderr.txt";
    const std::vector<std::string> egomapArgs = bench::egomapArguments(big);
    // The figures of one thread; egomap_threads_bench has those of the parallel run.
    const std::vector<std::pair<std::string, std::string>> oneThread{{"EGOMAP_THREADS", "1"}};
    Child bestRun{1e300, 0}, bestFloor{1e300, 0};
    long long rows = 0;
    for (int i = 0; i < 3; ++i) {
        const Child r = bench::runChild(egomapArgs, out, err, oneThread);
        if (i == 0) rows = bench::countLines(big.data + "/EgoMap.csv") - 1;
        const Child f = bench::runChild({EGOMAP_FLOOR_BINARY, big.data, std::to_string(rows)}, out, err);
        if (r.seconds < bestRun.seconds) bestRun.seconds = r.seconds;
        bestRun.peakKiB = std::max(bestRun.peakKiB, r.peakKiB);
        if (f.seconds < bestFloor.seconds) bestFloor = f;
    }
    // The check of the same map and recording: with the right offsets (nothing found), and
    // with offsets 30 m and -12 m off (the search for the right ones, status 3).
    Child bestCheck{1e300, 0}, bestShiftedCheck{1e300, 0};
    for (int i = 0; i < 3; ++i) {
        const Child c = bench::runChild(bench::checkArguments(big, 0, 0), out, err);
        const Child s = bench::runChild(bench::checkArguments(big, 30, -12), out, err, {}, 3);
        if (c.seconds < bestCheck.seconds) bestCheck.seconds = c.seconds;
        bestCheck.peakKiB = std::max(bestCheck.peakKiB, c.peakKiB);
        if (s.seconds < bestShiftedCheck.seconds) bestShiftedCheck.seconds = s.seconds;
        bestShiftedCheck.peakKiB = std::max(bestShiftedCheck.peakKiB, s.peakKiB);
    }
    const Child smallRun = bench::runChild(bench::egomapArguments(small), out, err, oneThread);

    const std::vector<Point> bigEgos = egoPositions(big), smallEgos = egoPositions(small);
    const LookupFigures bigLookups = fastLookups(big, bigEgos);
    const LookupFigures smallLookups = fastLookups(small, smallEgos);
    const std::size_t referenceFrames = 40;
    double refPerFrame = 0, bigRefPerFrame = 0;
    {
        std::ofstream sink("/dev/null");
        std::streambuf* saved = std::cerr.rdbuf(sink.rdbuf());
        refPerFrame = referencePerFrame(small, smallEgos, referenceFrames);
        bigRefPerFrame = referencePerFrame(big, bigEgos, referenceFrames / 2);
        std::cerr.rdbuf(saved);
    }

    const double mb = 1e6;
    std::printf("%s city: %.1f MB of tables, %zu ego frames, %lld EgoMap rows\n", bigPreset.c_str(),
                big.tableBytes / mb, bigLookups.frames, rows);
    std::printf("  whole run %.3f s, I/O floor %.3f s: floor ratio %.2f (target at most 1.5)\n", bestRun.seconds,
                bestFloor.seconds, bestRun.seconds / bestFloor.seconds);
    std::printf("  peak resident memory %.1f MB; 3 x tables + 50 MB = %.1f MB: ratio %.2f (target at most 1)\n",
                bestRun.peakKiB * 1024.0 / mb, (3.0 * big.tableBytes + 50 * mb) / mb,
                bestRun.peakKiB * 1024.0 / (3.0 * big.tableBytes + 50 * mb));
    std::printf(
        "  egomap-check %.3f s, %.1f MB: %.2f x the run's time, %.2f x its memory (targets at most 1);\n"
        "  with offsets off by (30, -12) m %.3f s, %.1f MB: %.2f x, %.2f x\n",
        bestCheck.seconds, bestCheck.peakKiB * 1024.0 / mb, bestCheck.seconds / bestRun.seconds,
        static_cast<double>(bestCheck.peakKiB) / bestRun.peakKiB, bestShiftedCheck.seconds,
        bestShiftedCheck.peakKiB * 1024.0 / mb, bestShiftedCheck.seconds / bestRun.seconds,
        static_cast<double>(bestShiftedCheck.peakKiB) / bestRun.peakKiB);
    std::printf("  map load %.3f s: %.0f MB/s (target at least 50)\n", bigLookups.loadSeconds,
                big.tableBytes / mb / bigLookups.loadSeconds);
    std::printf("per-frame lookup: %s %.2f us, %s (%.1f MB of tables) %.2f us: ratio %.2f (target at most 1.5)\n",
                bigPreset.c_str(), bigLookups.perFrame * 1e6, smallPreset.c_str(), small.tableBytes / mb,
                smallLookups.perFrame * 1e6, bigLookups.perFrame / smallLookups.perFrame);
    const double refRun = smallRun.seconds + smallLookups.frames * (refPerFrame - smallLookups.perFrame);
    std::printf(
        "reference path on %s: %.2f ms per frame (%zu frames) against %.2f us: lookups %.0f x faster;\n"
        "  whole run %.3f s against an estimated %.0f s: %.0f x faster\n",
        smallPreset.c_str(), refPerFrame * 1e3, referenceFrames, smallLookups.perFrame * 1e6,
        refPerFrame / smallLookups.perFrame, smallRun.seconds, refRun, refRun / smallRun.seconds);
    std::printf("reference path on %s: %.2f ms per frame (%zu frames): lookups %.0f x faster\n", bigPreset.c_str(),
                bigRefPerFrame * 1e3, referenceFrames / 2, bigRefPerFrame / bigLookups.perFrame);
    return 0;
}
