// The lookups of one ego frame: the seven map queries in the order the annotation calls them.
#pragma once

#include <vector>

#include "egomap/map/message_sink.h"
#include "egomap/map/records.h"
#include "egomap/map/table_names.h"

namespace egomap {

// What the seven queries returned for one ego position, in the order they are called.
struct FrameLookups {
    std::vector<RoadInfo> links;
    std::vector<LaneInfo> lanes;
    std::vector<InterInfo> inters;
    std::vector<CrosswalkInfo> crosswalks;
    std::vector<StoplineInfo> stoplines;
    std::vector<TrafficlightInfo> trafficlights;
    std::vector<SignalInfo> signs;
};

// The reference path: the seven queries in order (getLink, getLane, getInters,
// getCrosswalks, getStopline, getForwardTrafficlight, getSignals, with the radii of
// egomap/query/rules.h), each reading its table.
FrameLookups lookUpFrame(const MapPaths& map, const Point& ego, MessageSink& sink = standardErrorSink());

}  // namespace egomap
