// The fast path of the frame lookups: every table is read once and kept while its file
// stays the same, and each query's own rule runs on the candidates of a spatial index only.
// The results, and every message, equal those of lookUpFrame.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "egomap/map/message_sink.h"
#include "egomap/map/records.h"
#include "egomap/map/schema.h"
#include "egomap/map/table_names.h"
#include "egomap/query/frame_lookup.h"

namespace egomap {

// The seven tables of one map as read, with their indexes and messages: immutable, so that
// any number of threads may look up one loaded map at once.
struct LoadedMap;

// One table of a loaded map: its records in file order and the messages reading it gave.
template <typename Record>
struct LoadedRecords {
    const std::vector<Record>& records;
    const std::vector<Message>& messages;
};

// The seven tables of a loaded map, as they were read.
using LoadedTables = PerRunTable<LoadedRecords>;

// What one lookup needs to work in; each thread has its own.
struct LookupScratch {
    std::vector<std::size_t> indices;
};

// Reads the seven tables of the map once.
std::shared_ptr<const LoadedMap> loadMap(const MapPaths& map);

// The tables of the loaded map; they live as long as the map.
LoadedTables loadedTables(const LoadedMap& map);

// Sends the kept messages of the seven tables to the sink, in query order: what a lookup in
// the loaded map sends.
void sendKeptMessages(const LoadedMap& map, MessageSink& sink);

// Whether sendKeptMessages sends anything for these tables.
bool hasKeptMessages(const LoadedMap& map);

// What lookUpFrame(map, ego, sink) returns for the tables as loaded, sending the kept
// messages of each table to the sink in query order.
FrameLookups lookUpLoaded(const LoadedMap& map, const Point& ego, LookupScratch& scratch,
                          MessageSink& sink = standardErrorSink());

// The tables of one map as the runs of a batch last read them, so that a table is read once
// for all the runs while its file stays the same. Each run still checks its tables for
// changes as a run of its own does, and reads a changed table again. Any number of runs on
// any threads may share one; memory: the latest read of each table, and the older reads only
// while a run still uses them.
class SharedMapTables {
public:
    SharedMapTables();
    ~SharedMapTables();
    SharedMapTables(const SharedMapTables&) = delete;
    SharedMapTables& operator=(const SharedMapTables&) = delete;
    struct Slots;
    Slots& slots() { return *slots_; }

private:
    std::unique_ptr<Slots> slots_;
};

// The fast path of one run: the loaded map kept up to date with the files, taking the reads
// of `shared`, when given, where their files are unchanged.
class FastMapLookup {
public:
    explicit FastMapLookup(MapPaths map, SharedMapTables* shared = nullptr);
    ~FastMapLookup();
    FastMapLookup(const FastMapLookup&) = delete;
    FastMapLookup& operator=(const FastMapLookup&) = delete;

    // What lookUpFrame(map, ego, sink) returns, sending what it sends to the sink (the kept
    // messages of each table, in query order); a table whose file changed, appeared or
    // vanished is read again first.
    FrameLookups lookUp(const Point& ego, MessageSink& sink = standardErrorSink());

    // The tables brought up to date as lookUp does, without a lookup or a message; the same
    // pointer as last time unless a table changed since.
    std::shared_ptr<const LoadedMap> current();
    // The same; the first time, with more than one thread, the tables are read at once, each
    // on a thread of its own, and the rows of a large one on up to `threads` threads.
    std::shared_ptr<const LoadedMap> currentReadOnThreads(unsigned threads);

    // How many times a table was read so far.
    std::size_t tableReads() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace egomap
