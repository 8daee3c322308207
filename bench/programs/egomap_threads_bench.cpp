// The parallel run on a synthetic city: egomap_threads_bench [work folder] [preset]
//
// Whole runs at EGOMAP_THREADS 1, 2, 4, 8 and the number of processors this process may run
// on, interleaved with the single-thread I/O floor (egomap_floor: the same input reading,
// frame lines and EgoMap rows, no map work), best of three each; every figure is a ratio
// measured in this one run. Goals: at 8 threads at most 0.2 of the floor, at 15 at most 0.15,
// and a peak resident memory within twice that of the single-thread run. Every run must write the bytes of
// the single-thread run, on both files and both streams.
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/whole_run.h"

namespace {

int processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

struct Figures {
    int threads = 1;
    bench::Child best{1e300, 0};
};

}  // namespace

int main(int argc, char** argv) {
    const std::string work = argc > 1 ? argv[1] : "bench-city";
    const std::string preset = argc > 2 ? argv[2] : "city";
    const bench::City city = bench::prepareCity(work, preset);
    const std::string out = work + "/stdout.txt", err = work + "/stderr.txt";
    const std::string reference = work + "/reference-";
    const std::vector<std::string> outputs{city.data + "/EgoMap.csv", city.data + "/LaneMap.csv", out, err};

    std::vector<int> counts{1, 2, 4, 8, 15, processors()};
    counts.erase(std::remove_if(counts.begin(), counts.end(), [](int t) { return t > processors(); }), counts.end());
    std::sort(counts.begin(), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    std::vector<Figures> figures;
    for (int t : counts) figures.push_back({t, {1e300, 0}});

    // A first run reads the tables into the page cache and counts the rows for the floor.
    bench::runChild(bench::egomapArguments(city), out, err, {{"EGOMAP_THREADS", "1"}});
    const long long rows = bench::countLines(city.data + "/EgoMap.csv") - 1;
    const std::vector<std::string> floorArgs{EGOMAP_FLOOR_BINARY, city.data, std::to_string(rows)};

    bench::Child floor{1e300, 0};
    bool same = true;
    for (int round = 0; round < 3; ++round) {
        const bench::Child f = bench::runChild(floorArgs, out, err);
        floor.seconds = std::min(floor.seconds, f.seconds);
        for (Figures& k : figures) {
            const bench::Child c = bench::runChild(bench::egomapArguments(city), out, err,
                                                   {{"EGOMAP_THREADS", std::to_string(k.threads)}});
            k.best.seconds = std::min(k.best.seconds, c.seconds);
            k.best.peakKiB = std::max(k.best.peakKiB, c.peakKiB);
            if (round != 0) continue;
            for (std::size_t i = 0; i < outputs.size(); ++i) {
                const std::string kept = reference + std::to_string(i);
                if (k.threads == 1) {
                    std::rename(outputs[i].c_str(), kept.c_str());
                } else if (!bench::sameBytes(outputs[i], kept)) {
                    std::fprintf(stderr, "%d threads: %s differs from the single-thread run\n", k.threads,
                                 outputs[i].c_str());
                    same = false;
                }
            }
        }
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) std::remove((reference + std::to_string(i)).c_str());

    const Figures& one = figures.front();
    std::printf("%s city: %.1f MB of tables, %lld EgoMap rows; I/O floor %.3f s (one thread)\n", preset.c_str(),
                city.tableBytes / 1e6, rows, floor.seconds);
    std::printf("threads  whole run  / floor  speed-up  peak memory  / one thread\n");
    for (const Figures& k : figures) {
        std::printf("%7d  %8.3f s  %6.2f  %7.2f x  %8.1f MB  %11.2f\n", k.threads, k.best.seconds,
                    k.best.seconds / floor.seconds, one.best.seconds / k.best.seconds, k.best.peakKiB * 1024.0 / 1e6,
                    static_cast<double>(k.best.peakKiB) / static_cast<double>(one.best.peakKiB));
    }
    auto ratioAt = [&](int threads) {
        const auto k =
            std::find_if(figures.begin(), figures.end(), [&](const Figures& f) { return f.threads == threads; });
        return k == figures.end() ? 0.0 : k->best.seconds / floor.seconds;
    };
    const long most = std::max_element(figures.begin(), figures.end(), [](const Figures& a, const Figures& b) {
                          return a.best.peakKiB < b.best.peakKiB;
                      })->best.peakKiB;
    std::printf(
        "goals: 8 threads at most 0.20 of the floor: %.2f; 15 threads at most 0.15: %.2f; peak memory at "
        "most 2.00 of one thread's: %.2f\n",
        ratioAt(8), ratioAt(15), static_cast<double>(most) / static_cast<double>(one.best.peakKiB));
    std::printf("outputs: %s\n", same ? "every run wrote the bytes of the single-thread run" : "DIFFERENT");
    return same ? 0 : 1;
}
