// The map queries around a position. Each reads its table afresh through its reader,
// sends its reader's messages and its own line (when the table yields no records) to the sink, and returns
// copies of the selected records, or one placeholder record when none was selected.
#pragma once

#include <string>
#include <vector>

#include "egomap/map/message_sink.h"
#include "egomap/map/records.h"

namespace egomap {

std::vector<InterInfo> getInters(const std::string& path, const Point& position, double radius,
                                 MessageSink& sink = standardErrorSink());
std::vector<CrosswalkInfo> getCrosswalks(const std::string& path, const Point& position, double radius,
                                         MessageSink& sink = standardErrorSink());
std::vector<ArrowInfo> getArrow(const std::string& path, const Point& position, double radius,
                                MessageSink& sink = standardErrorSink());
std::vector<StoplineInfo> getStopline(const std::string& path, const Point& position, double radius,
                                      MessageSink& sink = standardErrorSink());
std::vector<TrafficlightInfo> getForwardTrafficlight(const std::string& path, const Point& position,
                                                     double radius, MessageSink& sink = standardErrorSink());
std::vector<RoadInfo> getLink(const std::string& path, const Point& position,
                              MessageSink& sink = standardErrorSink());
std::vector<LaneInfo> getLane(const std::string& path, const Point& position,
                              MessageSink& sink = standardErrorSink());
std::vector<SignalInfo> getSignals(const std::string& path, const Point& position, double radius,
                                   MessageSink& sink = standardErrorSink());

}  // namespace egomap
