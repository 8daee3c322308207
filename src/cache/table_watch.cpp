#include "cache/table_watch.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace egomap {

namespace {

// File systems whose changes all pass through this kernel, so that inotify sees every one.
// Network and overlay file systems can change underneath it, and are left out.
bool isLocalFileSystem(const std::string& folder) {
    struct statfs info;
    if (::statfs(folder.c_str(), &info) != 0) return false;
    switch (static_cast<unsigned long>(info.f_type)) {
        case 0xEF53:      // ext2, ext3, ext4
        case 0x58465342:  // xfs
        case 0x9123683E:  // btrfs
        case 0x01021994:  // tmpfs
        case 0xF2F52010:  // f2fs
            return true;
        default:
            return false;
    }
}

// The folders that lead to folder as the path names them ("a", "a/b" for "a/b/c"; the root
// is never moved). Empty when a part is ".." or a symbolic link: then moving something else
// than these folders could change what the path names.
bool foldersOnPath(const std::string& folder, std::vector<std::string>& out) {
    std::size_t pos = 0;
    while (pos <= folder.size()) {
        std::size_t end = folder.find('/', pos);
        if (end == std::string::npos) end = folder.size();
        const std::string part = folder.substr(pos, end - pos);
        if (part == "..") return false;
        if (!part.empty() && part != ".") {
            const std::string prefix = folder.substr(0, end);
            struct stat info;
            if (::lstat(prefix.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
            out.push_back(prefix);
        }
        pos = end + 1;
    }
    return !out.empty();
}

constexpr unsigned kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                                   IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;
constexpr unsigned kPathEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;
constexpr unsigned kTableEvents =
    IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_DONT_FOLLOW;

}  // namespace

TableWatch::TableWatch(const std::string& folder, std::vector<std::string> tableNames)
    : tableNames_(std::move(tableNames)) {
    std::vector<std::string> path;
    if (!foldersOnPath(folder, path) || !isLocalFileSystem(folder)) return;
    // A mount on a folder of the path changes what it names without any inotify report; the
    // mount table reports every mount and unmount instead.
    mounts_ = ::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ready_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (fd_ < 0 || mounts_ < 0 || ready_ < 0) {
        giveUp();
        return;
    }
    epoll_event table{}, mount{};
    table.events = EPOLLIN;
    table.data.fd = fd_;
    mount.events = EPOLLPRI;
    mount.data.fd = mounts_;
    if (::epoll_ctl(ready_, EPOLL_CTL_ADD, fd_, &table) != 0 ||
        ::epoll_ctl(ready_, EPOLL_CTL_ADD, mounts_, &mount) != 0) {
        giveUp();
        return;
    }
    std::reverse(path.begin(), path.end());  // the folder itself first
    for (std::size_t i = 0; i < path.size(); ++i) {
        const int wd = ::inotify_add_watch(fd_, path[i].c_str(), i == 0 ? kFolderEvents : kPathEvents);
        if (wd < 0) {
            giveUp();
            return;
        }
        folderWatches_.push_back(wd);
    }
}

TableWatch::~TableWatch() { giveUp(); }

void TableWatch::giveUp() {
    if (ready_ >= 0) ::close(ready_);
    if (fd_ >= 0) ::close(fd_);
    if (mounts_ >= 0) ::close(mounts_);
    fd_ = mounts_ = ready_ = -1;
}

// The mount table reports a change until it is read again from its start.
bool TableWatch::rearmMounts() const {
    char buffer[8192];
    if (::lseek(mounts_, 0, SEEK_SET) != 0) return false;
    for (;;) {
        const ssize_t got = ::read(mounts_, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0 && errno != EINTR) return false;
    }
}

void TableWatch::watchTable(const std::string& path) {
    if (fd_ < 0) return;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return;  // its appearance is a folder event
    if (S_ISLNK(info.st_mode) || ::inotify_add_watch(fd_, path.c_str(), kTableEvents) < 0) giveUp();
}

bool TableWatch::mayHaveChanged() {
    if (fd_ < 0) return true;
    bool changed = first_;
    first_ = false;
    epoll_event ready[2];
    int count = 0;
    do count = ::epoll_wait(ready_, ready, 2, 0);
    while (count < 0 && errno == EINTR);
    if (count < 0) {
        giveUp();
        return true;
    }
    if (count == 0) return changed;  // the one system call of an unchanged frame
    bool tables = false, mounts = false;
    for (int i = 0; i < count; ++i) (ready[i].data.fd == mounts_ ? mounts : tables) = true;
    if (mounts) {
        changed = true;
        if (!rearmMounts()) {
            giveUp();
            return true;
        }
    }
    if (!tables) return changed;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) break;
        if (got <= 0) {
            giveUp();
            return true;
        }
        for (ssize_t at = 0; at < got;) {
            const inotify_event* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            // Of the entries of the folder only the tables count (the outputs may live there too).
            const bool otherEntry =
                e->wd == folderWatches_.front() && e->len > 0 &&
                std::find(tableNames_.begin(), tableNames_.end(), std::string(e->name)) == tableNames_.end();
            if (!otherEntry) changed = true;
        }
    }
    return changed;
}

}  // namespace egomap
