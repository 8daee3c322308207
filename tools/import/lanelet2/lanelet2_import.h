// The Lanelet2 importer: a Lanelet2 map in OSM XML (.osm) to the eight map tables.
#pragma once

#include <string>

#include "import_options.h"
#include "import_report.h"
#include "imported_map.h"

namespace egomap::import {

// Hands the records to the sink as it makes them. Throws InputRefused before any.
void importLanelet2(const std::string& path, const ImportOptions& options, ImportReport& report, RecordSink& sink);
// The whole map in memory.
ImportedMap importLanelet2(const std::string& path, const ImportOptions& options, ImportReport& report);

}  // namespace egomap::import
