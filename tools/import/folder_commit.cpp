/*
 * Replaces a map folder with plain POSIX calls and keeps enough order that a stop at any moment
 * can be tidied later. A path is first resolved into a parent and a name, the lock file is taken
 * beside it, and leftovers are cleared under that lock. A commit then flushes files and folder,
 * swaps the staging folder in, and moves the user's other files across. The list of map file names
 * decides throughout which files may be deleted and which must be carried over. Failures become
 * WriteFailure with the errno text, which is read before any cleanup call can overwrite it.
 */
#include "folder_commit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "import_leftovers.h"
#include "lane_graph.h"
#include "table_layout.h"

namespace egomap::import {

namespace fs = std::filesystem;

namespace {

std::string reason() { return std::strerror(errno); }

// The match is exact, so a file whose name differs even in case counts as the user's own and is
// kept rather than deleted.
bool isMapFile(const std::string& name) {
    const auto& names = mapFileNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// True while a process of that id runs (or exists but is not ours to signal).
bool processRuns(long pid) {
    // kill() takes zero and negative ids as process groups, so these must not reach it.
    if (pid <= 0) return false;
    // Signal 0 delivers nothing and just tests for the process.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The process id written into a lock file by the import that holds it, or nothing.
std::optional<long> lockHolder(const std::string& lock_path) {
    // Zero-filled and read one byte short: up to 23 characters, enough for a 64-bit id of 19
    // digits and its newline.
    char text[24] = {};
    const int fd = ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    // The file can be empty for a moment, between the holder's truncate and its write; the refusal
    // message then goes without a process id.
    if (n <= 0) return std::nullopt;
    std::string digits(text, static_cast<std::size_t>(n));
    while (!digits.empty() && digits.back() == '\n') digits.pop_back();
    return processIdIn(digits);
}

// Clears a leftover new-map folder: its other files back into the map folder, its map files
// removed. Returns what stays in it, empty when it is gone.
std::string clearLeftover(const std::string& leftover, const MapPlace& place) {
    std::error_code ec;
    // Without a map folder there is nowhere to move files back to, so they stay in the leftover
    // and are returned as kept.
    const bool map_is_folder = fs::is_directory(place.path(), ec);
    for (const std::string& name : entriesOf(leftover)) {
        if (isMapFile(name)) continue;
        const std::string back = place.path() + "/" + name;
        // rename would overwrite a file of the same name, so a name already taken in the map
        // folder stays in the leftover. symlink_status does not follow links, so even a dangling
        // link counts as taken. The result of rename needs no check: what did not move is listed
        // below.
        if (map_is_folder && !fs::exists(fs::symlink_status(back, ec)))
            std::rename((leftover + "/" + name).c_str(), back.c_str());
    }
    if (removeMapFolder(leftover)) return "";
    std::string kept;
    for (const std::string& name : entriesOf(leftover)) kept += (kept.empty() ? "" : ", ") + name;
    return kept;
}

}  // namespace

MapPlace placeOfMap(const std::string& map_dir) {
    std::error_code ec;
    // Made absolute first, because a bare "city" has an empty parent path and the lock and staging
    // folder need a real one.
    fs::path path = fs::absolute(map_dir, ec);
    if (ec) throw WriteFailure("cannot find the map folder " + map_dir + ": " + ec.message());
    if (fs::is_symlink(path, ec) && fs::is_directory(path, ec)) path = fs::canonical(path, ec);
    // Folds "." and ".." away: "/maps/./city/." becomes "/maps/city/", whose file name is empty
    // until the next step drops the slash.
    path = path.lexically_normal();
    if (!path.has_filename()) path = path.parent_path();  // "maps/city/" and "maps/city/."
    // The root folder ends up here: it has no name and no parent in which another folder could
    // take its place.
    if (!path.has_filename() || path.filename() == "..")
        throw WriteFailure("cannot replace " + map_dir + ": give the map folder by its name");
    return {path.parent_path().string(), path.filename().string()};
}

// Built once, on the first call, from the table layouts, so a table added to allTables() is also
// recognised and removed here.
const std::vector<std::string>& mapFileNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (Table t : allTables()) all.emplace_back(layoutOf(t).file);
        all.emplace_back(track::kLaneGraphTable);
        all.emplace_back(kIdMapFile);
        return all;
    }();
    return names;
}

// Climbs from the path until something exists, then creates downwards. For "/a/b/c" with just "/a"
// present, missing is "/a/b/c", "/a/b" and is reversed before the mkdir calls.
std::vector<std::string> makeFolders(const std::string& path) {
    std::vector<std::string> missing;
    std::error_code ec;
    for (fs::path p = path; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) {
        missing.push_back(p.string());
        // The root is its own parent, so the climb would not end without this.
        if (p == p.parent_path()) break;
    }
    std::reverse(missing.begin(), missing.end());
    std::vector<std::string> made;
    for (const std::string& folder : missing) {
        // EEXIST is no failure: another process may have made the folder since the check above.
        if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
            const std::string why = reason();
            removeEmptyFolders(made);
            throw WriteFailure("cannot create the folder " + folder + ": " + why);
        }
        made.push_back(folder);
    }
    // Catches a path that exists but is a plain file, where no mkdir reported an error; errno
    // means nothing here, so ENOTDIR is named directly.
    if (!fs::is_directory(path, ec)) {
        removeEmptyFolders(made);
        throw WriteFailure("cannot create the folder " + path + ": " + std::strerror(ENOTDIR));
    }
    return made;
}

