#include "egomap/cache/fast_lookup.h"

#include <array>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "cache/loaded_map.h"
#include "cache/table_watch.h"
#include "egomap/query/rules.h"
#include "egomap/query/selections.h"
#include "map/table_reading.h"
#include "query/placeholders.h"
#include "query/sign_selection.h"

namespace egomap {

namespace {

// The paths of the seven tables, in query order.
std::array<const std::string*, 7> tablePaths(const MapPaths& map) {
    return {&map.link, &map.lane, &map.inters, &map.crosswalks, &map.stopline, &map.trafficlight, &map.sign};
}

// The folder that holds all seven tables, and their file names; no folder when they are not
// all in one.
std::string tableFolder(const MapPaths& map, std::vector<std::string>& names) {
    const std::size_t slash = map.link.rfind('/');
    if (slash == std::string::npos) return "";
    std::string folder = map.link.substr(0, slash);  // not const: returned by move
    for (const std::string* path : tablePaths(map)) {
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
    // Captures the member pointer and the flag by value, so the builder can be used after
    // boxIndexOver has returned. With closed set, the segment from the last point back to the
    // first counts too.
    return [points, closed](const std::vector<Record>& records) {
        return std::make_unique<const BoxIndex>(indexRecords(records, points, closed));
    };
}

auto signIndex() {
    return [](const std::vector<SignalInfo>& signs) { return std::make_unique<const SignIndex>(signs); };
}

}  // namespace

struct SharedMapTables::Slots : PerRunTable<SharedRunTable> {};

SharedMapTables::SharedMapTables() : slots_(std::make_unique<Slots>()) {}
// Defaulted here and not in the class, because unique_ptr needs the complete Slots type to delete
// it. The same holds for FastMapLookup and its State.
SharedMapTables::~SharedMapTables() = default;

namespace {

// Gives the address of one table's slot, or null when there are no shared tables. The pointer
// leads into the shared object and is valid only as long as that lives.
template <typename Member>
auto slotOf(SharedMapTables* shared, Member member) -> decltype(&(shared->slots().*member)) {
    return shared == nullptr ? nullptr : &(shared->slots().*member);
}

// What bringing the tables up to date did: how many were read, and whether any changed (read,
// or put in from the shared reads).
struct Refreshed {
    std::size_t reads = 0;
    bool changed = false;
    Refreshed& operator+=(TableRefresh table) {
        // A table put in from the shared reads counts as changed but not as read: two tables read,
        // one put in and four unchanged give reads 2 and changed true.
        reads += table == TableRefresh::read ? 1 : 0;
        changed = changed || table != TableRefresh::unchanged;
        return *this;
    }
};

// The reader of a table, its rows on up to `threads` threads.
template <class Record>
auto readerOf(unsigned threads) {
    return [threads](const std::string& path, MessageSink& sink) {
        return readTableOnThreads<Record>(path, sink, threads);
    };
}

// Brings every table of the map up to date, in query order; or, on more than one thread, all
// at once, each on a thread of its own (every file told to the watch first, in query order),
// the rows of a large one on up to `threads` threads.
// Polylines (links, lanes) have no closing segment; polygons (areas, stop lines, lights) do.
Refreshed refreshAll(LoadedMap& tables, const MapPaths& map, TableWatch* watch, bool changed,
                     SharedMapTables* shared = nullptr, unsigned threads = 1) {
    using Slots = SharedMapTables::Slots;
    // In a tuple rather than as std::function: the run brings the tables up to date at every ego
    // frame, which must not allocate.
    const auto refresh = std::make_tuple(
        [&](TableWatch* w) {
            return refreshTable(tables.links, map.link, readerOf<RoadInfo>(threads), kNoLinksRead,
                                boxIndexOver(&RoadInfo::link_coords, false), w, changed, slotOf(shared, &Slots::links));
        },
        [&](TableWatch* w) {
            return refreshTable(tables.lanes, map.lane, readerOf<LaneInfo>(threads), kNoLanesRead,
                                boxIndexOver(&LaneInfo::lane_coords, false), w, changed, slotOf(shared, &Slots::lanes));
        },
        [&](TableWatch* w) {
            return refreshTable(tables.inters, map.inters, readerOf<InterInfo>(threads), kNoIntersectionsRead,
                                boxIndexOver(&InterInfo::inter_coords, true), w, changed,
                                slotOf(shared, &Slots::inters));
        },
        [&](TableWatch* w) {
            return refreshTable(tables.crosswalks, map.crosswalks, readerOf<CrosswalkInfo>(threads), kNoCrosswalksRead,
                                boxIndexOver(&CrosswalkInfo::cross_coords, true), w, changed,
                                slotOf(shared, &Slots::crosswalks));
        },
        [&](TableWatch* w) {
            return refreshTable(tables.stoplines, map.stopline, readerOf<StoplineInfo>(threads), kNoStoplinesRead,
                                boxIndexOver(&StoplineInfo::stopline_coords, true), w, changed,
                                slotOf(shared, &Slots::stoplines));
        },
        [&](TableWatch* w) {
            return refreshTable(tables.trafficlights, map.trafficlight, readerOf<TrafficlightInfo>(threads),
                                kNoTrafficlightsRead, boxIndexOver(&TrafficlightInfo::trafficlight_coords, true), w,
                                changed, slotOf(shared, &Slots::trafficlights));
        },
        [&](TableWatch* w) {
            return refreshTable(tables.signs, map.sign, readerOf<SignalInfo>(threads), kNoSignsRead, signIndex(), w,
                                changed, slotOf(shared, &Slots::signs));
        });
    Refreshed refreshed;
    if (threads <= 1) {
        std::apply([&](const auto&... table) { ((refreshed += table(watch)), ...); }, refresh);
        return refreshed;
    }
    if (watch != nullptr) {
        for (const std::string* path : tablePaths(map)) watch->watchTable(*path);
    }
    std::vector<std::future<TableRefresh>> reads;
    auto start = [&reads](const auto& table) {
        try {
            reads.push_back(std::async(std::launch::async, table, nullptr));
        } catch (const std::system_error&) {
            reads.push_back(std::async(std::launch::deferred, table, nullptr));  // read by get() below
        }
    };
    std::apply([&](const auto&... table) { (start(table), ...); }, refresh);
    for (std::future<TableRefresh>& read : reads) refreshed += read.get();
    return refreshed;
}

// One query of the fast path: the rule on the candidates near the position (nothing for a
// table without records).
template <typename Record, typename Select>
std::vector<Record> lookUpIn(const KeptTable<Record, BoxIndex>& table, const Point& position, double reach,
                             LookupScratch& scratch, Select select) {
    // Returns before the index is dereferenced, so an empty table needs no usable index.
    if (table.records.empty()) return {};
    // The candidates point into table.records and are valid only during this call; the result
    // holds copies of the records.
    std::vector<const Record*> candidates;
    candidateRecords(*table.index, table.records, position, reach, scratch.indices, candidates);
    return select(candidates);
}

}  // namespace

std::shared_ptr<const LoadedMap> loadMap(const MapPaths& map) {
    auto tables = std::make_shared<LoadedMap>();
    // There is no watch to ask, so the tables are passed as changed, and no shared slots are used.
    refreshAll(*tables, map, nullptr, true);
    return tables;
}

LoadedTables loadedTables(const LoadedMap& map) {
    return {
        {map.links->records, map.links->messages},         {map.lanes->records, map.lanes->messages},
        {map.inters->records, map.inters->messages},       {map.crosswalks->records, map.crosswalks->messages},
        {map.stoplines->records, map.stoplines->messages}, {map.trafficlights->records, map.trafficlights->messages},
        {map.signs->records, map.signs->messages}};
}

void sendKeptMessages(const LoadedMap& map, MessageSink& sink) {
    map.forEach([&sink](const auto& table) { sink.writeAll(table->messages); });
}

bool hasKeptMessages(const LoadedMap& map) {
    bool any = false;
    map.forEach([&any](const auto& table) { any = any || !table->messages.empty(); });
    return any;
}

FrameLookups lookUpLoaded(const LoadedMap& map, const Point& ego, LookupScratch& scratch, MessageSink& sink) {
    // The rules write nothing: all of a frame's messages are the kept ones, in query order.
    sendKeptMessages(map, sink);
    FrameLookups found;
    // Links and lanes can match within the match distance; the others within their radius.
    found.links = lookUpIn(*map.links, ego, kMatchDistance, scratch, [&](const auto& c) { return selectLink(c, ego); });
    found.lanes = lookUpIn(*map.lanes, ego, kMatchDistance, scratch, [&](const auto& c) { return selectLane(c, ego); });
    // The radius is passed twice, as the reach of the candidate search and as the limit of the
    // rule. A reach below the limit would drop matches before the rule sees them, so the two must
    // change together.
    found.inters = lookUpIn(*map.inters, ego, kIntersectionRadius, scratch,
                            [&](const auto& c) { return selectIntersections(c, ego, kIntersectionRadius); });
    found.crosswalks = lookUpIn(*map.crosswalks, ego, kCrosswalkRadius, scratch,
                                [&](const auto& c) { return selectCrosswalks(c, ego, kCrosswalkRadius); });
    found.stoplines = lookUpIn(*map.stoplines, ego, kStoplineRadius, scratch,
                               [&](const auto& c) { return selectStoplines(c, ego, kStoplineRadius); });
    found.trafficlights = lookUpIn(*map.trafficlights, ego, kTrafficlightRadius, scratch,
                                   [&](const auto& c) { return selectTrafficlights(c, ego, kTrafficlightRadius); });
    // Signs: the KD tree of the sign query.
    if (!map.signs->records.empty()) found.signs = selectSigns(*map.signs->index, ego, kSignRadius);
    return found;
}

struct FastMapLookup::State {
    State(MapPaths paths, SharedMapTables* sharedTables)
        : map(std::move(paths)), watch(watchOf(map)), shared(sharedTables) {}
    // Must stay declared before watch: members are initialized in declaration order, and watchOf
    // reads map, not the moved-from paths.
    MapPaths map;
    TableWatch watch;
    // Not owned and may be null; when given, it must outlive this object, as every refresh takes
    // slots from it.
    SharedMapTables* shared;
    LoadedMap tables;
    std::shared_ptr<const LoadedMap> snapshot;  // of tables, made again when a table changed
    std::size_t tableReads = 0;
    LookupScratch scratch;

