/*
 * Splits the processors among the recordings and runs the batch on a small pool. The workers draw
 * folder indices from one atomic counter, so a slow recording holds up only its own thread, while
 * a mutex guards the counts and the output stream.
 */
#include "batch_pool.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

ThreadShare shareThreads(unsigned jobs, std::size_t recordings, unsigned processors) {
    ThreadShare share;
    // The outer max keeps this at 1 even for an empty list, so the division below never meets 0.
    // With 8 jobs, 3 recordings and 16 processors, 3 run at once with 5 threads each.
    share.recordingsAtOnce = static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(jobs, recordings)));
    share.threadsPerRecording = std::max(1u, processors / share.recordingsAtOnce);
    return share;
}

unsigned runThreads(const ThreadShare& share, bool inThisProcess) {
    const char* given = std::getenv("EGOMAP_THREADS");
    // An empty EGOMAP_THREADS counts as not set.
    if (given != nullptr && *given != '\0') return 0;
    return inThisProcess ? 1 : share.threadsPerRecording;
}

BatchCounts runBatch(const std::vector<std::string>& folders, unsigned recordingsAtOnce, const BatchRules& rules,
                     const RecordingRun& run, std::ostream& out, const std::atomic<bool>& stopping) {
    BatchCounts counts;
    counts.total = folders.size();
    std::atomic<std::size_t> next{0};
    std::mutex printing;
    const auto work = [&] {
        // The atomic increment gives each index to one thread only.
        for (std::size_t i = next++; i < folders.size() && !stopping; i = next++) {
            const std::string& dir = folders[i];
            const auto start = std::chrono::steady_clock::now();
            const std::string problem = folderProblem(dir);
            RecordingReport report;
            if (!problem.empty()) {
                report = failedReport(dir, problem);
            } else {
                const RunOutcome outcome = run(dir);
                const auto seconds =
                    std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
                report = reportRecording(dir, outcome, static_cast<long>(seconds.count()), rules);
            }
            const std::lock_guard<std::mutex> lock(printing);
            // Checked again under the lock, because the stop may have come during the run; such a
            // recording is neither counted nor printed.
            if (stopping) return;
            ++(succeeded(report.verdict, rules) ? counts.succeeded : counts.failed);
            // Cleared so that an old errno is not taken for the cause of a failed write; EIO
            // stands in when the stream fails without setting one.
            errno = 0;
            out << report.line << std::endl;
            if (!out && counts.lineError == 0) counts.lineError = errno != 0 ? errno : EIO;
        }
    };
    const std::size_t threads = std::min<std::size_t>(recordingsAtOnce, folders.size());
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread is a worker too.
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& thread : pool) thread.join();
    return counts;
}
