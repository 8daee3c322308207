// Intersection records: one per junction that is not a direct junction, its outline the
// junction's own boundary where the file gives one, else the convex hull of its connecting
// roads' lane borders.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "import_report.h"
#include "imported_map.h"
#include "opendrive/feature_records.h"
#include "opendrive/odr_model.h"
#include "opendrive/road_records.h"

namespace egomap::import::odr {

// A road's links and the junctions at its ends, for the junctions it leads into.
struct RoadLinks {
    int along = 0, against = 0;                // the links of its lanes along s and against s
    std::string junction_start, junction_end;  // the junction its predecessor or successor is

    explicit RoadLinks(const ImportedRoad& road);
    // The links of the lanes driven into the junction: along s at its end, against s at its
    // start; both where its ends do not say.
    std::vector<int> into(const std::string& junction) const;
};

// imported: the roads inside junctions, the connecting roads and the roads of boundaries;
// roads: their indices by OpenDRIVE id; links: those of every imported road. Every point
// an outline is made of is drawn from vertices_left (the import's vertex budget): a junction
// that finds it spent is skipped.
void addJunctions(const std::vector<Junction>& junctions, const std::vector<ImportedRoad>& imported,
                  const std::unordered_map<std::string, std::size_t>& roads,
                  const std::unordered_map<std::string, RoadLinks>& links, const SamplingLimits& limits,
                  std::size_t& vertices_left, FeatureIds& ids, ImportedMap& map, ImportReport& report);

}  // namespace egomap::import::odr
