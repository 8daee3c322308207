// The numbers of the query rules, in one place: how far each query reaches around the ego,
// the weights of the link and lane match, and the ids of the placeholder records that stand
// for "nothing found".
#pragma once

namespace egomap {

// Radii of the touch test the annotation passes to the area, stop line, light and sign queries.
inline constexpr double kIntersectionRadius = 1.0;
inline constexpr double kCrosswalkRadius = 1.0;
inline constexpr double kStoplineRadius = 5.0;
inline constexpr double kTrafficlightRadius = 90.0;
inline constexpr double kSignRadius = 5.0;

// Links and lanes match within this distance of their polyline, at least cost
// headingWeight × |heading mismatch| + kDistanceWeight × distance.
inline constexpr double kMatchDistance = 10.0;
inline constexpr double kDistanceWeight = 1.0;
inline constexpr double kLinkHeadingWeight = 100.0;
inline constexpr double kLaneHeadingWeight = 10.0;

// Ids of the placeholder records: k × 10000 for the feature's digit k.
inline constexpr int kIntersectionPlaceholderId = 10000;
inline constexpr int kCrosswalkPlaceholderId = 20000;
inline constexpr int kTrafficlightPlaceholderId = 30000;
inline constexpr int kLinkPlaceholderId = 40000;
inline constexpr int kLanePlaceholderId = 50000;
inline constexpr int kSignPlaceholderId = 60000;
inline constexpr int kArrowPlaceholderId = 70000;
inline constexpr int kStoplinePlaceholderId = 80000;

inline constexpr bool isIntersectionPlaceholder(int id) { return id == kIntersectionPlaceholderId; }
inline constexpr bool isCrosswalkPlaceholder(int id) { return id == kCrosswalkPlaceholderId; }
inline constexpr bool isTrafficlightPlaceholder(int id) { return id == kTrafficlightPlaceholderId; }
inline constexpr bool isLinkPlaceholder(int id) { return id == kLinkPlaceholderId; }
inline constexpr bool isLanePlaceholder(int id) { return id == kLanePlaceholderId; }
inline constexpr bool isSignPlaceholder(int id) { return id == kSignPlaceholderId; }
inline constexpr bool isArrowPlaceholder(int id) { return id == kArrowPlaceholderId; }
inline constexpr bool isStoplinePlaceholder(int id) { return id == kStoplinePlaceholderId; }

// The not-found values of the EgoMap.csv columns.
inline constexpr int kMissingInt = -1;
inline constexpr double kMissingDouble = -1.0;

}  // namespace egomap
