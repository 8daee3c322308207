// The in-process form of the batch: every recording's run on a thread of this process, all
// taking the tables of one shared map, each writing to its own egomap.log.
#pragma once

#include <string>

#include "egomap/cache/fast_lookup.h"
#include "recording_report.h"

class InProcessRunner {
public:
    // threads: those of each run, as RunRequest::threads takes them (0: EGOMAP_THREADS).
    // track: after a run that exits 0, also `egomap-track MAP_DIR dir X_OFFSET Y_OFFSET
    // >dir/egomap-track.log 2>&1`.
    InProcessRunner(std::string mapDir, double xOffset, double yOffset, unsigned threads,
                    egomap::SharedMapTables& shared, bool track = false)
        : mapDir_(std::move(mapDir)),
          xOffset_(xOffset),
          yOffset_(yOffset),
          threads_(threads),
          shared_(shared),
          track_(track) {}

    // The run of `egomap MAP_DIR dir X_OFFSET Y_OFFSET >dir/egomap.log 2>&1`, its exit status
    // included (with EGOMAP_THREADS set to the threads given, unless 0), then the tracking.
    RunOutcome run(const std::string& dir);

private:
    std::string mapDir_;
    double xOffset_, yOffset_;
    unsigned threads_;
    egomap::SharedMapTables& shared_;
    bool track_;

    void track(const std::string& dir, RunOutcome& outcome) const;
};
