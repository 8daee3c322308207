/*
 * Does one recording's run inside this process, with a log file in the recording's folder taking
 * the place of redirected output. Tracking follows only when the run exits 0 and its log closed
 * properly, and it writes a log of its own.
 */
#include "in_process_runner.h"

#include <cstring>
#include <ostream>

#include "egomap/driver/run.h"
#include "recording_log.h"
#include "track_run.h"

RunOutcome InProcessRunner::run(const std::string& dir) {
    const std::string logPath = dir + "/egomap.log";
    RecordingLog log;
    // A log failure travels as text beside a status of 0, so the status alone does not tell
    // success.
    if (!log.open(logPath)) return {0, "cannot write " + logPath + ": " + std::strerror(log.error())};
    // The output stream and the messages share one log, as 2>&1 would have it.
    std::ostream out(&log);
    RecordingLogSink messages(log);
    egomap::RunContext context{out, messages};
    egomap::RunRequest request;
    request.mapDir = mapDir_;
    request.dataDir = dir;
    request.xOffset = xOffset_;
    request.yOffset = yOffset_;
    request.threads = threads_;
    const int status = egomap::runRecording(request, context, shared_);
    // Closed before tracking, and checked because a failed write may show only now.
    if (!log.close()) return {0, "cannot write " + logPath + ": " + std::strerror(log.error())};
    RunOutcome outcome{status, ""};
    if (track_ && status == 0) track(dir, outcome);
    return outcome;
}

void InProcessRunner::track(const std::string& dir, RunOutcome& outcome) const {
    // Set before the log is opened, so that a failure there still counts as a tracking attempt.
    outcome.tracked = true;
    const std::string logPath = dir + "/" + kTrackLog;
    RecordingLog log;
    if (!log.open(logPath)) {
        outcome.trackFailure = "cannot write " + logPath + ": " + std::strerror(log.error());
        return;
    }
    RecordingLogSink messages(log);
    egomap::track::TrackRequest request;
    request.mapDir = mapDir_;
    request.dataDir = dir;
    request.xOffset = xOffset_;
    request.yOffset = yOffset_;
    outcome.trackStatus = egomap::track::runTrack(request, messages);
    if (!log.close()) outcome.trackFailure = "cannot write " + logPath + ": " + std::strerror(log.error());
}
