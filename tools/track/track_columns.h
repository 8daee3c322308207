// The columns of EgoTrack.csv: one row per ego frame, in this order.
#pragma once

#include <cstddef>
#include <string>

namespace egomap::track {

// One frame as tracked: the pose, where it lies on its lane, and what comes next.
struct TrackRow {
    double simTime = 0, simFrame = 0, posX = 0, posY = 0, posH = 0;
    bool onLane = false;  // false: no lane within the match distance
    int lane_id = -1, link_id = -1;
    double s = 0, t = 0, heading_error = 0, lane_width = 0;
    int lane_change = 0, against_direction = 0;
    int stopline_id = -1, trafficlight_id = -1, intersection_id = -1, crosswalk_id = -1;
    double stopline_distance = -1, trafficlight_distance = -1, intersection_distance = -1, crosswalk_distance = -1;
};

// How a column's value is written: an integer, a decimal, or a decimal of the lane's
// geometry, which a frame without a lane leaves empty (NaN in a frame).
enum class TrackCellKind { integer, decimal, laneDecimal };

struct TrackColumn {
    const char* name;
    TrackCellKind kind;
    bool ofPose;                                // one of the recording's row (simTime to posH)
    long long (*integer)(const TrackRow& row);  // for integer columns
    double (*decimal)(const TrackRow& row);     // for the others
};

extern const TrackColumn kTrackColumns[];
extern const std::size_t kTrackColumnCount;

// The header line and a row's line, each with its line end.
std::string trackHeaderLine();
void appendTrackRow(std::string& text, const TrackRow& row);

}  // namespace egomap::track
