/*
 * Loads a map folder's tables into one MapTables and measures the extent of their points. Each
 * table passes the same presence check, so an absent one stays empty while the others still load,
 * and the boxes simply gain nothing from it.
 */
#include "map_tables.h"

#include <fstream>
#include <iostream>

#include "egomap/map/table_names.h"
#include "egomap/map/table_readers.h"

namespace egomap {

namespace {

// The return type is taken from the reader's own result, since the bare {} for a missing table
// gives auto nothing to deduce from.
template <class Reader>
auto readIfPresent(const std::string& path, Reader reader) -> decltype(reader(path, standardErrorSink())) {
    if (!std::ifstream(path)) {
        std::cerr << "egomap-plot: no table " << path << ", not drawn" << std::endl;
        return {};
    }
    return reader(path, standardErrorSink());
}

}  // namespace

MapTables readMap(const std::string& dir) {
    MapTables m;
    m.links = readIfPresent(dir + "/" + kLinkTable, readRoadsFromCSV);
    m.lanes = readIfPresent(dir + "/" + kLaneTable, readLanesFromCSV);
    m.inters = readIfPresent(dir + "/" + kIntersectionTable, readIntersectionsFromCSV);
    m.crosswalks = readIfPresent(dir + "/" + kCrosswalkTable, readCrosswalksFromCSV);
    m.stoplines = readIfPresent(dir + "/" + kStoplineTable, readStopLinesFromCSV);
    m.trafficlights = readIfPresent(dir + "/" + kTrafficlightTable, readTrafficlightsFromCSV);
    m.signs = readIfPresent(dir + "/" + kSignTable, readSignalsFromCSV);
    m.arrows = readIfPresent(dir + "/" + kArrowTable, readArrowsFromCSV);
    return m;
}

// With no finite point the box stays inverted (minX above maxX), so it meets no other box.
Box boxOf(const std::vector<Point>& points) {
    Box b;
    for (const Point& p : points) b.add(p.x, p.y);
    return b;
}

// Points (2, 5) and (-1, 7) from different tables give x -1 to 2, y 5 to 7. Check empty() before
// using the bounds: without finite points they are infinite.
Box wholeMap(const MapTables& m) {
    Box b;
    m.forEach([&b](const auto& records) {
        for (const auto& r : records) {
            forEachPointList(r, [&b](const std::vector<Point>& points) {
                for (const Point& p : points) b.add(p.x, p.y);
            });
        }
    });
    return b;
}

}  // namespace egomap
