// egomap-track's run: the recording's ego frames tracked on the lane graph, written to
// EgoTrack.csv in the data folder.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "egomap/map/message_sink.h"
#include "egomap/map/records.h"
#include "lane_graph.h"
#include "lane_tracker.h"
#include "route_ahead.h"
#include "track_columns.h"

namespace egomap::track {

// What tracking takes of a map: its lanes, the features ahead and the lane graph.
struct TrackMap {
    std::vector<LaneInfo> lanes;
    std::unordered_map<int, std::size_t> laneById;  // of repeated ids the first
    MapFeatures features;
    LaneGraph graph;
};

// The map of tables already read, with the lane graph of the folder's hd_lane_graph.csv
// (completed from the lanes' geometry) or, without that table, inferred; what it did goes to
// the sink.
TrackMap trackMapOf(std::vector<LaneInfo> lanes, MapFeatures features, const std::string& dir, MessageSink& messages);
// The tables of the map folder read, then as trackMapOf.
TrackMap readTrackMap(const std::string& dir, MessageSink& messages);

using RowSink = std::function<void(const TrackRow&)>;

// Tracks poses given in order and hands each one's row, with its lane and what comes next, to
// the sink, in the same order: a row goes once the path ahead of it is known far enough, the
// last ones at finish().
class PoseTracker {
public:
    PoseTracker(const TrackMap& map, const TrackOptions& options, RowSink sink);
    ~PoseTracker();
    PoseTracker(const PoseTracker&) = delete;
    PoseTracker& operator=(const PoseTracker&) = delete;

    // The next pose: simTime, simFrame, posX, posY and posH of the row; the rest is filled in.
    void add(const TrackRow& pose);
    // Hands on every row still waiting; call once at the end.
    void finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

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
