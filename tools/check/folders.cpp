/*
 * Looks at the folders around a run, not at the contents of the tables. For the data folder it
 * tries a real write and, only if that gives no failure, tests whether existing output files can
 * be replaced; these findings are errors. For the map folder it searches the parent directory and
 * then the folder itself for entries whose names yield a process id, and reports each as a
 * warning.
 */
#include "folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>

#include "import_leftovers.h"

namespace check {

namespace fs = std::filesystem;

namespace {

// Enough for the headers and the first rows of both outputs.
constexpr std::size_t kProbeBytes = std::size_t{64} * 1024;

Finding folderError(const std::string& dataDir, const char* code, const std::string& message) {
    return {dataDir, 0, Severity::error, code, message, ""};
}

// Why nothing can be written into the folder, or empty: written to an unnamed file, or where
// the file system has none, judged by the folder's permissions and the free space.
std::string probeFailure(const std::string& dataDir, const char*& code) {
    code = "data-folder-not-writable";
    // O_TMPFILE makes a file without a name, which vanishes when its descriptor is closed, so the
    // probe leaves nothing behind even if the process dies halfway.
    const int fd = ::open(dataDir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    // EOPNOTSUPP means that the file system has no unnamed files, EISDIR that the kernel does not
    // know the flag; both go on to the judgement below. Another error, such as EACCES, is itself
    // the answer.
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR) return std::strerror(errno);
    if (fd < 0) {
        if (::access(dataDir.c_str(), W_OK) != 0) return std::strerror(errno);
        struct statvfs space {};
        // f_bavail counts the blocks open to unprivileged users, in units of f_frsize: 10 blocks
        // of 4096 bytes are 40960, below the 65536 needed, so the folder counts as full.
        if (::statvfs(dataDir.c_str(), &space) == 0 && space.f_bavail * space.f_frsize < kProbeBytes) {
            code = "data-folder-full";
            return std::strerror(ENOSPC);
        }
        return "";
    }
    const std::string zeros(kProbeBytes, '\0');
    const ssize_t written = ::write(fd, zeros.data(), zeros.size());
    // A short write sets no errno, so it is taken as no space left. The value is saved before
    // close can overwrite it.
    const int error = written < 0 ? errno : ENOSPC;
    ::close(fd);
    if (written == static_cast<ssize_t>(zeros.size())) return "";
    code = error == ENOSPC || error == EDQUOT ? "data-folder-full" : "data-folder-not-writable";
    return std::strerror(error);
}

std::string whetherRuns(long pid) {
    // Signal 0 delivers nothing and only tests whether the process exists; EPERM means that it
    // exists but may not be signalled by this user.
    const bool runs = ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
    return "process " + std::to_string(pid) + (runs ? ", still running" : ", no longer running");
}

}  // namespace

std::vector<Finding> dataFolderFindings(const std::string& dataDir) {
    std::vector<Finding> out;
    const char* code = "";
    if (const std::string why = probeFailure(dataDir, code); !why.empty()) {
        out.push_back(folderError(
            dataDir, code,
            "the run cannot write EgoMap.csv and LaneMap.csv into the folder (" + why + "): it stops at once"));
        return out;
    }
    for (const char* name : {"EgoMap.csv", "LaneMap.csv"}) {
        const std::string path = dataDir + "/" + name;
        struct stat info {};
        // A missing output is no problem, since the probe has already judged whether the folder
        // takes new files.
        if (::stat(path.c_str(), &info) != 0) continue;
        std::string why;
        if (!S_ISREG(info.st_mode))
            why = "it is not a file";
        else if (::access(path.c_str(), W_OK) != 0)
            why = std::strerror(errno);
        if (!why.empty())
            out.push_back(
                folderError(path, "output-not-writable",
                            std::string("the run cannot replace ") + name + " (" + why + "): it stops at once"));
    }
    return out;
}

std::vector<Finding> importLeftoverFindings(const std::string& mapDir) {
    std::vector<Finding> out;
    std::error_code ec;
    const fs::path folder = fs::absolute(mapDir, ec).lexically_normal();  // "." has a name too
    // After a trailing slash the filename is empty, so /maps/town/ goes through parent_path to
    // /maps/town and name becomes "town".
    const fs::path named = folder.has_filename() ? folder : folder.parent_path();
    const std::string name = named.filename().string();
    const fs::path parent = named.has_parent_path() ? named.parent_path() : fs::path(".");
    for (const std::string& entry : egomap::import::entriesOf(parent.string())) {
        const std::optional<long> pid = egomap::import::stagingFolderPid(entry, name);
        if (!pid) continue;
        out.emplace_back((parent / entry).string(), 0, Severity::warning, "import-leftover",
                         "a folder left by an interrupted egomap-import (" + whetherRuns(*pid) +
                             "): the map folder holds its old map or its new one, whole; the next import of it "
                             "clears this",
                         "");
    }
    for (const std::string& entry : egomap::import::entriesOf(mapDir)) {
        const std::optional<long> pid = egomap::import::oldTemporaryPid(entry);
        if (!pid) continue;
        out.emplace_back(mapDir + "/" + entry, 0, Severity::warning, "import-leftover",
                         "a temporary table left by an interrupted egomap-import of an earlier version (" +
                             whetherRuns(*pid) +
                             "): the tables beside it may come from two imports; import the map again",
                         "");
    }
    return out;
}

}  // namespace check
