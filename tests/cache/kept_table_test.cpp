// When a kept table may be trusted: the file's identity must not change during the read,
// and its last change must lie clearly before the read, beyond one tick of the file clock.
#include "cache/file_identity.h"

#include <gtest/gtest.h>

namespace egomap {

namespace {

constexpr long long kSecond = 1'000'000'000;

FileIdentity changedAt(long long nanos, bool regular = true) {
    FileIdentity id;
    id.regular = regular;
    id.device = 1, id.inode = 2, id.size = 3;
    id.modifiedSeconds = id.changedSeconds = nanos / kSecond;
    id.modifiedNanos = id.changedNanos = nanos % kSecond;
    return id;
}

TEST(KeptTable, KeptOnlyWhenTheFileIsRegularStillAndSettled) {
    const long long start = 1000 * kSecond + 500'000'000;
    struct Case {
        const char* what;
        FileIdentity before, after;
        bool keep;
    };
    FileIdentity grown = changedAt(start - 10 * kSecond);
    grown.size = 4;
    const Case cases[] = {
        {"changed long ago", changedAt(start - 10 * kSecond), changedAt(start - 10 * kSecond), true},
        {"changed 0.2 s before the read", changedAt(start - kSecond / 5), changedAt(start - kSecond / 5), true},
        {"changed in the tick of the read", changedAt(start - 1'000'000), changedAt(start - 1'000'000), false},
        {"changed after the read began", changedAt(start + 1), changedAt(start + 1), false},
        {"changed during the read", changedAt(start - 10 * kSecond), grown, false},
        {"whole-second times, 2 s before", changedAt(start - 500'000'000 - 2 * kSecond),
         changedAt(start - 500'000'000 - 2 * kSecond), false},
        {"whole-second times, 5 s before", changedAt(start - 500'000'000 - 5 * kSecond),
         changedAt(start - 500'000'000 - 5 * kSecond), true},
        {"missing or not a regular file", changedAt(0, false), changedAt(0, false), false},
    };
    for (const Case& c : cases) EXPECT_EQ(keepable(c.before, c.after, start), c.keep) << c.what;
}

}  // namespace

}  // namespace egomap
