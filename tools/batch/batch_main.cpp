// egomap-batch [-j N] [-x X_OFFSET] [-y Y_OFFSET] [--processes] [-e EGOMAP] [--allow-empty]
//              [--allow-unmatched] [--track] <mapCsv_path> [<csv_data_path>...]
// Annotates many recordings with one map, N at a time. Every recording gets the EgoMap.csv,
// LaneMap.csv and egomap.log (standard output and error) that `egomap MAP DIR X Y
// >DIR/egomap.log 2>&1` gives it; with --track also the EgoTrack.csv and egomap-track.log of
// `egomap-track MAP DIR X Y >DIR/egomap-track.log 2>&1`. Prints one line per finished recording and a summary line;
// exits 0 when every recording succeeded, 1 when any failed (or the result lines could not
// be written), 2 on a usage error, and
// 130 or 143 (no summary) when stopped by SIGINT or SIGTERM.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "batch_options.h"
#include "batch_pool.h"
#include "egomap/cache/fast_lookup.h"
#include "egomap/driver/thread_count.h"
#include "folder_list.h"
#include "in_process_runner.h"
#include "map_folder.h"
#include "process_runner.h"

namespace {

constexpr int kAllSucceeded = 0;
constexpr int kSomeFailed = 1;
constexpr int kUsageError = 2;

int usageError(const std::string& error) {
    if (!error.empty()) std::cerr << "egomap-batch: " << error << '\n';
    std::cerr << batchUsage();
    return kUsageError;
}

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

std::atomic<bool> stopping{false};
std::atomic<int> stopStatus{0};
std::atomic<bool> inProcess{false};
RunningChildren children;  // lives as long as the process: the watching thread outlives main's work

// Waits for SIGINT or SIGTERM (blocked in every other thread): no recording starts after it,
// the running egomap processes are sent SIGTERM, and the batch ends with 128 + the signal.
// Runs inside this process cannot be stopped half-way: the batch ends at once, as stopped
// processes do.
void watchStopSignals() {
    const sigset_t set = stopSignals();
    int signal = 0;
    while (::sigwait(&set, &signal) != 0) {
    }
    stopStatus = 128 + signal;
    stopping = true;
    if (inProcess) {
        std::cout.flush();
        std::_Exit(stopStatus);
    }
    children.stopAll();
}

int runMain(int argc, char** argv) {
    BatchOptions options;
    std::string error;
    switch (parseBatchOptions(argc, argv, options, error)) {
        case ParseResult::help:
            std::cout << batchUsage();
            return kAllSucceeded;
        case ParseResult::usageError:
            return usageError(error);
        case ParseResult::run:
            break;
    }
    const std::string mapProblem = mapFolderProblem(options.mapDir);
    if (!mapProblem.empty()) {
        std::cerr << "egomap-batch: " << mapProblem << '\n';
        return kUsageError;
    }
    std::string egomap;
    if (options.processes) {
        egomap = findEgomap(options.egomap);
        if (egomap.empty()) {
            std::cerr << "egomap-batch: egomap program not found (use -e)\n";
            return kUsageError;
        }
    }
    std::string egomapTrack;
    if (options.processes && options.track) {
        egomapTrack = findProgram("", "egomap-track");
        if (egomapTrack.empty()) {
            std::cerr << "egomap-batch: egomap-track program not found (beside egomap-batch or on the PATH)\n";
            return kUsageError;
        }
    }

    std::vector<std::string> listed = options.folders;
    if (listed.empty()) {
        // A terminal on standard input means nobody is going to type a list.
        if (::isatty(STDIN_FILENO)) return usageError("");
        listed = readFolderList(std::cin);
        if (listed.empty()) {
            std::cerr << "egomap-batch: no recordings\n";
            return kUsageError;
        }
    }
    // Two runs on one folder at once would write the same outputs: run each folder once.
    const std::vector<std::string> folders = eachFolderOnce(listed, [](const std::string& folder) {
        std::cerr << "egomap-batch: " << folder << " is listed twice; run once\n";
    });

    const ThreadShare share = shareThreads(options.jobs, folders.size(), egomap::processorsAvailable());
    const unsigned threads = runThreads(share, !options.processes);
    // Set before any thread starts: egomap processes take their share from the environment.
    if (options.processes && threads != 0) ::setenv("EGOMAP_THREADS", std::to_string(threads).c_str(), 1);

    inProcess = !options.processes;
    std::thread(watchStopSignals).detach();
    ProcessRunner processes(egomap, options.mapDir, options.xOffset, options.yOffset, children, egomapTrack);
    egomap::SharedMapTables shared;
    InProcessRunner inThisProcess(options.mapDir, options.xOffsetValue, options.yOffsetValue, threads, shared,
                                  options.track);
    const RecordingRun run = [&](const std::string& dir) {
        return options.processes ? processes.run(dir) : inThisProcess.run(dir);
    };
    BatchRules rules;
    rules.mapDir = options.mapDir;
    rules.xOffset = options.xOffset;
    rules.yOffset = options.yOffset;
    rules.allowEmpty = options.allowEmpty;
    rules.allowUnmatched = options.allowUnmatched;
    const BatchCounts counts = runBatch(folders, share.recordingsAtOnce, rules, run, std::cout, stopping);
    if (stopping) return stopStatus;
    errno = 0;
    const bool linesWritten = std::cout.good();
    std::cout << "egomap-batch: " << counts.total << " recordings, " << counts.succeeded << " succeeded, "
              << counts.failed << " failed" << std::endl;
    if (!std::cout) {  // the result lines are the batch's record: losing them is a failure
        const int error = linesWritten ? errno : counts.lineError;
        std::cerr << "egomap-batch: cannot write the result lines to standard output"
                  << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
        return kSomeFailed;
    }
    return counts.failed == 0 ? kAllSucceeded : kSomeFailed;
}

}  // namespace

int main(int argc, char** argv) {
    // Blocked here, before any thread starts, so that only the watching thread takes them.
    const sigset_t set = stopSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    const int status = runMain(argc, argv);
    std::cout.flush();
    std::_Exit(status);  // the watching thread still waits; it ends with the process
}