void removeEmptyFolders(const std::vector<std::string>& made) {
    // Innermost first, as a folder holding another cannot be removed. rmdir refuses a folder that
    // has contents, so anything put there meanwhile survives.
    for (auto it = made.rbegin(); it != made.rend(); ++it) ::rmdir(it->c_str());
}

// The parent must exist before the lock file can be created in it. A constructor that throws never
// reaches the destructor, so failures to open or lock undo the made folders themselves.
ImportLock::ImportLock(const MapPlace& place) : made_(makeFolders(place.parent)) {
    path_ = place.beside(lockFileName(place.name));
    while (true) {
        // No O_TRUNC: the file may belong to a running import whose process id is still to be
        // read. O_CLOEXEC keeps a program started from here from inheriting the descriptor and
        // with it the lock.
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            const std::string why = reason();
            removeEmptyFolders(made_);
            throw WriteFailure("cannot create the lock file " + path_ + ": " + why);
        }
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd_);
            if (error != EWOULDBLOCK) {
                removeEmptyFolders(made_);
                throw WriteFailure("cannot lock " + path_ + ": " + std::strerror(error));
            }
            const std::optional<long> holder = lockHolder(path_);
            throw LockRefused("another import is writing " + place.path() +
                              (holder ? " (process " + std::to_string(*holder) + ")" : "") +
                              "; nothing written, try again when it has finished");
        }
        // The lock counts only on the file that still has the name: the import that held it
        // may have removed it between our open and our lock.
        struct stat held {};
        // Device and inode together identify the file. Holding a lock on a file already unlinked
        // would let another import create a new one under the name and lock that too, so a
        // mismatch closes it and starts over.
        struct stat named {};
        if (::fstat(fd_, &held) == 0 && ::stat(path_.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev)
            break;
        ::close(fd_);
    }
    // The process id only serves a refused import's message: not noting it is no failure.
    const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
    // Without truncating, "678" written over "12345" would leave a stray "5" on a second line.
    if (::ftruncate(fd_, 0) == 0) {
        [[maybe_unused]] const ssize_t noted = ::write(fd_, pid.data(), pid.size());
    }
}

ImportLock::~ImportLock() {
    ::unlink(path_.c_str());  // before unlocking: a waiting open of this file then tries again
    ::close(fd_);
    // Comes after the unlink, since the lock file itself would keep the parent from being empty.
    removeEmptyFolders(made_);
}

std::vector<std::string> tidyLeftovers(const MapPlace& place) {
    std::vector<std::string> lines;
    // A leftover bearing this process's own id comes from an earlier process that had the same
    // number, so it is cleared although that id is running.
    const long self = static_cast<long>(::getpid());
    for (const std::string& name : entriesOf(place.parent)) {
        const std::optional<long> pid = stagingFolderPid(name, place.name);
        if (!pid) continue;
        const std::string path = place.beside(name);
        const std::string by = "left over by an interrupted import (process " + std::to_string(*pid) + ")";
        if (*pid != self && processRuns(*pid)) {
            lines.push_back(path + ": " + by + ", which still runs: left as it is");
            continue;
        }
        const std::string kept = clearLeftover(path, place);
        lines.push_back(kept.empty() ? "removed " + path + ", " + by
                                     : path + ": " + by + ", still holds " + kept + ": left as it is");
    }
    // These are single files inside the map folder, so an unlink is enough and nothing has to be
    // moved back.
    for (const std::string& name : entriesOf(place.path())) {
        const std::optional<long> pid = oldTemporaryPid(name);
        if (!pid) continue;
        const std::string path = place.path() + "/" + name;
        const std::string by = "left over by an interrupted import (process " + std::to_string(*pid) + ")";
        if (*pid != self && processRuns(*pid))
            lines.push_back(path + ": " + by + ", which still runs: left as it is");
        else if (::unlink(path.c_str()) == 0)
            lines.push_back("removed " + path + ", " + by);
        else
            lines.push_back(path + ": " + by + ", cannot be removed: " + reason());
    }
    return lines;
}

