// How an import replaces a map folder whole or not at all: the new map is written into a
// folder of its own beside MAP_DIR (same file system), flushed, and swapped in with one atomic
// step; a lock beside MAP_DIR keeps a second import out; what an interrupted import leaves
// behind is found, named and cleared by the next one.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace egomap::import {

// A failed write: what failed, with the system's reason, and the state the map folder is in.
struct WriteFailure : std::runtime_error {
    WriteFailure(const std::string& what, std::string folder_state = "nothing written")
        : std::runtime_error(what), state(std::move(folder_state)) {}
    std::string state;
};

// Another import holds MAP_DIR's lock.
struct LockRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where a map folder is: its parent (symbolic links followed, so that the folder a link leads
// to is the one replaced) and its own name.
struct MapPlace {
    std::string parent;
    std::string name;
    std::string path() const { return parent + "/" + name; }
    std::string beside(const std::string& entry) const { return parent + "/" + entry; }
};
MapPlace placeOfMap(const std::string& map_dir);

// The ten files an import writes: the eight tables, hd_lane_graph.csv and egomap_ids.csv.
const std::vector<std::string>& mapFileNames();

// Makes the folder and the missing ones above it; returns those it made, outermost first.
std::vector<std::string> makeFolders(const std::string& path);
// Removes the folders (from makeFolders) that are empty, innermost first.
void removeEmptyFolders(const std::vector<std::string>& made);

// Holds MAP_DIR's lock (flock on the lock file beside it) from construction to destruction,
// making the parent folders when missing (removed again when left empty). Throws LockRefused
// at once when another import holds it: imports never wait for each other.
class ImportLock {
public:
    explicit ImportLock(const MapPlace& place);
    ImportLock(const ImportLock&) = delete;
    ImportLock& operator=(const ImportLock&) = delete;
    ~ImportLock();

private:
    std::string path_;
    int fd_ = -1;
    std::vector<std::string> made_;
};

// Clears what interrupted imports left beside the map folder (and earlier versions' temporary
// tables in it) where the process that made it no longer runs: files that are not map tables
// go back into MAP_DIR, the rest is removed. To be called under the lock. Returns one line per
// leftover found: what was done, or why it was left.
std::vector<std::string> tidyLeftovers(const MapPlace& place);

// Removes the map files of a folder and then the folder, when nothing else is left in it.
// Returns false, and leaves the rest, when something else is.
bool removeMapFolder(const std::string& folder);

// Flushes a written file (fsync) and closes it; throws WriteFailure naming `path`.
void flushAndClose(int fd, const std::string& path);
// Flushes a folder's entries (fsync of the folder).
void flushFolder(const std::string& folder);

// Puts `staging` (a folder beside the map folder) in the map folder's place in one step:
// exchanged with it (renameat2 RENAME_EXCHANGE) when it exists, renamed when not. Afterwards
// `staging` holds the old map. Throws WriteFailure with the folders as they were.
void swapIntoPlace(const std::string& staging, const MapPlace& place, bool map_exists);

// After the swap: moves what the old folder holds besides map files into the new map folder.
// Returns the entries that could not be moved, each with the reason.
std::vector<std::string> moveKeptFiles(const std::string& old_folder, const std::string& map_dir);

// The steps of a commit, in order. The test hook EGOMAP_IMPORT_COMMIT_HOOK ("kill K": the
// process kills itself before step K; "fail K": step K's system call fails with EIO) stands
// at each; read by the commit alone.
enum class CommitStep { flush_tables = 1, write_ids, flush_folder, swap, move_kept, remove_old, flush_parent };
// False, with errno EIO, where the hook fails this step.
bool reachStep(CommitStep step);

}  // namespace egomap::import
