#include "tables.h"

#include <cstddef>

#include "egomap/map/table_names.h"
#include "query/placeholders.h"

namespace check {

namespace {

constexpr CellKind kInt = CellKind::integer;
constexpr CellKind kDec = CellKind::decimal;
constexpr CellKind kTrunc = CellKind::truncatedDecimal;
constexpr CellKind kRefs = CellKind::referenceList;
constexpr CellKind kPoints = CellKind::coordinateList;

// The run's required columns of a table, each with how its reader converts it.
template <std::size_t N>
std::vector<RequiredColumn> columns(const char* const (&names)[N], const CellKind (&kinds)[N]) {
    std::vector<RequiredColumn> out;
    for (std::size_t i = 0; i < N; ++i) out.push_back({names[i], kinds[i]});
    return out;
}

constexpr CellKind kLinkKinds[] = {kInt, kInt, kInt, kTrunc, kTrunc, kInt, kInt, kPoints};
constexpr CellKind kLaneKinds[] = {kInt, kDec, kInt, kDec, kInt, kInt, kInt, kInt, kPoints};
constexpr CellKind kIntersectionKinds[] = {kInt, kInt, kInt, kRefs, kPoints};
constexpr CellKind kCrosswalkKinds[] = {kInt, kPoints};
constexpr CellKind kStoplineKinds[] = {kInt, kInt, kRefs, kInt, kInt, kPoints};
constexpr CellKind kTrafficlightKinds[] = {kInt, kInt, kRefs, kInt, kRefs, kPoints};
constexpr CellKind kSignKinds[] = {kInt, kInt, kInt, kInt, kPoints};
constexpr CellKind kArrowKinds[] = {kInt, kInt, kRefs, kPoints};

}  // namespace

const std::array<TableDescription, kTableCount>& tableDescriptions() {
    using namespace egomap;  // the run's table list
    static const std::array<TableDescription, kTableCount> tables = {{
        {TableId::link, kLinkTable, "link", columns(kLinkColumns, kLinkKinds), true, kNoLinksRead, "link"},
        {TableId::lane, kLaneTable, "lane", columns(kLaneColumns, kLaneKinds), true, kNoLanesRead, "lane"},
        {TableId::inters, kIntersectionTable, "intersection", columns(kIntersectionColumns, kIntersectionKinds), true,
         kNoIntersectionsRead, "intersection"},
        {TableId::crosswalks, kCrosswalkTable, "crosswalk", columns(kCrosswalkColumns, kCrosswalkKinds), true,
         kNoCrosswalksRead, "crosswalk"},
        {TableId::stopline, kStoplineTable, "stop line", columns(kStoplineColumns, kStoplineKinds), true,
         kNoStoplinesRead, "stopline"},
        {TableId::trafficlight, kTrafficlightTable, "traffic light", columns(kTrafficlightColumns, kTrafficlightKinds),
         true, kNoTrafficlightsRead, "trafficlight"},
        {TableId::sign, kSignTable, "sign", columns(kSignColumns, kSignKinds), true, kNoSignsRead, "sign"},
        {TableId::arrow, kArrowTable, "arrow", columns(kArrowColumns, kArrowKinds), false, kNoArrowsRead, "arrow"},
    }};
    return tables;
}

const TableDescription& describeTable(TableId id) { return tableDescriptions()[static_cast<std::size_t>(id)]; }

}  // namespace check
