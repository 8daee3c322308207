// The records that stand on a road: stop lines, traffic lights and signs from its signals;
// crosswalks, stop lines and arrows from its objects.
#pragma once

#include "compact_ids.h"
#include "import_report.h"
#include "imported_map.h"
#include "opendrive/road_records.h"

namespace egomap::import::odr {

struct FeatureIds {
    CompactIds intersections, crosswalks, stoplines, trafficlights, signs, arrows;
};

void addSignals(const ImportedRoad& road, const LaneFilter& filter, FeatureIds& ids, ImportedMap& map,
                ImportReport& report);
void addObjects(const ImportedRoad& road, const LaneFilter& filter, FeatureIds& ids, ImportedMap& map,
                ImportReport& report);

}  // namespace egomap::import::odr
