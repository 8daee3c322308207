// Writes an imported map into a map folder: the eight tables in the readers' layout and
// egomap_ids.csv, each first to a temporary file beside its final name and renamed into
// place at the end, so a failed or interrupted import never leaves half a table.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "imported_map.h"
#include "table_layout.h"

namespace egomap::import {

struct WriteFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The first thing in the map no table may hold (a number that is not finite, an id that is
// not positive or not unique in its table, a line of fewer than two points, an area or
// point without any), or empty when there is none.
std::string findInvalidRecord(const ImportedMap& map);

// The files of an import (the eight tables and the id map) that already exist in the folder.
std::vector<std::string> existingMapFiles(const std::string& map_dir);

// Creates the folder if missing and writes every file, replacing existing ones. The map must
// have passed findInvalidRecord. Throws WriteFailure, leaving the folder's files as they were
// (unless the failure strikes between two renames at the very end).
void writeMap(const ImportedMap& map, const std::string& map_dir);

}  // namespace egomap::import
