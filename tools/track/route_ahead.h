// What comes next along the path the car drives: the first stop line it crosses, the first
// light whose approach lanes it drives, the first intersection and crosswalk it enters, and
// how far along the path each is.
//
// The path is the tracked lanes in order (from the stretch of each lane the car drove), and
// beyond the recording's last frame the lane graph ahead (each lane's first `next`), up to
// 300 m. A light counts at its approach lane's stop line when one crosses that lane, else at
// the lane's end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "egomap/map/records.h"
#include "lane_graph.h"

namespace egomap::track {

inline constexpr double kAheadReach = 300.0;

// A feature found on a lane's centre line, at distance s from its start.
struct LaneFeature {
    double s = 0.0;
    int id = -1;
};

// Per lane (by index), the features its centre line meets, ordered by s.
struct LaneFeatures {
    std::vector<std::vector<LaneFeature>> stoplines;
    std::vector<std::vector<LaneFeature>> lights;
    std::vector<std::vector<LaneFeature>> intersections;  // where the line enters the area
    std::vector<std::vector<LaneFeature>> crosswalks;
};

struct MapFeatures {
    std::vector<StoplineInfo> stoplines;
    std::vector<TrafficlightInfo> lights;
    std::vector<InterInfo> intersections;
    std::vector<CrosswalkInfo> crosswalks;
};

LaneFeatures featuresOnLanes(const std::vector<LaneInfo>& lanes, const MapFeatures& map);

// One stretch of the path: a lane from s `from` to s `to`.
struct PathStretch {
    std::size_t lane = 0;
    double from = 0.0;
    double to = 0.0;
};

// The first feature ahead and its distance along the path; id -1 and distance -1 for none
// within reach.
struct Ahead {
    int id = -1;
    double distance = -1.0;
};

// The areas of one kind (intersections or crosswalks), to find the one a position lies in.
class AreaLookup {
public:
    AreaLookup(std::vector<int> ids, std::vector<std::vector<Point>> outlines, double cell = 50.0);
    // The id of the first area (in table order) whose outline holds the position; -1 for none.
    int containing(const Point& p) const;

private:
    std::vector<int> ids_;
    std::vector<std::vector<Point>> outlines_;
    double cell_;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> cells_;
    std::vector<std::size_t> everywhere_;
};

AreaLookup intersectionAreas(const std::vector<InterInfo>& areas);
AreaLookup crosswalkAreas(const std::vector<CrosswalkInfo>& areas);

// The first feature of one kind (a per-lane list of LaneFeatures) along the path, which starts
// at stretch 0 (the car's own stretch, from its position).
Ahead firstAhead(const std::vector<std::vector<LaneFeature>>& perLane, const std::vector<PathStretch>& path);

}  // namespace egomap::track
