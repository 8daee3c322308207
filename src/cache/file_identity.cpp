#include "cache/file_identity.h"

#include <sys/stat.h>
#include <ctime>

namespace egomap {

namespace {

// How long before the read a file must have last changed for its times to prove it
// unchanged later: a clock tick of the file system's clock, generously. File systems that
// keep whole seconds only (their times carry no nanoseconds) get a few seconds.
constexpr long long kFineTick = 50'000'000;       // 50 ms
constexpr long long kCoarseTick = 3'000'000'000;  // 3 s

long long nanos(long long seconds, long long nanoseconds) { return seconds * 1'000'000'000 + nanoseconds; }

}  // namespace

bool operator==(const FileIdentity& a, const FileIdentity& b) {
    return a.regular == b.regular && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedSeconds == b.modifiedSeconds && a.modifiedNanos == b.modifiedNanos &&
           a.changedSeconds == b.changedSeconds && a.changedNanos == b.changedNanos;
}

FileIdentity identifyFile(const std::string& path) {
    FileIdentity id;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return id;
    id.regular = true;
    id.device = info.st_dev;
    id.inode = info.st_ino;
    id.size = info.st_size;
    id.modifiedSeconds = info.st_mtim.tv_sec;
    id.modifiedNanos = info.st_mtim.tv_nsec;
    id.changedSeconds = info.st_ctim.tv_sec;
    id.changedNanos = info.st_ctim.tv_nsec;
    return id;
}

long long nowNanos() {
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanos(now.tv_sec, now.tv_nsec);
}

bool keepable(const FileIdentity& before, const FileIdentity& after, long long startNanos) {
    if (!before.regular || !(before == after)) return false;
    const bool wholeSeconds = after.modifiedNanos == 0 && after.changedNanos == 0;
    const long long settled = startNanos - (wholeSeconds ? kCoarseTick : kFineTick);
    return nanos(after.modifiedSeconds, after.modifiedNanos) < settled &&
           nanos(after.changedSeconds, after.changedNanos) < settled;
}

}  // namespace egomap
