// The recording as the run reads it: ObjState.csv through the run's own input reader, the
// ego rows kept for the offset check, and the problems the reader or the frame order show.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "finding.h"

namespace check {

struct EgoRow {
    double posX = 0, posY = 0, posH = 0;  // as recorded, before the offsets
};

struct Recording {
    std::string path;
    std::size_t rows = 0;     // rows read before the end or the reader's error
    std::vector<EgoRow> ego;  // the rows of player 1, in file order
    bool complete = false;    // read to the end: the run would get through it
    std::vector<Finding> findings;
};

Recording readRecording(const std::string& dataDir);

}  // namespace check
