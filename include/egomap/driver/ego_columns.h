// The values of the EgoMap.csv columns of one ego frame, from what its queries returned:
// the one home of the output's not-found values and of its placeholder tests, used by the
// annotation of a run and by every other caller that wants the values a run writes.
#pragma once

#include <cstddef>
#include <vector>

#include "egomap/query/frame_lookup.h"
#include "egomap/query/rules.h"

namespace egomap {

// Columns 7 to 10.
struct LaneColumns {
    int id = kMissingInt;
    int type = kMissingInt;
    double width = kMissingDouble;
    int turn = kMissingInt;
};

// Columns 11 to 15.
struct LinkColumns {
    int id = kMissingInt;
    int fc = kMissingInt;
    int type = kMissingInt;
    int speedMax = kMissingInt;
    int speedMin = kMissingInt;
};

// Columns 18 to 25.
struct StoplineColumns {
    int id = kMissingInt;
    int type = kMissingInt;
    int refLink = kMissingInt;
    int refLane = kMissingInt;
    double x1 = kMissingDouble;
    double y1 = kMissingDouble;
    double x2 = kMissingDouble;
    double y2 = kMissingDouble;
};

// Columns 26 to 31, of one row's traffic light.
struct TrafficlightColumns {
    int id = kMissingInt;
    int type = kMissingInt;
    int refLink = kMissingInt;
    int head = kMissingInt;
    double x = kMissingDouble;
    double y = kMissingDouble;
};

// Columns 32 to 36.
struct SignColumns {
    int id = kMissingInt;
    int type1 = kMissingInt;
    int refLink = kMissingInt;
    double x = kMissingDouble;
    double y = kMissingDouble;
};

// The columns every row of a frame shares (7 to 25 and 32 to 36).
struct FrameColumns {
    LaneColumns lane;
    LinkColumns link;
    int interId = kMissingInt;
    int crossId = kMissingInt;
    StoplineColumns stopline;
    SignColumns sign;
};

// Whether a run writes rows for the frame: only when the link and the lane queries both
// returned records (a match or a placeholder).
bool writesRows(const FrameLookups& found);

// The shared columns of the frame. The lane and link columns, which a run writes only with
// records (placeholders included), keep their not-found values when the query returned none.
FrameColumns frameColumns(const FrameLookups& found);

// The traffic light columns of the frame's rows, in row order: one row per light, or one row
// with the not-found values when there is none.
std::vector<TrafficlightColumns> trafficlightRows(const std::vector<TrafficlightInfo>& lights);

// How many real lights the rows name (the placeholder counts none).
std::size_t trafficlightCount(const std::vector<TrafficlightInfo>& lights);

}  // namespace egomap
