// The fast path of the frame lookups: every table is read once and kept while its file
// stays the same, and each query's own rule runs on the candidates of a spatial index only.
// The results, and every byte written to standard error, equal those of lookUpFrame.
#pragma once

#include <cstddef>
#include <vector>

#include "driver/ego_annotation.h"
#include "driver/frame.h"
#include "driver/kept_table.h"
#include "driver/table_watch.h"
#include "index/box_index.h"
#include "query/selections.h"

class FastMapLookup {
public:
    explicit FastMapLookup(MapPaths map);

    // What lookUpFrame(map, ego) returns, writing what it writes to standard error (the
    // kept lines of each table, in query order); a table whose file changed, appeared or
    // vanished is read again first.
    FrameLookups lookUp(const Point& ego);

    // How many times a table was read so far.
    std::size_t tableReads() const { return tableReads_; }

private:
    MapPaths map_;
    TableWatch watch_;
    KeptTable<RoadInfo, BoxIndex> links_;
    KeptTable<LaneInfo, BoxIndex> lanes_;
    KeptTable<InterInfo, BoxIndex> inters_;
    KeptTable<CrosswalkInfo, BoxIndex> crosswalks_;
    KeptTable<StoplineInfo, BoxIndex> stoplines_;
    KeptTable<TrafficlightInfo, BoxIndex> trafficlights_;
    KeptTable<SignalInfo, SignIndex> signs_;
    std::size_t tableReads_ = 0;
    std::vector<std::size_t> scratch_;
};
