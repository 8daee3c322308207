// The selection rule of every query, apart from reading its table. Each takes candidate
// records in file order: all records of a table, or only those a spatial index says may be
// near, as long as every record the rule could take is among them. Either way the result is
// the same: copies of the selected records, or the one placeholder when none is selected.
#pragma once

#include <vector>

#include "egomap/map/records.h"

namespace egomap {

// Every record of a list, in its order: the candidates of a whole table.
template <typename Record>
std::vector<const Record*> allRecords(const std::vector<Record>& records) {
    std::vector<const Record*> out;
    out.reserve(records.size());
    for (const Record& r : records) out.push_back(&r);
    return out;
}

// The touched records (touchesPolygon on their coordinate list), in candidate order.
std::vector<InterInfo> selectIntersections(const std::vector<const InterInfo*>& candidatesInFileOrder,
                                           const Point& position, double radius);
std::vector<CrosswalkInfo> selectCrosswalks(const std::vector<const CrosswalkInfo*>& candidatesInFileOrder,
                                            const Point& position, double radius);
std::vector<ArrowInfo> selectArrows(const std::vector<const ArrowInfo*>& candidatesInFileOrder, const Point& position,
                                    double radius);
std::vector<StoplineInfo> selectStoplines(const std::vector<const StoplineInfo*>& candidatesInFileOrder,
                                          const Point& position, double radius);

// The touched lights, then std::sort (not stable) by getTrafficlightDistance, nearest first.
// The same touched lights in the same order always come out in the same order.
std::vector<TrafficlightInfo> selectTrafficlights(const std::vector<const TrafficlightInfo*>& candidatesInFileOrder,
                                                  const Point& position, double radius);

// The one polyline within kMatchDistance of least cost weight × |heading mismatch| + distance
// (kLinkHeadingWeight for links, kLaneHeadingWeight for lanes); the first of equal costs.
std::vector<RoadInfo> selectLink(const std::vector<const RoadInfo*>& candidatesInFileOrder, const Point& position);
std::vector<LaneInfo> selectLane(const std::vector<const LaneInfo*>& candidatesInFileOrder, const Point& position);

}  // namespace egomap
