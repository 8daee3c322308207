// The map tables a picture draws, and the boxes it uses to pick what lies in view.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "egomap/map/records.h"
#include "egomap/map/schema.h"

namespace egomap {

// Each table read only when its file is there (a run needs seven of the eight; the pictures
// draw whatever the folder holds).
using MapTables = PerTable<Records>;

// Reads the tables of a map folder; a missing table is noted on standard error.
MapTables readMap(const std::string& dir);

struct Box {
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    bool empty() const { return minX > maxX; }
    void add(double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    bool meets(const Box& o) const {
        return !empty() && !o.empty() && minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY;
    }
};

Box boxOf(const std::vector<Point>& points);
// The box of every point of every table.
Box wholeMap(const MapTables& m);

}  // namespace egomap
