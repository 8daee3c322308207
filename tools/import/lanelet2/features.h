// The point and line features of a Lanelet2 map, before they get their egomap ids: stop
// lines, traffic lights and signs (from ways, nodes and regulatory elements), crosswalks and
// arrows. Lanes are named by their index in the LaneNetwork.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "import_report.h"
#include "lanelet2/lane_network.h"
#include "lanelet2/osm_model.h"
#include "lanelet2/way_lines.h"

namespace egomap::import::lanelet2 {

struct StopLineFeature {
    std::string source;  // "way/ID"
    std::vector<Vec2> line;
    std::vector<std::size_t> lanes;  // the lanes whose regulatory elements name it
};

struct LightFeature {
    std::string source;  // "way/ID" or "node/ID"
    Vec2 at;
    std::vector<std::size_t> lanes;
    int type = 1;  // 1 vehicle, 2 pedestrian, 3 bicycle
};

struct SignFeature {
    std::string source;
    Vec2 at;
    int type = 0;   // the first digits of the sign's subtype (de205: 205)
    int type1 = 0;  // the digits after them (de274_1: 1)
    std::vector<std::size_t> lanes;
};

struct CrosswalkFeature {
    std::string source;
    std::vector<Vec2> outline;
};

struct ArrowFeature {
    std::string source;
    std::vector<Vec2> outline;
    std::optional<std::size_t> lane;  // the lane it lies on
    std::vector<int> directions;      // straight 0, left 1, right 2, U-turn 3
};

struct MapFeatures {
    std::vector<StopLineFeature> stopLines;
    std::vector<LightFeature> lights;
    std::vector<SignFeature> signs;
    std::vector<CrosswalkFeature> crosswalks;
    std::vector<ArrowFeature> arrows;
};

// Stop lines, lights and signs. Regulatory elements that name missing or deleted members,
// themselves, or a cycle of regulatory elements are reported, and the members that cannot
// be used are left out.
void collectRegulatoryFeatures(const OsmData& data, const WayLines& ways, const std::vector<Lanelet>& lanelets,
                               const LaneNetwork& network, ImportReport& report, MapFeatures& features);

// Crosswalk lanelets and areas, and arrow markings.
void collectMarkings(const OsmData& data, const WayLines& ways, const std::vector<Lanelet>& lanelets,
                     const LaneNetwork& network, ImportReport& report, MapFeatures& features);

// The digit groups of a sign's subtype: "de274_1" gives 274 and 1, "stop_sign" 0 and 0.
std::pair<int, int> signTypeCodes(const std::string& subtype);

}  // namespace egomap::import::lanelet2
