// What an importer hands to the writer: the eight tables as egomap records, each record with
// the id of the source element it was made from (written to egomap_ids.csv), in batches as
// it makes them, so a large map need not stand in memory whole.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "egomap/map/records.h"
#include "egomap/map/schema.h"
#include "lane_graph.h"
#include "table_layout.h"

namespace egomap::import {

template <class Record>
struct Sourced {
    Record record;
    std::string source_id;   // e.g. "12/0/-1" for an OpenDRIVE lane, an OSM id for a lanelet
    std::string group = {};  // records that act together (the lights of one controller), or empty
};

// One row of hd_lane_graph.csv: `other` continues `lane` (next), or lies beside it.
struct LaneRelation {
    int lane = 0;
    track::Relation relation = track::Relation::next;
    int other = 0;
};

template <class Record>
using SourcedRecords = std::vector<Sourced<Record>>;

struct ImportedMap : PerTable<SourcedRecords> {
    std::vector<LaneRelation> lane_graph;  // from the source's topology; not one of the eight tables
};

// Calls f(table, records) for each of the eight tables, in the order of allTables().
template <class Map, class F>
void forEachTable(Map& map, F&& f) {
    map.forEach([&f](auto& records) {
        using Record = decltype(records.front().record);
        f(tableOf<std::decay_t<Record>>(), records);
    });
}

// Where an importer puts its records: it may hand them over in several batches, each table's
// records in their final order across the batches.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    // Takes the batch's records and leaves it empty.
    virtual void take(ImportedMap& batch) = 0;
};

// Keeps every record handed over, for callers that want the whole map in memory.
class KeptRecords : public RecordSink {
public:
    ImportedMap map;
    void take(ImportedMap& batch) override;
};

}  // namespace egomap::import
