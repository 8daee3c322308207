// Readers of the eight map tables. Each reads the whole file at the path and returns one
// record per accepted row, in file order. Problems are reported on standard error (one
// flushed line each) and absorbed: a table that cannot be used yields an empty list.
#pragma once

#include <string>
#include <vector>

#include "map/records.h"

std::vector<InterInfo> readIntersectionsFromCSV(const std::string& path);
std::vector<CrosswalkInfo> readCrosswalksFromCSV(const std::string& path);
std::vector<TrafficlightInfo> readTrafficlightsFromCSV(const std::string& path);
std::vector<RoadInfo> readRoadsFromCSV(const std::string& path);
std::vector<LaneInfo> readLanesFromCSV(const std::string& path);
std::vector<SignalInfo> readSignalsFromCSV(const std::string& path);
std::vector<StoplineInfo> readStopLinesFromCSV(const std::string& path);
std::vector<ArrowInfo> readArrowsFromCSV(const std::string& path);
