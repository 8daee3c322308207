/*
 * Reads seven map tables into one constant LoadedMap and answers poses from it. load takes
 * records, index and messages of a table out of a temporary kept table; lookUpLoaded then narrows
 * the records to candidates near the pose and leaves the choice to the select functions. Threads
 * may share the loaded map, but each needs a LookupScratch of its own, since a lookup overwrites
 * it.
 */
#include "loaded_map_shim.h"

#include <utility>

#include "map/table_readers.h"
#include "query/placeholders.h"

namespace {

// These repeat the numbers of egomap/query/rules.h and have to stay equal to them. selectLink and
// selectLane are given no distance, so this one merely bounds which candidates they see and must
// not fall below the distance they match within.
constexpr double kMatchDistance = 10.0;
constexpr double kAreaRadius = 1.0;
constexpr double kStoplineRadius = 5.0;
constexpr double kTrafficlightRadius = 90.0;
constexpr double kSignRadius = 5.0;

// Cuts captured text at its line ends. "a\nb\n" gives a and b, with no empty message for the final
// line end; "a\n\nb" keeps the empty one in the middle; empty text gives none.
std::vector<Message> splitMessages(const std::string& text) {
    std::vector<Message> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a line end runs to the end of the text; start then passes the size
        // and the loop stops.
        if (end == std::string::npos) end = text.size();
        out.push_back({text.substr(start, end - start)});
        start = end + 1;
    }
    return out;
}

template <typename Record, typename Index, typename Read, typename BuildIndex>
LoadedTablePtr<Record, Index> load(const std::string& path, Read read, const char* emptyMessage,
                                   BuildIndex buildIndex) {
    KeptTable<Record, Index> kept;
    TableWatch noWatch("", {});
    refreshTable(kept, path, read, emptyMessage, buildIndex, noWatch, true);
    auto table = std::make_shared<LoadedTable<Record, Index>>();
    // Moved rather than copied, because the index was built over these very elements and a copy
    // would lie at other addresses.
    table->records = std::move(kept.records);
    table->messages = splitMessages(kept.messages);
    table->index = std::move(kept.index);  // a moved vector keeps its elements in place
    return table;
}

template <typename Record>
auto boxIndexOver(std::vector<Point> Record::*points, bool closed) {
    // Captures by value, since the returned function is called after boxIndexOver has ended.
    return [points, closed](const std::vector<Record>& records) {
        return std::make_unique<BoxIndex>(indexRecords(records, points, closed));
    };
}

template <typename Record, typename Select>
std::vector<Record> lookUpIn(const LoadedTable<Record, BoxIndex>& table, const Point& position, double reach,
                             LookupScratch& scratch, Select select) {
    // Has to come before the index is dereferenced, as a table without records has none. A table
    // with records but no candidate still goes on to select, which decides what stands for nothing
    // found.
    if (table.records.empty()) return {};
    // Points into table.records, so select has to return copies that outlast the table.
    std::vector<const Record*> candidates;
    candidateRecords(*table.index, table.records, position, reach, scratch.indices, candidates);
    return select(candidates);
}

}  // namespace

std::shared_ptr<const LoadedMap> loadMap(const MapPaths& map) {
    auto loaded = std::make_shared<LoadedMap>();
    loaded->links = load<RoadInfo, BoxIndex>(map.link, readRoadsFromCSV, kNoLinksRead,
                                             boxIndexOver(&RoadInfo::link_coords, false));
    loaded->lanes = load<LaneInfo, BoxIndex>(map.lane, readLanesFromCSV, kNoLanesRead,
                                             boxIndexOver(&LaneInfo::lane_coords, false));
    loaded->inters = load<InterInfo, BoxIndex>(map.inters, readIntersectionsFromCSV, kNoIntersectionsRead,
                                               boxIndexOver(&InterInfo::inter_coords, true));
    loaded->crosswalks = load<CrosswalkInfo, BoxIndex>(map.crosswalks, readCrosswalksFromCSV, kNoCrosswalksRead,
                                                       boxIndexOver(&CrosswalkInfo::cross_coords, true));
    loaded->stoplines = load<StoplineInfo, BoxIndex>(map.stopline, readStopLinesFromCSV, kNoStoplinesRead,
                                                     boxIndexOver(&StoplineInfo::stopline_coords, true));
    loaded->trafficlights =
        load<TrafficlightInfo, BoxIndex>(map.trafficlight, readTrafficlightsFromCSV, kNoTrafficlightsRead,
                                         boxIndexOver(&TrafficlightInfo::trafficlight_coords, true));
    // Signs get an index type of their own, which selectSigns searches directly without a
    // candidate list.
    loaded->signs = load<SignalInfo, SignIndex>(map.sign, readSignalsFromCSV, kNoSignsRead,
                                                [](const std::vector<SignalInfo>& signs) {
                                                    return std::make_unique<SignIndex>(signs);
                                                });
    return loaded;
}

// The seven lookups run one after the other because they share scratch. For areas, stop lines and
// lights the same radius goes to the box search and to the exact test, so the box search must not
// drop a record that the test would accept.
FrameLookups lookUpLoaded(const LoadedMap& map, const Point& ego, LookupScratch& scratch) {
    FrameLookups found;
    found.links = lookUpIn(*map.links, ego, kMatchDistance, scratch, [&](const auto& c) { return selectLink(c, ego); });
    found.lanes = lookUpIn(*map.lanes, ego, kMatchDistance, scratch, [&](const auto& c) { return selectLane(c, ego); });
    found.inters = lookUpIn(*map.inters, ego, kAreaRadius, scratch,
                            [&](const auto& c) { return selectInters(c, ego, kAreaRadius); });
    found.crosswalks = lookUpIn(*map.crosswalks, ego, kAreaRadius, scratch,
                                [&](const auto& c) { return selectCrosswalks(c, ego, kAreaRadius); });
    found.stoplines = lookUpIn(*map.stoplines, ego, kStoplineRadius, scratch,
                               [&](const auto& c) { return selectStoplines(c, ego, kStoplineRadius); });
    found.trafficlights = lookUpIn(*map.trafficlights, ego, kTrafficlightRadius, scratch,
                                   [&](const auto& c) { return selectTrafficlights(c, ego, kTrafficlightRadius); });
    // Without records there is no index to search, and found.signs stays empty.
    if (!map.signs->records.empty()) found.signs = selectSigns(*map.signs->index, ego, kSignRadius);
    return found;
}

std::vector<ArrowInfo> readArrows(const std::string& path, std::vector<Message>& messages) {
    std::vector<ArrowInfo> arrows;
    {
        // The reader writes to std::cerr here, so its lines are captured. The text must be fetched
        // before this block ends, as the capture ends with it; the caller's messages are replaced,
        // not extended.
        CerrCapture capture;
        arrows = readArrowsFromCSV(path);
        messages = splitMessages(capture.text());
    }
    return arrows;
}
