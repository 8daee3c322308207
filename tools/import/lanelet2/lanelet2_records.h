// The egomap records of a Lanelet2 map: each lane, link, intersection and feature with its
// compact id and the OSM element it comes from ("relation/ID", "way/ID", "node/ID"; a lane
// driven against its lanelet, for lanelets with one_way=no, is "relation/ID/reversed").
#pragma once

#include <vector>

#include "import_report.h"
#include "imported_map.h"
#include "lanelet2/features.h"
#include "lanelet2/intersections.h"
#include "lanelet2/lane_network.h"

namespace egomap::import::lanelet2 {

ImportedMap makeRecords(const LaneNetwork& network, const std::vector<Intersection>& intersections,
                        const MapFeatures& features, ImportReport& report);

}  // namespace egomap::import::lanelet2
