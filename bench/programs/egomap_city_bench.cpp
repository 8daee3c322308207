// Whole-run figures on synthetic cities, every figure a ratio or a rate measured in this one
// run: egomap_city_bench [work folder] [big preset] [small preset]
//
// - floor ratio: a whole egomap run on the big city against egomap_floor (same input
//   reading, frame lines and EgoMap rows, no map work); best of three each, interleaved;
// - per-frame lookup cost on the big city and on the small one (about a tenth of its map);
// - map load: the table bytes over the time of the first lookup, which reads all seven;
// - peak resident memory of the egomap run against the size of the tables;
// - speed-up over the reference path (every table read again in every frame) on the small
//   city (lookups, and the whole run) and on the big one (lookups), from a subset of frames.
// The cities are generated into the work folder (default bench-city) when not there yet.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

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

#include "driver/ego_annotation.h"
#include "egomap/cache/fast_lookup.h"
#include "egomap/map/table_names.h"
#include "synthetic_city.h"

using namespace egomap;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct City {
    std::string map, data;
    std::uint64_t tableBytes = 0;
    double offsetX = 0, offsetY = 0;
};

bool exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

std::uint64_t tableBytes(const std::string& map) {
    std::uint64_t total = 0;
    for (const char* name : kRunTables) {
        struct stat info;
        if (::stat((map + "/" + name).c_str(), &info) == 0) total += static_cast<std::uint64_t>(info.st_size);
    }
    return total;
}

City prepare(const std::string& work, const std::string& preset) {
    synth::CityConfig config;
    if (!synth::presetConfig(preset, config)) {
        std::cerr << "unknown preset " << preset << "\n";
        std::exit(1);
    }
    City city{work + "/" + preset + "/map", work + "/" + preset + "/data", 0, config.originX, config.originY};
    if (!exists(city.data + "/ObjState.csv")) {
        ::mkdir(work.c_str(), 0777);
        ::mkdir((work + "/" + preset).c_str(), 0777);
        ::mkdir(city.map.c_str(), 0777);
        ::mkdir(city.data.c_str(), 0777);
        std::cerr << "generating the " << preset << " city in " << work << "\n";
        synth::writeCity(city.map, city.data, config);
    }
    city.tableBytes = tableBytes(city.map);
    return city;
}

struct Child {
    double seconds = 0;
    long peakKiB = 0;
};

// Runs a program with standard output and error going to files; wall time and peak memory.
Child run(const std::vector<std::string>& args, const std::string& out, const std::string& err) {
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(o, 1), ::dup2(e, 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        std::_Exit(127);
    }
    int status = 0;
    struct rusage usage;
    ::wait4(pid, &status, 0, &usage);
    Child c{seconds(start, Clock::now()), usage.ru_maxrss};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << args[0] << " failed\n";
        std::exit(1);
    }
    return c;
}

long long countLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
}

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
    for (std::size_t i = 0; i < frames; ++i) rows += lookUpFrame(map, egos[i * (egos.size() / frames)]).trafficlights.size();
    if (rows == 0) std::cerr << "no lights found\n";
    return seconds(start, Clock::now()) / static_cast<double>(frames);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string work = argc > 1 ? argv[1] : "bench-city";
    const std::string bigPreset = argc > 2 ? argv[2] : "city";
    const std::string smallPreset = argc > 3 ? argv[3] : "medium";
    const City big = prepare(work, bigPreset);
    const City small = prepare(work, smallPreset);
    // Tables whose times lie within a clock tick of the read are read again, not kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    // Whole runs, interleaved with the floor, best of three each.
    const std::string out = work + "/stdout.txt", err = work + "/stderr.txt";
    const auto offset = [](double v) {
        std::ostringstream s;
        s.precision(17);
        s << v;
        return s.str();
    };
    const std::vector<std::string> egomapArgs{EGOMAP_BINARY, big.map, big.data, offset(big.offsetX), offset(big.offsetY)};
    Child bestRun{1e300, 0}, bestFloor{1e300, 0};
    long long rows = 0;
    for (int i = 0; i < 3; ++i) {
        const Child r = run(egomapArgs, out, err);
        if (i == 0) rows = countLines(big.data + "/EgoMap.csv") - 1;
        const Child f = run({EGOMAP_FLOOR_BINARY, big.data, std::to_string(rows)}, out, err);
        if (r.seconds < bestRun.seconds) bestRun.seconds = r.seconds;
        bestRun.peakKiB = std::max(bestRun.peakKiB, r.peakKiB);
        if (f.seconds < bestFloor.seconds) bestFloor = f;
    }
    const Child smallRun = run({EGOMAP_BINARY, small.map, small.data, offset(small.offsetX), offset(small.offsetY)}, out, err);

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
    std::printf("  map load %.3f s: %.0f MB/s (target at least 50)\n", bigLookups.loadSeconds,
                big.tableBytes / mb / bigLookups.loadSeconds);
    std::printf("per-frame lookup: %s %.2f us, %s (%.1f MB of tables) %.2f us: ratio %.2f (target at most 1.5)\n",
                bigPreset.c_str(), bigLookups.perFrame * 1e6, smallPreset.c_str(), small.tableBytes / mb,
                smallLookups.perFrame * 1e6, bigLookups.perFrame / smallLookups.perFrame);
    const double refRun = smallRun.seconds + smallLookups.frames * (refPerFrame - smallLookups.perFrame);
    std::printf("reference path on %s: %.2f ms per frame (%zu frames) against %.2f us: lookups %.0f x faster;\n"
                "  whole run %.3f s against an estimated %.0f s: %.0f x faster\n",
                smallPreset.c_str(), refPerFrame * 1e3, referenceFrames, smallLookups.perFrame * 1e6,
                refPerFrame / smallLookups.perFrame, smallRun.seconds, refRun, refRun / smallRun.seconds);
    std::printf("reference path on %s: %.2f ms per frame (%zu frames): lookups %.0f x faster\n", bigPreset.c_str(),
                bigRefPerFrame * 1e3, referenceFrames / 2, bigRefPerFrame / bigLookups.perFrame);
    return 0;
}
