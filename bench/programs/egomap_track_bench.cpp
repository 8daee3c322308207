// egomap-track against the run on a synthetic city: egomap_track_bench [work folder] [preset]
//
// Best of three each, in this one run: egomap on one thread and on all, egomap-track; then
// egomap-track and the run on the city's ego rows alone and on those rows ten times over (a ten
// times longer recording), for peak memory. Goals: the track's cost per frame within 1.5 times
// the run's, and the ten times longer recording within 1.1 times the memory beyond what the
// run's own ObjState reader takes for it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/whole_run.h"

namespace {

// The ego rows of a recording, `times` over, each copy later by the recording's length.
void writeEgoRows(const std::string& from, const std::string& folder, int times) {
    std::ifstream in(from);
    std::string header, line;
    std::getline(in, header);
    std::vector<std::pair<double, std::string>> ego;  // simTime and the rest of the row
    while (std::getline(in, line)) {
        const std::size_t first = line.find(',');
        const std::size_t second = line.find(',', first + 1);
        const std::size_t third = line.find(',', second + 1);
        if (first == std::string::npos || third == std::string::npos) continue;
        if (line.compare(second + 1, third - second - 1, "1") != 0) continue;
        ego.emplace_back(std::stod(line.substr(0, first)), line.substr(first));
    }
    const double length = ego.empty() ? 0.0 : ego.back().first + 1.0;
    std::ofstream out(folder + "/ObjState.csv");
    out << header << '\n';
    for (int k = 0; k < times; ++k)
        for (const auto& [time, rest] : ego) {
            char stamp[64];
            std::snprintf(stamp, sizeof stamp, "%.6f", time + k * length);
            out << stamp << rest << '\n';
        }
}

bench::Child best(const std::vector<std::string>& args, const std::string& out, const std::string& err,
                  const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    bench::Child b{1e300, 0};
    for (int round = 0; round < 3; ++round) {
        const bench::Child c = bench::runChild(args, out, err, environment);
        b.seconds = std::min(b.seconds, c.seconds);
        b.peakKiB = std::max(b.peakKiB, c.peakKiB);
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string work = argc > 1 ? argv[1] : "bench-city";
    const std::string preset = argc > 2 ? argv[2] : "city";
    const bench::City city = bench::prepareCity(work, preset);
    const std::string out = work + "/stdout.txt", err = work + "/stderr.txt";
    const std::string x = std::to_string(city.offsetX), y = std::to_string(city.offsetY);
    const auto track = [&](const std::string& data) {
        return std::vector<std::string>{EGOMAP_TRACK_BINARY, city.map, data, x, y};
    };
    const auto run = [&](const std::string& data) {
        return std::vector<std::string>{EGOMAP_BINARY, city.map, data, x, y};
    };

    bench::runChild(track(city.data), out, err);  // the tables into the page cache
    const long long frames = bench::countLines(city.data + "/EgoTrack.csv") - 1;
    const bench::Child runOne = best(run(city.data), out, err, {{"EGOMAP_THREADS", "1"}});
    const bench::Child runAll = best(run(city.data), out, err);
    const bench::Child tracked = best(track(city.data), out, err);

    const std::string once = work + "/track-once", tenTimes = work + "/track-ten-times";
    std::system(("mkdir -p '" + once + "' '" + tenTimes + "'").c_str());
    writeEgoRows(city.data + "/ObjState.csv", once, 1);
    writeEgoRows(city.data + "/ObjState.csv", tenTimes, 10);
    const bench::Child trackOnce = best(track(once), out, err);
    const bench::Child trackTen = best(track(tenTimes), out, err);
    const bench::Child runOnce = best(run(once), out, err, {{"EGOMAP_THREADS", "1"}});
    const bench::Child runTen = best(run(tenTimes), out, err, {{"EGOMAP_THREADS", "1"}});

    std::printf("%s city: %lld ego frames\n", preset.c_str(), frames);
    std::printf("program                 time      frames/s   peak memory\n");
    const auto row = [&](const char* name, const bench::Child& c) {
        std::printf("%-20s  %7.3f s  %10.0f  %8.1f MB\n", name, c.seconds, frames / c.seconds,
                    c.peakKiB * 1024.0 / 1e6);
    };
    row("egomap, 1 thread", runOne);
    row("egomap, all threads", runAll);
    row("egomap-track", tracked);
    std::printf("goal: the track's time at most 1.5 times the run's on one thread: %.2f (all threads: %.2f)\n",
                tracked.seconds / runOne.seconds, tracked.seconds / runAll.seconds);
    const double trackGrowth = static_cast<double>(trackTen.peakKiB) / static_cast<double>(trackOnce.peakKiB);
    const double readerKiB = static_cast<double>(runTen.peakKiB - runOnce.peakKiB);
    std::printf("ten times the recording: egomap-track %.1f -> %.1f MB (%.2f), the run on one thread %.1f -> %.1f MB\n",
                trackOnce.peakKiB * 1024.0 / 1e6, trackTen.peakKiB * 1024.0 / 1e6, trackGrowth,
                runOnce.peakKiB * 1024.0 / 1e6, runTen.peakKiB * 1024.0 / 1e6);
    std::printf("goal: beyond what the run's reader takes, at most 1.10: %.2f\n",
                (static_cast<double>(trackTen.peakKiB) - readerKiB) / static_cast<double>(trackOnce.peakKiB));
    return 0;
}
