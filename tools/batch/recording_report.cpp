#include "recording_report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <fstream>

#include "egomap/driver/objstate.h"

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

std::string messagesNote(std::size_t perFrame) {
    if (perFrame == 0) return "";
    return ", " + std::to_string(perFrame) + (perFrame == 1 ? " map message per frame" : " map messages per frame");
}

}  // namespace

std::string folderProblem(const std::string& dir) {
    struct stat info;
    if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return "no such folder";
    if (::access(dir.c_str(), W_OK) != 0) return "folder not writable";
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
        egomap::ObjStateFile reader(dir + "/ObjState.csv");
        reader.readHeader();
        std::size_t ego = 0;
        egomap::ObjStateRow row;
        while (reader.readRow(row)) ego += row.playerId == 1 ? 1 : 0;
        return ego;
    } catch (const std::exception&) {
        return 0;
    }
}

RecordingReport reportRecording(const std::string& dir, const RunOutcome& outcome, long seconds) {
    const std::string log = dir + "/egomap.log";
    if (!outcome.failure.empty()) return failedReport(dir, outcome.failure);
    if (outcome.status != 0) {
        return failedReport(dir, "exit status " + std::to_string(outcome.status) + ", see " + log);
    }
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
