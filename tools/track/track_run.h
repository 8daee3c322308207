// egomap-track's run: the recording's ego frames tracked on the lane graph, written to
// EgoTrack.csv in the data folder.
#pragma once

#include <string>

#include "egomap/map/message_sink.h"
#include "lane_tracker.h"

namespace egomap::track {

struct TrackRequest {
    std::string mapDir;
    std::string dataDir;
    double xOffset = 0.0;
    double yOffset = 0.0;
    TrackOptions options;
};

// Returns the exit status: 0 written, 2 when the recording cannot be read or EgoTrack.csv cannot
// be written (then no EgoTrack.csv is left in place of an earlier one). Map messages, the lane
// graph's origin and errors go to the sink.
int runTrack(const TrackRequest& request, MessageSink& messages);

}  // namespace egomap::track
