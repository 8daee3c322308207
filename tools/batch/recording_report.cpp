#include "recording_report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>

#include "driver/objstate_input.h"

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
    return std::getline(in, line) && in.peek() != std::ifstream::traits_type::eof();
}

bool isFolder(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Why the outputs of a run that exited 0 are not in place (the folder removed while it ran,
// an output missing), or empty when both are.
std::string outputsMissing(const std::string& dir) {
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

}  // namespace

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
        egomap::ObjStateReader reader(dir + "/ObjState.csv");
        egomap::readObjStateHeader(reader);
        std::size_t ego = 0;
        egomap::ObjStateRow row;
        while (readObjStateRow(reader, row)) ego += row.playerId == 1 ? 1 : 0;
        return ego;
    } catch (const std::exception&) {
        return 0;
    }
}

RecordingReport reportRecording(const std::string& dir, const RunOutcome& outcome, long seconds) {
    const std::string log = dir + "/egomap.log";
    if (!outcome.failure.empty()) return failedReport(dir, outcome.failure);
    if (outcome.status != 0) {
        return failedReport(dir, "exit status " + std::to_string(outcome.status) + ", " + logNote(dir, log));
    }
    if (const std::string missing = outputsMissing(dir); !missing.empty()) return failedReport(dir, missing);
    const std::string time = std::to_string(seconds) + "s" + messagesNote(mapMessagesPerFrame(log));
    if (!egoMapHasRows(dir)) {
        const std::size_t ego = egoRowCount(dir);
        if (ego > 0) {
            return {Verdict::empty, "EMPTY  " + dir + " (" + time + "; EgoMap.csv has no row for the " +
                                        std::to_string(ego) + " ego rows of ObjState.csv: check the map folder and" +
                                        " the offsets, or run egomap-check on it)"};
        }
    }
    return {Verdict::ok, "ok     " + dir + " (" + time + ")"};
}
