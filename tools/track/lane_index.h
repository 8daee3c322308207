// Lanes near a position: a grid of square cells over the lanes' centre-line segments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "egomap/map/records.h"

namespace egomap::track {

class LaneIndex {
public:
    // cell: the side of a grid cell in metres; segments are entered in every cell their
    // bounding box meets.
    explicit LaneIndex(const std::vector<LaneInfo>& lanes, double cell = 20.0);

    // Indices (into the lanes given) of the lanes that may come within reach of (x, y),
    // ascending; a superset of those whose centre line does.
    void near(double x, double y, double reach, std::vector<std::size_t>& out) const;

private:
    std::int64_t key(std::int64_t cx, std::int64_t cy) const { return cx * 1000003 + cy; }
    double cell_;
    std::size_t laneCount_;
    std::unordered_map<std::int64_t, std::vector<std::size_t>> cells_;
    std::vector<std::size_t> everywhere_;  // lanes too large to enter cell by cell
};

}  // namespace egomap::track
