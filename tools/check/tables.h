// The eight map tables as the check knows them: file names, the run's readers, and the
// required columns of each in the order the reader looks them up and converts them.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "egomap/map/schema.h"

namespace check {

using TableId = egomap::MapTable;
inline constexpr std::size_t kTableCount = egomap::kMapTableCount;

// How the reader converts a cell of a required column.
using egomap::CellKind;

struct RequiredColumn {
    const char* name;
    CellKind kind;
};

struct TableDescription {
    TableId id;
    const char* fileName;  // "hd_lane.csv"
    const char* feature;   // "lane": how messages name one record
    std::vector<RequiredColumn> columns;
    bool readByRun;                // hd_arrow.csv is read only by the arrow query
    const char* noRecordsMessage;  // what the table's query prints on every frame when it yields no record
    const char* idMapName;         // how egomap_ids.csv (written by egomap-import) names the table
};

const std::array<TableDescription, kTableCount>& tableDescriptions();
const TableDescription& describeTable(TableId id);

}  // namespace check
