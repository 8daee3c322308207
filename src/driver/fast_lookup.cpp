#include "driver/fast_lookup.h"

#include <memory>

#include "map/table_readers.h"
#include "query/placeholders.h"

namespace {

// The reach within which each rule can take a record: the 10 m of link and lane matching,
// and the radius of the touch test of the others (the radii the annotation passes).
constexpr double kMatchDistance = 10.0;
constexpr double kAreaRadius = 1.0;
constexpr double kStoplineRadius = 5.0;
constexpr double kTrafficlightRadius = 90.0;
constexpr double kSignRadius = 5.0;

// The folder that holds all seven tables, and their file names; no folder when they are not
// all in one.
std::string tableFolder(const MapPaths& map, std::vector<std::string>& names) {
    const std::string* paths[] = {&map.link, &map.lane, &map.inters, &map.crosswalks,
                                  &map.stopline, &map.trafficlight, &map.sign};
    const std::size_t slash = map.link.rfind('/');
    if (slash == std::string::npos) return "";
    std::string folder = map.link.substr(0, slash);  // not const: returned by move
    for (const std::string* path : paths) {
        if (path->rfind('/') != slash || path->compare(0, slash, folder) != 0) return "";
        names.push_back(path->substr(slash + 1));
    }
    return folder;
}

TableWatch watchOf(const MapPaths& map) {
    std::vector<std::string> names;
    const std::string folder = tableFolder(map, names);
    return TableWatch(folder, names);
}

template <typename Record>
auto boxIndexOver(std::vector<Point> Record::*points, bool closed) {
    return [points, closed](const std::vector<Record>& records) {
        return std::make_unique<BoxIndex>(indexRecords(records, points, closed));
    };
}

// One query of the fast path: bring the table up to date, write its kept lines, and run the
// rule on the candidates near the position (nothing for a table without records).
template <typename Record, typename Read, typename Select>
std::vector<Record> lookUpIn(KeptTable<Record, BoxIndex>& table, const std::string& path, Read read,
                             const char* emptyMessage, std::vector<Point> Record::*points, bool closed,
                             const Point& position, double reach, std::vector<std::size_t>& scratch,
                             std::size_t& reads, TableWatch& watch, bool mayHaveChanged, Select select) {
    if (refreshTable(table, path, read, emptyMessage, boxIndexOver(points, closed), watch, mayHaveChanged)) ++reads;
    replayToCerr(table.messages);
    if (table.records.empty()) return {};
    std::vector<const Record*> candidates;
    candidateRecords(*table.index, table.records, position, reach, scratch, candidates);
    return select(candidates);
}

}  // namespace

FastMapLookup::FastMapLookup(MapPaths map) : map_(std::move(map)), watch_(watchOf(map_)) {}

FrameLookups FastMapLookup::lookUp(const Point& ego) {
    const bool changed = watch_.mayHaveChanged();
    FrameLookups found;
    // Polylines (links, lanes) have no closing segment; polygons (areas, stop lines, lights) do.
    found.links = lookUpIn(links_, map_.link, readRoadsFromCSV, kNoLinksRead, &RoadInfo::link_coords, false, ego,
                           kMatchDistance, scratch_, tableReads_, watch_, changed,
                           [&](const auto& c) { return selectLink(c, ego); });
    found.lanes = lookUpIn(lanes_, map_.lane, readLanesFromCSV, kNoLanesRead, &LaneInfo::lane_coords, false, ego,
                           kMatchDistance, scratch_, tableReads_, watch_, changed,
                           [&](const auto& c) { return selectLane(c, ego); });
    found.inters = lookUpIn(inters_, map_.inters, readIntersectionsFromCSV, kNoIntersectionsRead,
                            &InterInfo::inter_coords, true, ego, kAreaRadius, scratch_, tableReads_, watch_, changed,
                            [&](const auto& c) { return selectInters(c, ego, kAreaRadius); });
    found.crosswalks = lookUpIn(crosswalks_, map_.crosswalks, readCrosswalksFromCSV, kNoCrosswalksRead,
                                &CrosswalkInfo::cross_coords, true, ego, kAreaRadius, scratch_, tableReads_, watch_, changed,
                                [&](const auto& c) { return selectCrosswalks(c, ego, kAreaRadius); });
    found.stoplines = lookUpIn(stoplines_, map_.stopline, readStopLinesFromCSV, kNoStoplinesRead,
                               &StoplineInfo::stopline_coords, true, ego, kStoplineRadius, scratch_, tableReads_, watch_, changed,
                               [&](const auto& c) { return selectStoplines(c, ego, kStoplineRadius); });
    found.trafficlights =
        lookUpIn(trafficlights_, map_.trafficlight, readTrafficlightsFromCSV, kNoTrafficlightsRead,
                 &TrafficlightInfo::trafficlight_coords, true, ego, kTrafficlightRadius, scratch_, tableReads_, watch_, changed,
                 [&](const auto& c) { return selectTrafficlights(c, ego, kTrafficlightRadius); });

    // Signs: the KD tree of the sign query, built once per read of the table.
    if (refreshTable(signs_, map_.sign, readSignalsFromCSV, kNoSignsRead,
                     [](const std::vector<SignalInfo>& signs) { return std::make_unique<SignIndex>(signs); }, watch_,
                     changed)) {
        ++tableReads_;
    }
    replayToCerr(signs_.messages);
    if (!signs_.records.empty()) found.signs = selectSigns(*signs_.index, ego, kSignRadius);
    return found;
}