// The unlink results are ignored, as a missing table is fine; rmdir gives the verdict. One foreign
// file makes it fail and the folder stays, while a folder already gone counts as removed.
bool removeMapFolder(const std::string& folder) {
    for (const std::string& name : mapFileNames()) ::unlink((folder + "/" + name).c_str());
    return ::rmdir(folder.c_str()) == 0 || errno == ENOENT;
}

// Closes the descriptor on every path. The flush error is saved before close can change errno, and
// it takes precedence over a close error.
void flushAndClose(int fd, const std::string& path) {
    const bool flushed = reachStep(CommitStep::flush_tables) && ::fsync(fd) == 0;
    const std::string why = flushed ? "" : reason();
    if (::close(fd) != 0 && flushed) throw WriteFailure("cannot write " + path + ": " + reason());
    if (!flushed) throw WriteFailure("cannot flush " + path + ": " + why);
}

// fsync on a file need not make its name in the folder durable; the folder has to be flushed for
// that.
void flushFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const std::string why = reason();
        if (fd >= 0) ::close(fd);
        throw WriteFailure("cannot flush the folder " + folder + ": " + why);
    }
    ::close(fd);
}

// RENAME_EXCHANGE needs both folders to exist, hence the plain rename for a first import. The
// caller's map_exists must therefore match what is on disk.
void swapIntoPlace(const std::string& staging, const MapPlace& place, bool map_exists) {
    const std::string target = place.path();
    const bool swapped = reachStep(CommitStep::swap) && (map_exists ? ::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD,
                                                                                  target.c_str(), RENAME_EXCHANGE) == 0
                                                                    : ::rename(staging.c_str(), target.c_str()) == 0);
    if (!swapped) throw WriteFailure("cannot swap " + staging + " into the place of " + target + ": " + reason());
}

// Runs when the new map is already in place, so a file that cannot be moved is reported instead of
// thrown, and the rest are still tried.
std::vector<std::string> moveKeptFiles(const std::string& old_folder, const std::string& map_dir) {
    std::vector<std::string> stuck;
    const bool reached = reachStep(CommitStep::move_kept);
    // Taken at once, before listing the folder can change errno; used just when the hook failed
    // the step.
    const std::string hook_reason = reason();
    for (const std::string& name : entriesOf(old_folder)) {
        if (isMapFile(name)) continue;
        const std::string from = old_folder + "/" + name;
        if (!reached)
            stuck.push_back(name + " (" + hook_reason + ")");
        else if (std::rename(from.c_str(), (map_dir + "/" + name).c_str()) != 0)
            stuck.push_back(name + " (" + reason() + ")");
    }
    return stuck;
}

// The variable is parsed once per process. "fail 4" gives the action "fail" and step 4, the swap;
// unset or without a number it gives 0, which no step has.
bool reachStep(CommitStep step) {
    static const std::pair<std::string, int> hook = [] {
        const char* text = std::getenv("EGOMAP_IMPORT_COMMIT_HOOK");
        std::string action;
        int at = 0;
        if (text) {
            const std::string value = text;
            const std::size_t space = value.find(' ');
            if (space != std::string::npos) {
                action = value.substr(0, space);
                at = std::atoi(value.c_str() + space + 1);
            }
        }
        return std::pair<std::string, int>(action, at);
    }();
    if (hook.second != static_cast<int>(step)) return true;
    // SIGKILL runs no destructors, so the lock file and staging folder stay behind as after a real
    // crash.
    if (hook.first == "kill") std::raise(SIGKILL);
    if (hook.first != "fail") return true;
    // Callers build their message from errno, so a staged failure reads like one from the system.
    errno = EIO;
    return false;
}

}  // namespace egomap::import
