#include "track_columns.h"

#include "egomap/driver/cell_text.h"

namespace egomap::track {

namespace {

void number(std::string& line, double v) { appendValue(line, v); }
void number(std::string& line, int v) { appendValue(line, static_cast<long long>(v)); }
// A lane's geometry column: empty when the frame has no lane.
void onLane(std::string& line, const TrackRow& r, double v) {
    if (r.onLane) number(line, v);
}

}  // namespace

// clang-format off
const TrackColumn kTrackColumns[] = {
    {"simTime", [](std::string& l, const TrackRow& r) { number(l, r.simTime); }},
    {"simFrame", [](std::string& l, const TrackRow& r) { number(l, r.simFrame); }},
    {"posX", [](std::string& l, const TrackRow& r) { number(l, r.posX); }},
    {"posY", [](std::string& l, const TrackRow& r) { number(l, r.posY); }},
    {"posH", [](std::string& l, const TrackRow& r) { number(l, r.posH); }},
    {"lane_id", [](std::string& l, const TrackRow& r) { number(l, r.lane_id); }},
    {"link_id", [](std::string& l, const TrackRow& r) { number(l, r.link_id); }},
    {"s", [](std::string& l, const TrackRow& r) { onLane(l, r, r.s); }},
    {"t", [](std::string& l, const TrackRow& r) { onLane(l, r, r.t); }},
    {"heading_error", [](std::string& l, const TrackRow& r) { onLane(l, r, r.heading_error); }},
    {"lane_width", [](std::string& l, const TrackRow& r) { onLane(l, r, r.lane_width); }},
    {"lane_change", [](std::string& l, const TrackRow& r) { number(l, r.lane_change); }},
    {"against_direction", [](std::string& l, const TrackRow& r) { number(l, r.against_direction); }},
    {"stopline_id", [](std::string& l, const TrackRow& r) { number(l, r.stopline_id); }},
    {"stopline_distance", [](std::string& l, const TrackRow& r) { number(l, r.stopline_distance); }},
    {"trafficlight_id", [](std::string& l, const TrackRow& r) { number(l, r.trafficlight_id); }},
    {"trafficlight_distance", [](std::string& l, const TrackRow& r) { number(l, r.trafficlight_distance); }},
    {"intersection_id", [](std::string& l, const TrackRow& r) { number(l, r.intersection_id); }},
    {"intersection_distance", [](std::string& l, const TrackRow& r) { number(l, r.intersection_distance); }},
    {"crosswalk_id", [](std::string& l, const TrackRow& r) { number(l, r.crosswalk_id); }},
    {"crosswalk_distance", [](std::string& l, const TrackRow& r) { number(l, r.crosswalk_distance); }},
};
// clang-format on
const std::size_t kTrackColumnCount = sizeof kTrackColumns / sizeof kTrackColumns[0];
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
        kTrackColumns[i].append(text, row);
    }
    text += '\n';
}

}  // namespace egomap::track
