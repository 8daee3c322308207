// The in-process form of the batch: every recording's run on a thread of this process, all
// taking the tables of one shared map, each writing to its own egomap.log.
#pragma once

#include <string>

#include "egomap/cache/fast_lookup.h"
#include "recording_report.h"

class InProcessRunner {
public:
    InProcessRunner(std::string mapDir, double xOffset, double yOffset, egomap::SharedMapTables& shared)
        : mapDir_(std::move(mapDir)), xOffset_(xOffset), yOffset_(yOffset), shared_(shared) {}

    // The run of `egomap MAP_DIR dir X_OFFSET Y_OFFSET >dir/egomap.log 2>&1`, its exit status
    // included.
    RunOutcome run(const std::string& dir);

private:
    std::string mapDir_;
    double xOffset_, yOffset_;
    egomap::SharedMapTables& shared_;
};
