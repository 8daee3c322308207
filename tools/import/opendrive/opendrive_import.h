// The OpenDRIVE importer: an .xodr road network (OpenDRIVE 1.4 to 1.8, in the plane) to the
// eight map tables.
#pragma once

#include <string>

#include "import_options.h"
#include "import_report.h"
#include "imported_map.h"

namespace egomap::import {

// Hands the records to the sink as it makes them. Throws InputRefused before any.
void importOpenDrive(const std::string& path, const ImportOptions& options, ImportReport& report, RecordSink& sink);
// The whole map in memory.
ImportedMap importOpenDrive(const std::string& path, const ImportOptions& options, ImportReport& report);

}  // namespace egomap::import
