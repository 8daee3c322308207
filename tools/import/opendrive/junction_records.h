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

// imported: the roads inside junctions, the connecting roads and the roads of boundaries;
// roads: their indices by OpenDRIVE id; links: the link ids of every imported road. Every point
// an outline is made of is drawn from vertices_left (the import's vertex budget): a junction
// that finds it spent is skipped.
void addJunctions(const std::vector<Junction>& junctions, const std::vector<ImportedRoad>& imported,
                  const std::unordered_map<std::string, std::size_t>& roads,
                  const std::unordered_map<std::string, std::vector<int>>& links, const SamplingLimits& limits,
                  std::size_t& vertices_left, FeatureIds& ids, ImportedMap& map, ImportReport& report);

}  // namespace egomap::import::odr
