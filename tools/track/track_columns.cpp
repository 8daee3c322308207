/*
 * Describes the output columns in one table and writes both the header and the rows by walking it,
 * so names and values cannot fall out of step. Each entry carries a function that reads its value
 * from a TrackRow, and its kind decides which function is called and whether the cell may stay
 * empty.
 */
#include "track_columns.h"

#include "egomap/driver/cell_text.h"

namespace egomap::track {

using Kind = TrackCellKind;

// Each macro fills one getter and leaves the other null, so the kind given to EGOMAP_DEC must be a
// decimal one: appendTrackRow picks the pointer by kind without testing it.
#define EGOMAP_INT(name, field)                                                                     \
    {                                                                                               \
        name, Kind::integer, false, [](const TrackRow& r) -> long long { return r.field; }, nullptr \
    }
#define EGOMAP_DEC(name, kind, pose, field)                                            \
    {                                                                                  \
        name, kind, pose, nullptr, [](const TrackRow& r) -> double { return r.field; } \
    }

// clang-format off
const TrackColumn kTrackColumns[] = {
    EGOMAP_DEC("simTime", Kind::decimal, true, simTime),
    EGOMAP_DEC("simFrame", Kind::decimal, true, simFrame),
    EGOMAP_DEC("posX", Kind::decimal, true, posX),
    EGOMAP_DEC("posY", Kind::decimal, true, posY),
    EGOMAP_DEC("posH", Kind::decimal, true, posH),
    EGOMAP_INT("lane_id", lane_id),
    EGOMAP_INT("link_id", link_id),
    EGOMAP_DEC("s", Kind::laneDecimal, false, s),
    EGOMAP_DEC("t", Kind::laneDecimal, false, t),
    EGOMAP_DEC("heading_error", Kind::laneDecimal, false, heading_error),
    EGOMAP_DEC("lane_width", Kind::laneDecimal, false, lane_width),
    EGOMAP_INT("lane_change", lane_change),
    EGOMAP_INT("against_direction", against_direction),
    EGOMAP_INT("stopline_id", stopline_id),
    EGOMAP_DEC("stopline_distance", Kind::decimal, false, stopline_distance),
    EGOMAP_INT("trafficlight_id", trafficlight_id),
    EGOMAP_DEC("trafficlight_distance", Kind::decimal, false, trafficlight_distance),
    EGOMAP_INT("intersection_id", intersection_id),
    EGOMAP_DEC("intersection_distance", Kind::decimal, false, intersection_distance),
    EGOMAP_INT("crosswalk_id", crosswalk_id),
    EGOMAP_DEC("crosswalk_distance", Kind::decimal, false, crosswalk_distance),
};
// clang-format on

#undef EGOMAP_INT
#undef EGOMAP_DEC

const std::size_t kTrackColumnCount = sizeof kTrackColumns / sizeof kTrackColumns[0];
// Adding or removing a column stops the build until this count is changed too.
static_assert(sizeof kTrackColumns / sizeof kTrackColumns[0] == 21, "EgoTrack.csv has 21 columns");

std::string trackHeaderLine() {
    std::string line;
    for (std::size_t i = 0; i < kTrackColumnCount; ++i) {
        if (i > 0) line += ',';
        line += kTrackColumns[i].name;
    }
    return line + '\n';
}

void appendTrackRow(std::string& text, const TrackRow& row) {
    for (std::size_t i = 0; i < kTrackColumnCount; ++i) {
        if (i > 0) text += ',';
        const TrackColumn& c = kTrackColumns[i];
        // The comma is already written, so a laneDecimal that is skipped leaves an empty cell and
        // later columns keep their place. A frame without a lane reads "-1,-1,,,,,0,0" from
        // lane_id to against_direction.
        if (c.kind == TrackCellKind::integer) {
            appendValue(text, c.integer(row));
        } else if (c.kind == TrackCellKind::decimal || row.onLane) {
            appendValue(text, c.decimal(row));
        }
    }
    text += '\n';
}

}  // namespace egomap::track
