// Placeholder records: the id is the feature's placeholder id (k × 10000 for its digit k),
// further numbers count up from it in field order (speed limits aside), and the one point is
// (k, k).
#include "query/placeholders.h"

#include <string_view>
#include <type_traits>
#include <vector>

#include "egomap/map/schema.h"
#include "egomap/query/rules.h"

namespace egomap {

namespace {

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The placeholder of the table whose placeholder id is id, its fields set in the order of the
// record's members (egomap/map/schema.h).
template <typename Record>
Record placeholderOf(int id) {
    Record r;
    const int digit = id / 10000;  // ids are whole multiples of 10000
    const auto k = static_cast<double>(digit);
    int next = id;
    forEachColumnInMemberOrder<Record>([&](const auto& column) {
        auto& value = r.*column.member;
        using Value = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<Value, int>) {
            if (endsWith(column.name, "_speed_max")) {
                value = 180;
            } else if (endsWith(column.name, "_speed_min")) {
                value = 0;
            } else {
                value = next++;
            }
        } else if constexpr (std::is_same_v<Value, double>) {
            value = static_cast<double>(next++);
        } else if constexpr (std::is_same_v<Value, std::vector<int>>) {
            value = {next++};
        } else {
            value = {Point(k, k, 0.0)};
        }
    });
    return r;
}

// Made once; each query hands out a copy.
template <typename Record>
const Record& kept(int id) {
    static const Record placeholder = placeholderOf<Record>(id);
    return placeholder;
}

}  // namespace

InterInfo intersectionPlaceholder() { return kept<InterInfo>(kIntersectionPlaceholderId); }
CrosswalkInfo crosswalkPlaceholder() { return kept<CrosswalkInfo>(kCrosswalkPlaceholderId); }
TrafficlightInfo trafficlightPlaceholder() { return kept<TrafficlightInfo>(kTrafficlightPlaceholderId); }
RoadInfo linkPlaceholder() { return kept<RoadInfo>(kLinkPlaceholderId); }
LaneInfo lanePlaceholder() { return kept<LaneInfo>(kLanePlaceholderId); }
SignalInfo signPlaceholder() { return kept<SignalInfo>(kSignPlaceholderId); }
ArrowInfo arrowPlaceholder() { return kept<ArrowInfo>(kArrowPlaceholderId); }
StoplineInfo stoplinePlaceholder() { return kept<StoplineInfo>(kStoplinePlaceholderId); }

}  // namespace egomap
