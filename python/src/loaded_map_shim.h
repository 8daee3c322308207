// One map read once, looked up by many threads: the loaded map of the fast path under the
// names the core library gives it (LoadedMap, loadMap, lookUpLoaded, LookupScratch), until
// the core offers it itself. The tables are read with the fast path's own kept-table code.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "driver/ego_annotation.h"
#include "driver/fast_lookup.h"
#include "driver/frame.h"
#include "driver/kept_table.h"
#include "index/box_index.h"
#include "query/selections.h"

// One message as a reader or a query wrote it, without its final line end.
struct Message {
    std::string text;
};

template <typename Record, typename Index>
struct LoadedTable {
    std::vector<Record> records;
    std::unique_ptr<const Index> index;  // none for a table without records
    std::vector<Message> messages;
};

template <typename Record, typename Index>
using LoadedTablePtr = std::shared_ptr<const LoadedTable<Record, Index>>;

struct LoadedMap {
    LoadedTablePtr<RoadInfo, BoxIndex> links;
    LoadedTablePtr<LaneInfo, BoxIndex> lanes;
    LoadedTablePtr<InterInfo, BoxIndex> inters;
    LoadedTablePtr<CrosswalkInfo, BoxIndex> crosswalks;
    LoadedTablePtr<StoplineInfo, BoxIndex> stoplines;
    LoadedTablePtr<TrafficlightInfo, BoxIndex> trafficlights;
    LoadedTablePtr<SignalInfo, SignIndex> signs;
};

struct LookupScratch {
    std::vector<std::size_t> indices;
};

// Reads the seven tables once. Not thread-safe: the readers' lines are taken from std::cerr.
std::shared_ptr<const LoadedMap> loadMap(const MapPaths& map);

// What lookUpFrame(map, ego) returns for the tables as loaded, writing nothing.
FrameLookups lookUpLoaded(const LoadedMap& map, const Point& ego, LookupScratch& scratch);

// The arrow table, which no frame reads, with its reader's lines.
std::vector<ArrowInfo> readArrows(const std::string& path, std::vector<Message>& messages);
