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
    int type = 0;   // what the sign says (signStop ...)
    int type1 = 0;  // its number: a speed limit's value, else the catalogue number (de205: 205)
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

// Sign codes (sign_type): what the sign says.
constexpr int signUnknown = 0;     // "unknown", or a subtype not recognised
constexpr int signStop = 1;        // stop_sign, stop, de206
constexpr int signYield = 2;       // yield, give_way, de205
constexpr int signSpeedLimit = 3;  // speed_limit..., de274 (and de278, its end)
constexpr int signOther = 4;       // any other country-coded sign (de301, ...)

// The sign_type and sign_type1 of a sign's subtype (and its tags, for a speed limit's value):
// sign_type1 is the number the sign shows: a speed limit's value in km/h (a sign_value, value,
// speed_limit or maxspeed tag, or the number after "de274-"; 30 for the zone sign de274_1),
// else its catalogue number (de205: 205), else 0.
std::pair<int, int> signTypeCodes(const std::string& subtype, const OsmTags* tags);

}  // namespace egomap::import::lanelet2
