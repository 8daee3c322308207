/*
 * Builds, once on first use, the list of what the check expects of each map table, and hands it
 * out by reference. The required columns come from the column descriptions of the run's own record
 * types, so a change there reaches the check without an edit here.
 */
#include "tables.h"

#include <cstddef>

#include "egomap/map/table_names.h"
#include "egomap/query/no_records.h"

namespace check {

namespace {

// The run's required columns of a table, each with how its reader converts it.
template <typename Record>
std::vector<RequiredColumn> columns() {
    std::vector<RequiredColumn> out;
    // Only the name's pointer is stored, so the name must outlive the static list below.
    egomap::forEachColumn<Record>([&](const auto& column) { out.push_back({column.name, column.kind}); });
    return out;
}

}  // namespace

const std::array<TableDescription, kTableCount>& tableDescriptions() {
    using namespace egomap;  // the run's table list
    // Entries must stand in the order of TableId's values, because describeTable uses the id as
    // the index. An entry left out still compiles and leaves an empty one with null names at the
    // end.
    static const std::array<TableDescription, kTableCount> tables = {{
        {TableId::link, kLinkTable, "link", columns<RoadInfo>(), true, kNoLinksRead, "link"},
        {TableId::lane, kLaneTable, "lane", columns<LaneInfo>(), true, kNoLanesRead, "lane"},
        {TableId::intersection, kIntersectionTable, "intersection", columns<InterInfo>(), true, kNoIntersectionsRead,
         "intersection"},
        {TableId::crosswalk, kCrosswalkTable, "crosswalk", columns<CrosswalkInfo>(), true, kNoCrosswalksRead,
         "crosswalk"},
        {TableId::stopline, kStoplineTable, "stop line", columns<StoplineInfo>(), true, kNoStoplinesRead, "stopline"},
        {TableId::trafficlight, kTrafficlightTable, "traffic light", columns<TrafficlightInfo>(), true,
         kNoTrafficlightsRead, "trafficlight"},
        {TableId::sign, kSignTable, "sign", columns<SignalInfo>(), true, kNoSignsRead, "sign"},
        {TableId::arrow, kArrowTable, "arrow", columns<ArrowInfo>(), false, kNoArrowsRead, "arrow"},
    }};
    return tables;
}

const TableDescription& describeTable(TableId id) { return tableDescriptions()[static_cast<std::size_t>(id)]; }

}  // namespace check
