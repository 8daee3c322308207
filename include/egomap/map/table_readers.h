// Readers of the eight map tables. Each reads the whole file at the path and returns one
// record per accepted row, in file order. Problems are reported to the sink (one message each,
// naming the table and the row's line) and absorbed: a table that cannot be used yields an
// empty list.
#pragma once

#include <string>
#include <vector>

#include "egomap/map/message_sink.h"
#include "egomap/map/records.h"

namespace egomap {

std::vector<InterInfo> readIntersectionsFromCSV(const std::string& path,
                                                MessageSink& sink = standardErrorSink());
std::vector<CrosswalkInfo> readCrosswalksFromCSV(const std::string& path,
                                                 MessageSink& sink = standardErrorSink());
std::vector<TrafficlightInfo> readTrafficlightsFromCSV(const std::string& path,
                                                       MessageSink& sink = standardErrorSink());
std::vector<RoadInfo> readRoadsFromCSV(const std::string& path,
                                       MessageSink& sink = standardErrorSink());
std::vector<LaneInfo> readLanesFromCSV(const std::string& path,
                                       MessageSink& sink = standardErrorSink());
std::vector<SignalInfo> readSignalsFromCSV(const std::string& path,
                                           MessageSink& sink = standardErrorSink());
std::vector<StoplineInfo> readStopLinesFromCSV(const std::string& path,
                                               MessageSink& sink = standardErrorSink());
std::vector<ArrowInfo> readArrowsFromCSV(const std::string& path,
                                         MessageSink& sink = standardErrorSink());

}  // namespace egomap
