#include "tables.h"

#include <cstddef>

#include "egomap/map/table_names.h"

namespace check {

namespace {

// The run's required columns of a table, each with how its reader converts it.
template <typename Record>
std::vector<RequiredColumn> columns() {
    std::vector<RequiredColumn> out;
    egomap::forEachColumn<Record>([&](const auto& column) { out.push_back({column.name, column.kind}); });
    return out;
}

}  // namespace

const std::array<TableDescription, kTableCount>& tableDescriptions() {
    using namespace egomap;  // the run's table list
    static const std::array<TableDescription, kTableCount> tables = {{
        {TableId::link, kLinkTable, "link", columns<RoadInfo>(), true},
        {TableId::lane, kLaneTable, "lane", columns<LaneInfo>(), true},
        {TableId::intersection, kIntersectionTable, "intersection", columns<InterInfo>(), true},
        {TableId::crosswalk, kCrosswalkTable, "crosswalk", columns<CrosswalkInfo>(), true},
        {TableId::stopline, kStoplineTable, "stop line", columns<StoplineInfo>(), true},
        {TableId::trafficlight, kTrafficlightTable, "traffic light", columns<TrafficlightInfo>(), true},
        {TableId::sign, kSignTable, "sign", columns<SignalInfo>(), true},
        {TableId::arrow, kArrowTable, "arrow", columns<ArrowInfo>(), false},
    }};
    return tables;
}

const TableDescription& describeTable(TableId id) { return tableDescriptions()[static_cast<std::size_t>(id)]; }

}  // namespace check
