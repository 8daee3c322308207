// What a finished recording's result line says: ok, EMPTY, UNMATCHED or FAILED, with the time
// it took, the share of its ego frames on a lane when fewer than half are, and how many map
// messages its run wrote per frame.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

// How a recording's run ended.
struct RunOutcome {
    RunOutcome() = default;
    RunOutcome(int status, std::string failure) : status(status), failure(std::move(failure)) {}

    int status = 0;       // the run's exit status; 128 + the signal for a killed process
    std::string failure;  // set when the run could not be started at all: why
    // The tracking after a run that exited 0, when the batch tracks: its exit status, or why
    // it could not be started.
    bool tracked = false;
    int trackStatus = 0;
    std::string trackFailure;
};

// The log of a recording's tracking, beside its egomap.log.
inline constexpr char kTrackLog[] = "egomap-track.log";

enum class Verdict { ok, empty, unmatched, failed };

// What the batch hands every run and how it judges them: the map and the offsets as written
// (named in the egomap-check hint of an UNMATCHED line), and which verdicts count as
// succeeded besides ok.
struct BatchRules {
    std::string mapDir;
    std::string xOffset = "0", yOffset = "0";
    bool allowEmpty = false;      // an EMPTY recording counts as succeeded
    bool allowUnmatched = false;  // an UNMATCHED recording counts as succeeded
};

// Whether a recording with this verdict counts as succeeded.
bool succeeded(Verdict verdict, const BatchRules& rules);

struct RecordingReport {
    Verdict verdict = Verdict::failed;
    std::string line;  // the result line, without its line end
};

// Why a folder cannot take a run ("no such folder", "folder not writable: Read-only file
// system"); empty when it can.
std::string folderProblem(const std::string& dir);

// The line of a folder that could not take a run or whose run could not start.
RecordingReport failedReport(const std::string& dir, const std::string& why);

// The report of a recording whose run ended with `outcome` after `seconds`, judged from its
// outputs: a run that exited 0 without its EgoMap.csv and LaneMap.csv in the folder (the
// folder removed while it ran) is FAILED; one that wrote no EgoMap.csv row although
// ObjState.csv has ego rows is EMPTY (the map folder or the offsets are wrong, most often);
// one whose EgoMap.csv rows all carry the placeholder lane (no ego frame within reach of a
// lane) is UNMATCHED (the offsets are wrong, most often). A FAILED line points to the log
// only where the log holds something. A tracking that failed, or left no EgoTrack.csv, makes
// the recording FAILED with the last line of its log as the reason.
RecordingReport reportRecording(const std::string& dir, const RunOutcome& outcome, long seconds,
                                const BatchRules& rules);

// The ego frames of an EgoMap.csv (its runs of rows with one simTime and simFrame) and those
// of them whose lane is not the placeholder; both 0 when it cannot be read.
struct LaneShare {
    std::size_t frames = 0;
    std::size_t onLane = 0;
};
LaneShare egoFramesOnLanes(const std::string& egoMapPath);

// The most map messages (reader and query lines, a two-line parse error counted once) that
// the run wrote after one frame line of its log.
std::size_t mapMessagesPerFrame(const std::string& logPath);

// The rows of ObjState.csv in dir whose playerId is 1; 0 when it cannot be read.
std::size_t egoRowCount(const std::string& dir);
