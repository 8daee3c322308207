// egomap-import MAP_DIR_IN MAP_DIR_OUT: a folder of the eight map tables mended into one the
// run reads whole. Ids that do not fit in 32 bits are renumbered, with every reference to
// them; CR LF line ends and byte-order marks go; every other row is read by the run's own
// readers and written back as the writer writes an import (numbers that read to the same
// values, the required columns alone), with egomap_ids.csv from the new ids to the old.
#pragma once

#include <string>

#include "import_report.h"
#include "imported_map.h"

namespace egomap::import {

// Reads the tables of in_dir and hands their records to the sink, each with its old id as its
// source id. A table keeps its ids when they all fit in 32 bits, are positive and unique (a
// map whose ids fit comes out with the same records); otherwise each of its records gets a
// new id and each reference to it follows. Rows the readers reject for other reasons, and
// rows the writer cannot hold, are reported with file and line and left out.
void mendCsvMap(const std::string& in_dir, ImportReport& report, RecordSink& sink);

// Whether the folder holds at least one of the eight map tables.
bool holdsMapTables(const std::string& dir);

}  // namespace egomap::import
