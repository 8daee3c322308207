// The process-per-recording form of the batch: each recording is the run of
//   egomap MAP_DIR DATA_DIR X_OFFSET Y_OFFSET >DATA_DIR/egomap.log 2>&1
// as its own process, exactly as the cluster recipes run it.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <set>
#include <string>

#include "recording_report.h"

// The child processes running now, so that a stopped batch stops them too.
class RunningChildren {
public:
    // Registers a child being started by start(), unless the batch is stopping; returns the
    // child's id, or -1 (nothing started) when stopping or when start() failed (errno kept).
    template <typename Start>
    pid_t startUnlessStopping(Start start);
    void finished(pid_t child);
    // Sends SIGTERM to every running child; no child starts after this.
    void stopAll();

private:
    std::mutex mutex_;
    std::set<pid_t> children_;
    bool stopping_ = false;
};

// The program to run: `given` when set (a name without a slash is looked up on the PATH),
// else the program `name` beside this program, else the one on the PATH; empty when none.
std::string findProgram(const std::string& given, const std::string& name);
inline std::string findEgomap(const std::string& given) { return findProgram(given, "egomap"); }

class ProcessRunner {
public:
    // egomapTrack: when set, after a run that exits 0 also
    //   egomap-track MAP_DIR DATA_DIR X_OFFSET Y_OFFSET >DATA_DIR/egomap-track.log 2>&1
    ProcessRunner(std::string egomap, std::string mapDir, std::string xOffset, std::string yOffset,
                  RunningChildren& children, std::string egomapTrack = "")
        : egomap_(std::move(egomap)),
          mapDir_(std::move(mapDir)),
          xOffset_(std::move(xOffset)),
          yOffset_(std::move(yOffset)),
          egomapTrack_(std::move(egomapTrack)),
          children_(children) {}

    RunOutcome run(const std::string& dir);

private:
    // Runs `program MAP_DIR dir X_OFFSET Y_OFFSET >log 2>&1` and waits for it.
    RunOutcome runProgram(const std::string& program, const std::string& dir, const std::string& log);

    std::string egomap_, mapDir_, xOffset_, yOffset_, egomapTrack_;
    RunningChildren& children_;
};

template <typename Start>
pid_t RunningChildren::startUnlessStopping(Start start) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return -1;
    const pid_t child = start();
    if (child > 0) children_.insert(child);
    return child;
}
