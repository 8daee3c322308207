// The pool of a batch: the recordings go, in list order, to `jobs` threads; each result line
// is printed whole as its recording finishes.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "recording_report.h"

// How the processors are shared out among the runs of a batch: how many recordings run at
// once (-j, or fewer when there are fewer recordings), and each one's share of the
// processors: the processors divided by the runs at once, at least 1.
struct ThreadShare {
    unsigned recordingsAtOnce = 1;
    unsigned threadsPerRecording = 1;
};
ThreadShare shareThreads(unsigned jobs, std::size_t recordings, unsigned processors);

// The thread count to hand every run: 0 when the caller set EGOMAP_THREADS, which every run
// then takes as it is (a bad value fails each run as it fails a single one). Otherwise an
// egomap process gets its share, and a run in this process one thread: the batch's own
// threads already keep the processors busy, and on recordings of a few thousand rows a run
// on more threads is no faster and takes more processor time than on one.
unsigned runThreads(const ThreadShare& share, bool inThisProcess);

struct BatchCounts {
    std::size_t total = 0, succeeded = 0, failed = 0;
    int lineError = 0;  // errno of the first result line that could not be written, or 0
};

using RecordingRun = std::function<RunOutcome(const std::string& dir)>;

// Runs every folder through run(), `recordingsAtOnce` at a time, and writes its result line to
// out. An EMPTY or UNMATCHED recording counts as failed unless the rules allow it. Once
// `stopping` is set no further recording starts and the lines of the ones still running are
// left out.
BatchCounts runBatch(const std::vector<std::string>& folders, unsigned recordingsAtOnce, const BatchRules& rules,
                     const RecordingRun& run, std::ostream& out, const std::atomic<bool>& stopping);
