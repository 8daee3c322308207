// What a query returns when it has nothing to return: the placeholder record that stands in
// for "no match" when the table had records, and the message the query sends when
// the table yielded none. The annotation tells placeholders apart by their ids
// (egomap/query/rules.h).
#pragma once

#include "egomap/map/records.h"
#include "egomap/query/no_records.h"

namespace egomap {

InterInfo intersectionPlaceholder();         // id 10000, point (1, 1)
CrosswalkInfo crosswalkPlaceholder();        // id 20000, point (2, 2)
TrafficlightInfo trafficlightPlaceholder();  // id 30000, point (3, 3)
RoadInfo linkPlaceholder();                  // id 40000, speeds 180 and 0, point (4, 4)
LaneInfo lanePlaceholder();                  // id 50000, speeds 180 and 0, point (5, 5)
SignalInfo signPlaceholder();                // id 60000, point (6, 6)
ArrowInfo arrowPlaceholder();                // id 70000, point (7, 7)
StoplineInfo stoplinePlaceholder();          // id 80000, point (8, 8)

}  // namespace egomap
