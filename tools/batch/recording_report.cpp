/*
 * Judges a finished recording by what its run left in the folder and words the result line.
 * reportRecording goes through its checks in a fixed order and the first that applies decides:
 * failure to start, exit status, missing outputs, tracking, no rows, no ego frame on a lane, and
 * otherwise ok. The helpers read the outputs and logs afresh from disk and share no state, so the
 * programs must have ended before it is called.
 */
#include "recording_report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <vector>

#include "egomap/driver/objstate.h"
#include "egomap/query/rules.h"

namespace {

const std::string kFrameLine = "simFrame";
const std::string kParseErrorDetail = "错误信息: ";  // the second line of a parse error

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Whether EgoMap.csv in dir holds a line after its header.
bool egoMapHasRows(const std::string& dir) {
    std::ifstream in(dir + "/EgoMap.csv", std::ios::binary);
    std::string line;
    // Peeking past the header shows whether anything follows without reading the rows, so the size
    // of the file does not matter.
    return std::getline(in, line) && in.peek() != std::ifstream::traits_type::eof();
}

// The first `count` cells of a line of plain cells (EgoMap.csv quotes none); fewer when the
// line has fewer.
std::vector<std::string> firstCells(const std::string& line, std::size_t count) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    // Stops at `count` cells, so the rest of a long row is not split. "5,12,1" with a count of 2
    // gives "5" and "12"; a line that ends in a comma can give an empty last cell.
    while (cells.size() < count) {
        const std::size_t comma = line.find(',', start);
        cells.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return cells;
}

// lane_id is the seventh column of EgoMap.csv; the first two, simTime and simFrame, tell the
// frames apart.
constexpr std::size_t kLaneIdColumn = 6;

// ", 38 % of ego frames on a lane" when fewer than half are, else nothing.
std::string laneShareNote(const LaneShare& share) {
    // The test for 0 frames also guards the division below. With 3 of 8 frames on a lane, 6 < 8
    // holds and 300 / 8 is cut to 37 %; with 4 of 8 nothing is said.
    if (share.frames == 0 || 2 * share.onLane >= share.frames) return "";
    return ", " + std::to_string(100 * share.onLane / share.frames) + " % of ego frames on a lane";
}

bool isFolder(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Why the outputs of a run that exited 0 are not in place (the folder removed while it ran,
// an output missing), or empty when both are.
std::string outputsMissing(const std::string& dir) {
    // Asked first, because without the folder the outputs are missing too and the line would name
    // only the first of them.
    if (!isFolder(dir)) return "the folder is gone: its EgoMap.csv and LaneMap.csv are lost";
    for (const char* name : {"EgoMap.csv", "LaneMap.csv"}) {
        struct stat info;
        if (::stat((dir + "/" + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return std::string("no ") + name + " after the run";
    }
    return "";
}

// Where to look for why a run failed: its log, unless that is gone or empty.
std::string logNote(const std::string& dir, const std::string& log) {
    if (!isFolder(dir)) return "the folder is gone, its log with it";
    struct stat info;
    if (::stat(log.c_str(), &info) != 0) return "no " + log;
    if (info.st_size == 0) return log + " is empty";
    return "see " + log;
}

std::string messagesNote(std::size_t perFrame) {
    if (perFrame == 0) return "";
    return ", " + std::to_string(perFrame) + (perFrame == 1 ? " map message per frame" : " map messages per frame");
}

// The last line of a log that is not blank; empty when there is none.
std::string lastLine(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line, last;
    while (std::getline(in, line))
        if (line.find_first_not_of(" \t\r") != std::string::npos) last = line;
    return last;
}

// Why the tracking of a recording failed, or empty when it wrote its EgoTrack.csv.
std::string trackingFailure(const std::string& dir, const RunOutcome& outcome) {
    if (!outcome.trackFailure.empty()) return outcome.trackFailure;
    const std::string log = dir + "/" + kTrackLog;
    if (outcome.trackStatus != 0) {
        // The last line that is not blank serves as the reason. Status 2 with a last line "no
        // lanes" gives "egomap-track exit status 2: no lanes, see ..." and the path of the log.
        const std::string why = lastLine(log);
        return "egomap-track exit status " + std::to_string(outcome.trackStatus) + (why.empty() ? "" : ": " + why) +
               ", " + logNote(dir, log);
    }
    struct stat info;
    if (::stat((dir + "/EgoTrack.csv").c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return "no EgoTrack.csv after egomap-track";
    return "";
}

}  // namespace

// No rule covers Verdict::failed, so a FAILED recording never counts as succeeded.
bool succeeded(Verdict verdict, const BatchRules& rules) {
    return verdict == Verdict::ok || (verdict == Verdict::empty && rules.allowEmpty) ||
           (verdict == Verdict::unmatched && rules.allowUnmatched);
}

// The rows of a frame must stand together: a frame that comes back after another one is counted
// again. It is on a lane as soon as one of its rows has a lane other than the placeholder. Two
// rows of frame 10, the second with a real lane, and one placeholder row of frame 11 give frames 2
// and onLane 1.
LaneShare egoFramesOnLanes(const std::string& egoMapPath) {
    std::ifstream in(egoMapPath, std::ios::binary);
    LaneShare share;
    std::string line, frame;
    bool frameOnLane = false;
    if (!std::getline(in, line)) return share;  // the header
    const std::string placeholder = std::to_string(egomap::kLanePlaceholderId);
    while (std::getline(in, line)) {
        const std::vector<std::string> cells = firstCells(line, kLaneIdColumn + 1);
        // A row that ends before its lane_id counts toward neither number.
        if (cells.size() <= kLaneIdColumn) continue;
        const std::string rowFrame = cells[0] + ',' + cells[1];
        // A new frame settles the one before it. On the first row there is none, and frameOnLane
        // is still false, so nothing is added.
        if (share.frames == 0 || rowFrame != frame) {
            share.onLane += frameOnLane ? 1 : 0;
            ++share.frames;
            frame = rowFrame;
            frameOnLane = false;
        }
        frameOnLane = frameOnLane || cells[kLaneIdColumn] != placeholder;
    }
    // No further row settles the last frame, so it is added here.
    share.onLane += frameOnLane ? 1 : 0;
    return share;
}

std::string folderProblem(const std::string& dir) {
    struct stat info;
    if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return "no such folder";
    if (::access(dir.c_str(), W_OK) != 0) return std::string("folder not writable: ") + std::strerror(errno);
    return "";
}

RecordingReport failedReport(const std::string& dir, const std::string& why) {
    return {Verdict::failed, "FAILED " + dir + " (" + why + ")"};
}

std::size_t mapMessagesPerFrame(const std::string& logPath) {
    std::ifstream in(logPath, std::ios::binary);
    // current counts the messages since the last frame line, most keeps the highest count. A frame
    // line, two messages, a frame line and one message give 2; the second line of a parse error
    // neither counts nor resets.
    std::size_t most = 0, current = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (startsWith(line, kFrameLine)) {
            current = 0;
        } else if (!startsWith(line, kParseErrorDetail)) {
            most = std::max(most, ++current);
        }
    }
    return most;
}

std::size_t egoRowCount(const std::string& dir) {
    try {
        egomap::ObjStateFile reader(dir + "/ObjState.csv");
        reader.readHeader();
        std::size_t ego = 0;
        egomap::ObjStateRow row;
        while (reader.readRow(row)) ego += row.playerId == 1 ? 1 : 0;
        return ego;
    } catch (const std::exception&) {
        // A file that fails part way gives 0 as well, not the rows counted up to there.
        return 0;
    }
}

RecordingReport reportRecording(const std::string& dir, const RunOutcome& outcome, long seconds,
                                const BatchRules& rules) {
    const std::string log = dir + "/egomap.log";
    // Must come before the status, which is 0 for a run that could not start and would pass for
    // success.
    if (!outcome.failure.empty()) return failedReport(dir, outcome.failure);
    if (outcome.status != 0) {
        return failedReport(dir, "exit status " + std::to_string(outcome.status) + ", " + logNote(dir, log));
    }
    if (const std::string missing = outputsMissing(dir); !missing.empty()) return failedReport(dir, missing);
    if (outcome.tracked) {
        if (const std::string failure = trackingFailure(dir, outcome); !failure.empty())
            return failedReport(dir, failure);
    }
    const std::string messages = messagesNote(mapMessagesPerFrame(log));
    const std::string time = std::to_string(seconds) + "s" + messages;
    if (!egoMapHasRows(dir)) {
        // ObjState.csv is read only when EgoMap.csv has no rows. If it has no ego rows either,
        // there was nothing to match, and the recording goes on toward ok.
        const std::size_t ego = egoRowCount(dir);
        if (ego > 0) {
            return {Verdict::empty, "EMPTY  " + dir + " (" + time + "; EgoMap.csv has no row for the " +
                                        std::to_string(ego) + " ego rows of ObjState.csv: check the map folder and" +
                                        " the offsets, or run egomap-check on it)"};
        }
    }
    const LaneShare share = egoFramesOnLanes(dir + "/EgoMap.csv");
    // Without any frame onLane is 0 too, which must not be taken for UNMATCHED.
    if (share.frames > 0 && share.onLane == 0) {
        return {Verdict::unmatched,
                "UNMATCHED " + dir + " (" + time + "; none of the " + std::to_string(share.frames) +
                    " ego frames of EgoMap.csv is on a lane: check the offsets, or run egomap-check " + rules.mapDir +
                    " " + dir + " " + rules.xOffset + " " + rules.yOffset + " to have them suggested)"};
    }
    return {Verdict::ok,
            "ok     " + dir + " (" + std::to_string(seconds) + "s" + laneShareNote(share) + messages + ")"};
}
