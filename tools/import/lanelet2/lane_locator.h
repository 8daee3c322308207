// Finding lanes by place: a box tree over the lanes' outlines, for the features that are
// drawn without naming their lane (arrows, stop lines outside regulatory elements) and for
// the conflict search between lanes.
#pragma once

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "lanelet2/lane_network.h"

namespace egomap::import::lanelet2 {

class LaneLocator {
public:
    explicit LaneLocator(const LaneNetwork& network);

    // The lanes whose outline's box meets the box of the points grown by the margin, in lane order.
    std::vector<std::size_t> near(const std::vector<Vec2>& points, double margin) const;
    // The first lane (in lane order) whose outline holds the point.
    std::optional<std::size_t> laneAt(Vec2 point) const;
    // The lanes whose centre line crosses the line, in lane order.
    std::vector<std::size_t> lanesCrossing(const std::vector<Vec2>& line) const;

private:
    using BoxPoint = boost::geometry::model::point<double, 2, boost::geometry::cs::cartesian>;
    using Box = boost::geometry::model::box<BoxPoint>;
    using Entry = std::pair<Box, std::size_t>;

    const LaneNetwork& network_;
    boost::geometry::index::rtree<Entry, boost::geometry::index::rstar<16>> tree_;
};

}  // namespace egomap::import::lanelet2
