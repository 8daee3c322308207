#include "map_tables.h"

#include <fstream>
#include <iostream>

#include "map/table_readers.h"

namespace {

template <class Reader>
auto readIfPresent(const std::string& path, Reader reader) -> decltype(reader(path)) {
    if (!std::ifstream(path)) {
        std::cerr << "egomap-plot: no table " << path << ", not drawn" << std::endl;
        return {};
    }
    return reader(path);
}

}  // namespace

MapTables readMap(const std::string& dir) {
    MapTables m;
    m.links = readIfPresent(dir + "/hd_link.csv", readRoadsFromCSV);
    m.lanes = readIfPresent(dir + "/hd_lane.csv", readLanesFromCSV);
    m.inters = readIfPresent(dir + "/hd_intersections.csv", readIntersectionsFromCSV);
    m.crosswalks = readIfPresent(dir + "/hd_crosswalks.csv", readCrosswalksFromCSV);
    m.stoplines = readIfPresent(dir + "/hd_stopline.csv", readStopLinesFromCSV);
    m.trafficlights = readIfPresent(dir + "/hd_trafficlight.csv", readTrafficlightsFromCSV);
    m.signs = readIfPresent(dir + "/hd_sign.csv", readSignalsFromCSV);
    m.arrows = readIfPresent(dir + "/hd_arrow.csv", readArrowsFromCSV);
    return m;
}

Box boxOf(const std::vector<Point>& points) {
    Box b;
    for (const Point& p : points) b.add(p.x, p.y);
    return b;
}

Box wholeMap(const MapTables& m) {
    Box b;
    auto addAll = [&b](const std::vector<Point>& points) {
        for (const Point& p : points) b.add(p.x, p.y);
    };
    for (const auto& r : m.links) addAll(r.link_coords);
    for (const auto& r : m.lanes) addAll(r.lane_coords);
    for (const auto& r : m.inters) addAll(r.inter_coords);
    for (const auto& r : m.crosswalks) addAll(r.cross_coords);
    for (const auto& r : m.stoplines) addAll(r.stopline_coords);
    for (const auto& r : m.trafficlights) addAll(r.trafficlight_coords);
    for (const auto& r : m.signs) addAll(r.sign_coords);
    for (const auto& r : m.arrows) addAll(r.arrow_coords);
    return b;
}
