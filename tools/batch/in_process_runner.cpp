/*
 * Runs one recording inside this process, with frame lines and messages going to the same log.
 */
#include "in_process_runner.h"

#include <cstring>
#include <ostream>

#include "egomap/driver/run.h"
#include "recording_log.h"

RunOutcome InProcessRunner::run(const std::string& dir) {
    const std::string logPath = dir + "/egomap.log";
    // Declared before the stream and the sink, which both write into it and so must be destroyed
    // first.
    RecordingLog log;
    if (!log.open(logPath)) return {0, "cannot write " + logPath + ": " + std::strerror(log.error())};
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
    // The last held bytes are written here, so a full disk may show only now.
    if (!log.close()) return {0, "cannot write " + logPath + ": " + std::strerror(log.error())};
    return {status, ""};
}
