// The eight map tables as the writer walks them: each file's name and its required columns in
// the readers' order (from egomap/map/table_names.h, the readers' own list), and the word
// that names the table in egomap_ids.csv and the summary.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "egomap/map/schema.h"

namespace egomap::import {

struct TableLayout {
    const char* file;                  // e.g. "hd_link.csv"
    const char* table;                 // the word used in egomap_ids.csv and the summary, e.g. "link"
    std::vector<const char*> columns;  // the required columns, in the readers' order
};

using Table = MapTable;
inline constexpr std::size_t kTableCount = kMapTableCount;

const TableLayout& layoutOf(Table table);
const std::array<Table, kTableCount>& allTables();

// The id map written beside the tables: table,egomap_id,source_id.
inline constexpr const char* kIdMapFile = "egomap_ids.csv";

}  // namespace egomap::import