    // Returns whether a table changed.
    bool refresh(unsigned threads = 1) {
        const Refreshed refreshed = refreshAll(tables, map, &watch, watch.mayHaveChanged(), shared, threads);
        tableReads += refreshed.reads;
        return refreshed.changed;
    }
};

FastMapLookup::FastMapLookup(MapPaths map, SharedMapTables* shared)
    : state_(std::make_unique<State>(std::move(map), shared)) {}
FastMapLookup::~FastMapLookup() = default;

FrameLookups FastMapLookup::lookUp(const Point& ego, MessageSink& sink) {
    // The refresh comes before the lookup, so the frame is answered from tables just brought up to
    // date.
    state_->refresh();
    return lookUpLoaded(state_->tables, ego, state_->scratch, sink);
}

std::shared_ptr<const LoadedMap> FastMapLookup::current() {
    if (state_->refresh() || !state_->snapshot) state_->snapshot = std::make_shared<const LoadedMap>(state_->tables);
    return state_->snapshot;
}

std::shared_ptr<const LoadedMap> FastMapLookup::currentReadOnThreads(unsigned threads) {
    if (state_->snapshot) return current();
    state_->refresh(threads);
    state_->snapshot = std::make_shared<const LoadedMap>(state_->tables);
    return state_->snapshot;
}

// Adds up the reads of all refreshes, from lookUp and current alike; tables put in from the shared
// reads are not counted.
std::size_t FastMapLookup::tableReads() const { return state_->tableReads; }

}  // namespace egomap
