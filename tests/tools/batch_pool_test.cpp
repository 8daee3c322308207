// How a batch shares the processors out among its runs.
#include "batch_pool.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(BatchThreads, EachRunGetsItsShareOfTheProcessors) {
    struct Case {
        unsigned jobs;
        std::size_t recordings;
        unsigned processors;
        unsigned atOnce, perRun;
    };
    const Case cases[] = {
        {16, 1000, 16, 16, 1},  // the usual batch: one thread per recording
        {4, 1000, 16, 4, 4},    // fewer at once than processors: each takes its part of the rest
        {16, 3, 16, 3, 5},      // fewer recordings than -j
        {2, 1, 16, 1, 16},      // one recording: all processors, as a single run
        {64, 1000, 16, 64, 1},  // -j above the processors: still at least one thread each
        {4, 0, 16, 1, 16},      // no recordings
    };
    for (const Case& c : cases) {
        const ThreadShare share = shareThreads(c.jobs, c.recordings, c.processors);
        EXPECT_EQ(share.recordingsAtOnce, c.atOnce) << c.jobs << " " << c.recordings << " " << c.processors;
        EXPECT_EQ(share.threadsPerRecording, c.perRun) << c.jobs << " " << c.recordings << " " << c.processors;
    }
}

TEST(BatchThreads, RunsInThisProcessTakeOneThreadAndTheCallersCountWins) {
    const ThreadShare share = shareThreads(2, 10, 16);
    ::unsetenv("EGOMAP_THREADS");
    EXPECT_EQ(runThreads(share, false), 8u) << "an egomap process takes its share";
    EXPECT_EQ(runThreads(share, true), 1u) << "a run in this process takes one thread";
    ::setenv("EGOMAP_THREADS", "", 1);
    EXPECT_EQ(runThreads(share, false), 8u) << "an empty EGOMAP_THREADS is no count";
    ::setenv("EGOMAP_THREADS", "3", 1);
    EXPECT_EQ(runThreads(share, false), 0u) << "each run reads the caller's EGOMAP_THREADS itself";
    EXPECT_EQ(runThreads(share, true), 0u);
    ::unsetenv("EGOMAP_THREADS");
}

}  // namespace
