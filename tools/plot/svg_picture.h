// The quick-look SVG picture of a run: the map around the ego path, the path coloured by the
// lane it was matched to, the lanes exported to LaneMap.csv, a legend and a scale bar.
#pragma once

#include <ostream>
#include <vector>

#include "map_tables.h"
#include "run_outputs.h"

namespace egomap {

void writeSvgPicture(std::ostream& file, const MapTables& map, const EgoPath& path,
                     const std::vector<LaneExport>& exports);

}  // namespace egomap
