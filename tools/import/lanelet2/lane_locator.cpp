/*
 * Finds lanes by place in two steps: the box tree picks candidates cheaply, then an exact test on
 * the outline or centre line decides. The constructor stores each lane's box with its index in the
 * network; near() returns the box hits alone, and laneAt and lanesCrossing refine them. The
 * locator keeps a reference to the network, which must outlive it and keep its lanes unchanged, or
 * the stored indexes no longer fit.
 */
#include "lanelet2/lane_locator.h"

#include <algorithm>
#include <iterator>

#include "lanelet2/plane_geometry.h"

namespace egomap::import::lanelet2 {

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

template <class Box, class BoxPoint>
Box boxOf(const std::vector<Vec2>& points, double margin) {
    // The first point seeds the extremes, so the list must not be empty; near() returns early for
    // that case.
    double minX = points.front().x, minY = points.front().y, maxX = minX, maxY = minY;
    for (const Vec2& p : points) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    return Box(BoxPoint(minX - margin, minY - margin), BoxPoint(maxX + margin, maxY + margin));
}

}  // namespace

LaneLocator::LaneLocator(const LaneNetwork& network) : network_(network) {
    std::vector<Entry> entries;
    entries.reserve(network.lanes.size());
    for (std::size_t i = 0; i < network.lanes.size(); ++i)
        entries.emplace_back(boxOf<Box, BoxPoint>(network.outlines[i], 0.0), i);
    tree_ = decltype(tree_)(entries.begin(), entries.end());
}

std::vector<std::size_t> LaneLocator::near(const std::vector<Vec2>& points, double margin) const {
    std::vector<std::size_t> lanes;
    if (points.empty()) return lanes;
    std::vector<Entry> found;
    tree_.query(bgi::intersects(boxOf<Box, BoxPoint>(points, margin)), std::back_inserter(found));
    for (const Entry& entry : found) lanes.push_back(entry.second);
    // The tree gives its hits in no useful order; sorting makes laneAt's choice among overlapping
    // lanes the lowest index.
    std::sort(lanes.begin(), lanes.end());
    return lanes;
}

std::optional<std::size_t> LaneLocator::laneAt(Vec2 point) const {
    for (std::size_t lane : near({point}, 0.0))
        if (isInside(point, network_.outlines[lane])) return lane;
    return std::nullopt;
}

std::vector<std::size_t> LaneLocator::lanesCrossing(const std::vector<Vec2>& line) const {
    std::vector<std::size_t> crossing;
    for (std::size_t lane : near(line, 0.0)) {
        const std::vector<Vec2>& centre = network_.centres[lane].points;
        bool crosses = false;
        // Tests segment against segment and stops at the first crossing; a line of fewer than two
        // points crosses nothing.
        for (std::size_t i = 1; i < line.size() && !crosses; ++i)
            for (std::size_t j = 1; j < centre.size() && !crosses; ++j)
                crosses = segmentsCross(line[i - 1], line[i], centre[j - 1], centre[j]);
        if (crosses) crossing.push_back(lane);
    }
    return crossing;
}

}  // namespace egomap::import::lanelet2
