/*
 * Narrows a position down to the lanes that may be near it. The constructor enters each lane in
 * the hash-map cells that its segments' bounding boxes meet; near gathers the lanes of the cells
 * under a square window. Lanes that cannot be gridded sit in everywhere_ and come back from every
 * query. The answer is rough, so callers measure the distance themselves, and its indices hold for
 * the lane vector given at construction.
 */
#include "lane_index.h"

#include <algorithm>
#include <cmath>

namespace egomap::track {

namespace {

// A lane whose box spans more cells than this is a candidate everywhere instead.
constexpr double kMostCells = 4096;

bool finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

LaneIndex::LaneIndex(const std::vector<LaneInfo>& lanes, double cell) : cell_(cell), laneCount_(lanes.size()) {
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        const std::vector<Point>& line = lanes[i].lane_coords;
        bool everywhere = line.empty();
        for (const Point& p : line) everywhere = everywhere || !finite(p);
        if (!everywhere) {
            for (std::size_t k = 0; k < line.size() && !everywhere; ++k) {
                const Point& a = line[k];
                const Point& b = line[k + 1 < line.size() ? k + 1 : k];
                const double x0 = std::floor(std::min(a.x, b.x) / cell_);
                const double x1 = std::floor(std::max(a.x, b.x) / cell_);
                const double y0 = std::floor(std::min(a.y, b.y) / cell_);
                const double y1 = std::floor(std::max(a.y, b.y) / cell_);
                // Tested in double, before the casts, as an out-of-range cast to an integer is
                // undefined. With 20 m cells the segment (10, 5) to (50, 5) spans columns 0 to 2
                // in row 0, so 3 cells.
                if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMostCells || std::fabs(x0) > 1e15 || std::fabs(y0) > 1e15) {
                    everywhere = true;
                    break;
                }
                for (auto cx = static_cast<std::int64_t>(x0); cx <= static_cast<std::int64_t>(x1); ++cx)
                    for (auto cy = static_cast<std::int64_t>(y0); cy <= static_cast<std::int64_t>(y1); ++cy) {
                        std::vector<std::size_t>& in = cells_[key(cx, cy)];
                        if (in.empty() || in.back() != i) in.push_back(i);
                    }
            }
        }
        if (everywhere) everywhere_.push_back(i);
    }
}

void LaneIndex::near(double x, double y, double reach, std::vector<std::size_t>& out) const {
    out = everywhere_;
    const double span = 2 * reach / cell_ + 2;
    // Negated so that a NaN reach lands here too. With 20 m cells the grid serves a reach up to
    // 620 m, where span is 64.
    if (!(span * span <= kMostCells)) {
        // A window too large to walk cell by cell: every lane is a candidate.
        out.resize(laneCount_);
        for (std::size_t i = 0; i < laneCount_; ++i) out[i] = i;
        return;
    }
    if (std::isfinite(x) && std::isfinite(y) && std::fabs(x) < 1e15 && std::fabs(y) < 1e15) {
        const auto x0 = static_cast<std::int64_t>(std::floor((x - reach) / cell_));
        const auto x1 = static_cast<std::int64_t>(std::floor((x + reach) / cell_));
        const auto y0 = static_cast<std::int64_t>(std::floor((y - reach) / cell_));
        const auto y1 = static_cast<std::int64_t>(std::floor((y + reach) / cell_));
        for (std::int64_t cx = x0; cx <= x1; ++cx)
            for (std::int64_t cy = y0; cy <= y1; ++cy) {
                auto it = cells_.find(key(cx, cy));
                if (it != cells_.end()) out.insert(out.end(), it->second.begin(), it->second.end());
            }
    }
    // A lane spanning several cells was gathered once per cell; unique needs equal entries side by
    // side.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace egomap::track
