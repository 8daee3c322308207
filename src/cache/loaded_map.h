// The kept tables of one map, as the fast path looks them up.
#pragma once

#include "cache/kept_table.h"
#include "egomap/cache/fast_lookup.h"
#include "egomap/index/box_index.h"
#include "egomap/map/records.h"
#include "index/sign_index.h"

namespace egomap {

struct LoadedMap {
    KeptTablePtr<RoadInfo, BoxIndex> links;
    KeptTablePtr<LaneInfo, BoxIndex> lanes;
    KeptTablePtr<InterInfo, BoxIndex> inters;
    KeptTablePtr<CrosswalkInfo, BoxIndex> crosswalks;
    KeptTablePtr<StoplineInfo, BoxIndex> stoplines;
    KeptTablePtr<TrafficlightInfo, BoxIndex> trafficlights;
    KeptTablePtr<SignalInfo, SignIndex> signs;
};

}  // namespace egomap
