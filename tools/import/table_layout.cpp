/*
 * Holds one fixed description per map table, which layoutOf looks up by the enumerator's value,
 * while allTables gives the order for a walk over the tables.
 */
#include "table_layout.h"

#include <array>

#include "egomap/map/table_names.h"

namespace egomap::import {

namespace {

// N is deduced, so column lists of different lengths fit the same vector type; only the pointers
// are copied, not the text.
template <std::size_t N>
std::vector<const char*> columnsOf(const std::array<const char*, N>& columns) {
    return {columns.begin(), columns.end()};
}

// A row's position must equal its Table enumerator's value, as layoutOf indexes by it; a row left
// out still compiles and leaves null names at the end.
const std::array<TableLayout, kTableCount>& layouts() {
    // File names and columns come from the readers' own list.
    static const std::array<TableLayout, kTableCount> all = {{
        {kLinkTable, "link", columnsOf(kLinkColumns)},
        {kLaneTable, "lane", columnsOf(kLaneColumns)},
        {kIntersectionTable, "intersection", columnsOf(kIntersectionColumns)},
        {kCrosswalkTable, "crosswalk", columnsOf(kCrosswalkColumns)},
        {kStoplineTable, "stopline", columnsOf(kStoplineColumns)},
        {kTrafficlightTable, "trafficlight", columnsOf(kTrafficlightColumns)},
        {kSignTable, "sign", columnsOf(kSignColumns)},
        {kArrowTable, "arrow", columnsOf(kArrowColumns)},
    }};
    return all;
}

}  // namespace

const TableLayout& layoutOf(Table table) { return layouts()[static_cast<std::size_t>(table)]; }

const std::array<Table, kTableCount>& allTables() {
    static const std::array<Table, kTableCount> all = {Table::link,      Table::lane,     Table::intersection,
                                                       Table::crosswalk, Table::stopline, Table::trafficlight,
                                                       Table::sign,      Table::arrow};
    return all;
}

}  // namespace egomap::import
