// The batch's figures on the large synthetic city, every figure a ratio or a rate measured in
// this one run: egomap_batch_bench [work folder] [recordings] [jobs]
//
// - recordings per second of `egomap-batch -j N` (one process, the map read once) against
//   `egomap-batch --processes -j N` (one egomap process per recording);
// - against the I/O floor: egomap_floor on every recording with the same number of EgoMap
//   rows (same input reading, frame lines and rows, no map work), N at a time;
// - peak resident memory of the in-process batch against a single egomap run, and against
//   the same batch over a tenth of the recordings (no growth with their number).
// Each batch and the floor run twice, interleaved; the better time counts. The city (3,000
// rows a recording: 600 ego rows among four other players) and the recording folders are
// generated into the work folder (default bench-batch) when not there yet.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "synthetic_city.h"

namespace {

using Clock = std::chrono::steady_clock;

bool exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

struct Child {
    double seconds = 0;
    long peakKiB = 0;
};

pid_t start(const std::vector<std::string>& args, const std::string& out) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(o, 1), ::dup2(o, 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        std::_Exit(127);
    }
    return pid;
}

void mustSucceed(int status, const std::string& what) {
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << what << " failed\n";
        std::exit(1);
    }
}

// Runs one program, its standard output and error to `out`; wall time and peak memory.
Child run(const std::vector<std::string>& args, const std::string& out) {
    const auto begin = Clock::now();
    const pid_t pid = start(args, out);
    int status = 0;
    struct rusage usage;
    ::wait4(pid, &status, 0, &usage);
    mustSucceed(status, args[0]);
    return {std::chrono::duration<double>(Clock::now() - begin).count(), usage.ru_maxrss};
}

// Runs the programs `jobs` at a time; the wall time of all.
double runAll(const std::vector<std::vector<std::string>>& programs, const std::vector<std::string>& outs,
              unsigned jobs) {
    const auto begin = Clock::now();
    std::size_t next = 0, running = 0;
    while (next < programs.size() || running > 0) {
        while (running < jobs && next < programs.size()) {
            start(programs[next], outs[next]);
            ++next, ++running;
        }
        int status = 0;
        ::wait(&status);
        mustSucceed(status, "a floor run");
        --running;
    }
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

long long countLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
}

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string work = argc > 1 ? argv[1] : "bench-batch";
    const int recordings = argc > 2 ? std::atoi(argv[2]) : 200;
    const unsigned jobs = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 4;
    const std::string batch = EGOMAP_BATCH_BINARY, egomap = EGOMAP_BINARY, floor = EGOMAP_FLOOR_BINARY;

    egomap::synth::CityConfig config;
    egomap::synth::presetConfig("large", config);
    config.egoRows = 600;  // 3,000 rows with the four other players
    const std::string map = work + "/map", first = work + "/rec0";
    if (!exists(first + "/ObjState.csv")) {
        ::mkdir(work.c_str(), 0777);
        ::mkdir(map.c_str(), 0777);
        ::mkdir(first.c_str(), 0777);
        std::cerr << "generating the large city with a recording of 3,000 rows in " << work << "\n";
        egomap::synth::writeCity(map, first, config);
    }
    const std::string x = format("%.6f", config.originX), y = format("%.6f", config.originY);
    std::vector<std::string> folders;
    for (int i = 0; i < recordings; ++i) {
        const std::string dir = work + "/rec" + std::to_string(i);
        if (!exists(dir + "/ObjState.csv")) {
            ::mkdir(dir.c_str(), 0777);
            std::ifstream in(first + "/ObjState.csv", std::ios::binary);
            std::ofstream out(dir + "/ObjState.csv", std::ios::binary);
            out << in.rdbuf();
        }
        folders.push_back(dir);
    }

    std::vector<std::string> inProcess = {batch, "-j", std::to_string(jobs), "-x", x, "-y", y, map};
    inProcess.insert(inProcess.end(), folders.begin(), folders.end());
    std::vector<std::string> processes = inProcess;
    processes.insert(processes.begin() + 1, "--processes");
    const Child single = run({egomap, map, first, x, y}, first + "/egomap.log");
    const long long egoRows = countLines(first + "/EgoMap.csv") - 1;
    std::vector<std::vector<std::string>> floors;
    std::vector<std::string> floorLogs;
    for (const std::string& dir : folders) {
        floors.push_back({floor, dir, std::to_string(egoRows)});
        floorLogs.push_back(dir + "/floor.log");
    }

    double bestIn = 1e300, bestProcesses = 1e300, bestFloor = 1e300;
    long peakIn = 0;
    for (int round = 0; round < 2; ++round) {
        const Child in = run(inProcess, work + "/batch.out");
        bestIn = std::min(bestIn, in.seconds);
        peakIn = std::max(peakIn, in.peakKiB);
        bestProcesses = std::min(bestProcesses, run(processes, work + "/batch-processes.out").seconds);
        bestFloor = std::min(bestFloor, runAll(floors, floorLogs, jobs));
    }
    // No growth with the number of recordings: the same batch over a tenth of them.
    std::vector<std::string> tenth(inProcess.begin(), inProcess.end() - recordings + std::max(1, recordings / 10));
    const long peakTenth = run(tenth, work + "/batch-tenth.out").peakKiB;
    const double n = recordings;
    std::printf("%d recordings of 3,000 rows (%lld EgoMap rows each) on the large city, -j %u\n", recordings, egoRows,
                jobs);
    std::printf("in-process batch:   %.2f s, %.1f recordings/s\n", bestIn, n / bestIn);
    std::printf("--processes batch:  %.2f s, %.1f recordings/s; in-process is %.2f x its throughput (goal >= 3)\n",
                bestProcesses, n / bestProcesses, bestProcesses / bestIn);
    std::printf("I/O floor:          %.2f s, %.1f recordings/s; in-process is %.2f x the floor (goal <= 1.5)\n",
                bestFloor, n / bestFloor, bestIn / bestFloor);
    std::printf("peak memory:        in-process batch %.1f MB, single run %.1f MB (%.2f x)\n", peakIn / 1024.0,
                single.peakKiB / 1024.0, static_cast<double>(peakIn) / static_cast<double>(single.peakKiB));
    std::printf("                    in-process batch of %d recordings %.1f MB; of %d, %.2f x that\n",
                std::max(1, recordings / 10), peakTenth / 1024.0, recordings,
                static_cast<double>(peakIn) / static_cast<double>(peakTenth));
    return 0;
}
