// The HTML viewer of a run: one self-contained file (its script, style and data inside) that
// shows the map, the ego path and, frame by frame, the rows EgoMap.csv holds for the frame.
#pragma once

#include <ostream>
#include <string>

#include "map_tables.h"

namespace egomap {

// Writes the viewer of the run in dataDir (EgoMap.csv, LaneMap.csv) on the given map. An
// output that is missing or has unreadable rows is noted on standard error; the viewer shows
// what there is.
void writeHtmlViewer(std::ostream& out, const MapTables& map, const std::string& dataDir);

}  // namespace egomap
