// The map queries around a position. Each reads its table afresh through its reader,
// writes its own line to standard error when the table yields no records, and returns
// copies of the selected records, or one placeholder record when none was selected.
#pragma once

#include <string>
#include <vector>

#include "map/records.h"

std::vector<InterInfo> getInters(const std::string& path, const Point& position, double radius);
std::vector<CrosswalkInfo> getCrosswalks(const std::string& path, const Point& position, double radius);
std::vector<ArrowInfo> getArrow(const std::string& path, const Point& position, double radius);
std::vector<StoplineInfo> getStopline(const std::string& path, const Point& position, double radius);
std::vector<TrafficlightInfo> getForwardTrafficlight(const std::string& path, const Point& position,
                                                     double radius);
std::vector<RoadInfo> getLink(const std::string& path, const Point& position);
std::vector<LaneInfo> getLane(const std::string& path, const Point& position);
std::vector<SignalInfo> getSignals(const std::string& path, const Point& position, double radius);
