// What the system says about a file, and when a table read from it may be kept.
#pragma once

#include <string>

namespace egomap {

// Regular files with the same identity have the same content (device, inode, size,
// modification and change time to the nanosecond).
struct FileIdentity {
    bool regular = false;  // false for a missing or non-regular file
    unsigned long long device = 0, inode = 0;
    long long size = 0;
    long long modifiedSeconds = 0, modifiedNanos = 0;
    long long changedSeconds = 0, changedNanos = 0;
};

bool operator==(const FileIdentity& a, const FileIdentity& b);
FileIdentity identifyFile(const std::string& path);

// The current time, as file times are told, in nanoseconds.
long long nowNanos();

// Whether a table read under identity `before` (taken at startNanos, before the read) and
// found with identity `after` once read may be kept: the file is regular, did not change
// during the read, and was last changed clearly before the read began. A file changed in
// the same clock tick as the read could change again without its times showing it.
bool keepable(const FileIdentity& before, const FileIdentity& after, long long startNanos);

}  // namespace egomap
