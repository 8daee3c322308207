// Tells, for the price of one system call, whether any table of the map folder may have
// changed since the last frame, so that unchanged frames need not look at every file.
//
// It asks the kernel (inotify) to report every change of the folder's entries and of the
// table files, and of the folders on the path to it being moved; the mount table reports
// mounts that could put other folders on that path. Where such reports may miss
// a change, it does not vouch for anything and every frame looks at every file: when the
// folder lies on a file system that is not known to be local, when the path holds a
// symbolic link or "..", when a table is a symbolic link, or when the kernel refuses a watch.
#pragma once

#include <string>
#include <vector>

namespace egomap {

class TableWatch {
public:
    TableWatch(const std::string& folder, std::vector<std::string> tableNames);
    ~TableWatch();
    TableWatch(const TableWatch&) = delete;
    TableWatch& operator=(const TableWatch&) = delete;

    // False only when nothing in the folder can have changed since the last call.
    bool mayHaveChanged();

    // Also watch the file at path (one of the tables), before it is read.
    void watchTable(const std::string& path);

private:
    void giveUp();
    bool rearmMounts() const;

    int fd_ = -1;      // the inotify instance; -1 once watching is given up
    int mounts_ = -1;  // the mount table, which reports mounts and unmounts
    int ready_ = -1;   // an epoll instance over both: one look at a ready list per frame
    std::vector<std::string> tableNames_;
    std::vector<int> folderWatches_;  // the folder itself first, then the folders on its path
    std::vector<int> tableWatches_;
    bool first_ = true;
};

}  // namespace egomap
