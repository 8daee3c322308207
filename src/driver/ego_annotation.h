// The annotation of one ego frame: the seven map queries, then the rows of both outputs.
#pragma once

#include <vector>

#include "driver/frame.h"
#include "driver/lane_export.h"
#include "map/records.h"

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

// The seven queries in order (getLink, getLane, getInters 1.0, getCrosswalks 1.0,
// getStopline 5.0, getForwardTrafficlight 90.0, getSignals 5.0), each reading its table.
FrameLookups lookUpFrame(const MapPaths& map, const Point& ego);

// Writes the frame: nothing when links or lanes is empty; otherwise the lane export first,
// then one EgoMap row per traffic light (one row when there is none).
void writeEgoFrame(const ObjStateRow& row, const FrameLookups& found, EgoMapWriter& egoMap,
                   LaneMapWriter& laneMap, LaneExportState& laneExport);
