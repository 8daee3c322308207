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

// How the -j threads of a batch are shared out: how many recordings run at once, and how
// many threads each recording's run may use. A run uses one thread today, so every thread
// takes a recording of its own; this is the one place that decides it.
struct ThreadShare {
    unsigned recordingsAtOnce = 1;
    unsigned threadsPerRecording = 1;
};
ThreadShare shareThreads(unsigned jobs, std::size_t recordings);

struct BatchCounts {
    std::size_t total = 0, succeeded = 0, failed = 0;
};

using RecordingRun = std::function<RunOutcome(const std::string& dir)>;

// Runs every folder through run(), `recordingsAtOnce` at a time, and writes its result line to out. An EMPTY recording
// counts as failed unless allowEmpty. Once `stopping` is set no further recording starts and
// the lines of the ones still running are left out.
BatchCounts runBatch(const std::vector<std::string>& folders, unsigned recordingsAtOnce, bool allowEmpty,
                     const RecordingRun& run, std::ostream& out, const std::atomic<bool>& stopping);
