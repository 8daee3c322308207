// The command line of egomap-batch.
#pragma once

#include <string>
#include <vector>

struct BatchOptions {
    unsigned jobs = 1;                          // recordings run at the same time
    std::string xOffset = "0", yOffset = "0";   // handed to every egomap process as written
    double xOffsetValue = 0, yOffsetValue = 0;  // as the run reads those words
    bool processes = false;                     // one egomap process per recording
    std::string egomap;                         // the program of those processes; empty: found beside this one
    bool allowEmpty = false;                    // an EMPTY recording counts as succeeded
    bool allowUnmatched = false;                // an UNMATCHED recording counts as succeeded
    bool track = false;                         // egomap-track's EgoTrack.csv for every recording too
    std::string mapDir;
    std::vector<std::string> folders;  // empty: read from standard input
};

enum class ParseResult { run, help, usageError };

// Reads the options into `options`; on a usage error `error` says what was wrong (empty when
// the usage alone says it).
ParseResult parseBatchOptions(int argc, char** argv, BatchOptions& options, std::string& error);

// The usage text, every line ended.
std::string batchUsage();
