// The tables of a map folder: their file names, the columns each reader requires (in the
// order the reader looks them up and converts them), and the paths a run reads.
#pragma once

#include <string>

#include "egomap/map/schema.h"

namespace egomap {

inline constexpr char kLinkTable[] = "hd_link.csv";
inline constexpr char kLaneTable[] = "hd_lane.csv";
inline constexpr char kIntersectionTable[] = "hd_intersections.csv";
inline constexpr char kCrosswalkTable[] = "hd_crosswalks.csv";
inline constexpr char kStoplineTable[] = "hd_stopline.csv";
inline constexpr char kTrafficlightTable[] = "hd_trafficlight.csv";
inline constexpr char kSignTable[] = "hd_sign.csv";
inline constexpr char kArrowTable[] = "hd_arrow.csv";

// The seven tables a run reads, in the order of the queries of a frame; the eighth, the
// arrow table, is read by no run.
inline constexpr const char* kRunTables[] = {kLinkTable,     kLaneTable,         kIntersectionTable, kCrosswalkTable,
                                             kStoplineTable, kTrafficlightTable, kSignTable};

// The required columns of each table, as its schema lists them (egomap/map/schema.h).
inline constexpr auto kLinkColumns = columnNamesOf<RoadInfo>();
inline constexpr auto kLaneColumns = columnNamesOf<LaneInfo>();
inline constexpr auto kIntersectionColumns = columnNamesOf<InterInfo>();
inline constexpr auto kCrosswalkColumns = columnNamesOf<CrosswalkInfo>();
inline constexpr auto kStoplineColumns = columnNamesOf<StoplineInfo>();
inline constexpr auto kTrafficlightColumns = columnNamesOf<TrafficlightInfo>();
inline constexpr auto kSignColumns = columnNamesOf<SignalInfo>();
inline constexpr auto kArrowColumns = columnNamesOf<ArrowInfo>();

// The map tables a run reads, each the map directory joined with "/<file name>".
struct MapPaths {
    std::string link;
    std::string lane;
    std::string inters;
    std::string crosswalks;
    std::string stopline;
    std::string trafficlight;
    std::string sign;
};

MapPaths mapPathsIn(const std::string& dir);

}  // namespace egomap
