/*
 * Turns a lanelet's subtype and tags into the lane choice, codes and speeds the records carry. The
 * network builder asks isLaneSubtype which lanelets to keep; the record maker calls the rest for
 * each kept lane or link. The functions share no changing state, so their order of calls is free.
 * A tag value without a code gives 0; parseSpeed alone can answer that it has no result.
 */
#include "lanelet2/lane_codes.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "lanelet2/number_text.h"

namespace egomap::import::lanelet2 {

const std::vector<std::string>& defaultLaneSubtypes() {
    static const std::vector<std::string> subtypes = {"road",     "highway",        "play_street",
                                                      "bus_lane", "emergency_lane", "road_shoulder"};
    return subtypes;
}

namespace {

bool sameWord(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

bool isLaneSubtype(const std::string& subtype, const ImportOptions& options) {
    // Refused before the options are read, so naming crosswalk in lane_types has no effect.
    if (subtype == "crosswalk") return false;
    if (options.all_lane_types) return subtype != "walkway";
    const std::vector<std::string>& chosen = options.lane_types.empty() ? defaultLaneSubtypes() : options.lane_types;
    return std::any_of(chosen.begin(), chosen.end(), [&](const std::string& c) { return sameWord(c, subtype); });
}

int laneTypeCode(const std::string& subtype) {
    if (subtype == "road" || subtype == "highway") return 1;
    if (subtype == "bicycle_lane") return 6;
    if (subtype == "bus_lane") return 8;
    return 0;
}

int laneTurnCode(const OsmTags& tags) {
    const std::string turn = tags.value("turn_direction");
    if (turn == "left") return 1;
    if (turn == "right") return 2;
    return 0;
}

std::optional<int> parseSpeed(const std::string& text) {
    // The number ends at the first character that is neither digit nor point: "30 mph" splits into
    // 30 and " mph", and 30 * 1.609344 = 48.28 gives 48.
    std::size_t end = 0;
    while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.')) ++end;
    const std::optional<double> value = parseDecimal(std::string_view(text).substr(0, end));
    if (!value) return std::nullopt;
    std::string unit = text.substr(end);
    unit.erase(std::remove(unit.begin(), unit.end(), ' '), unit.end());
    double kmh = *value;
    if (unit == "mph")
        kmh = *value * 1.609344;
    else if (unit == "m/s" || unit == "mps")
        kmh = *value * 3.6;
    else if (!unit.empty() && unit != "km/h" && unit != "kmh" && unit != "kph")
        return std::nullopt;
    // Tested before rounding, which also keeps the result within int.
    if (kmh > 1000) return std::nullopt;
    return static_cast<int>(std::lround(kmh));
}

int roadClassCode(const std::string& subtype, const OsmTags& tags) {
    // The subtype wins over the location: a highway tagged urban gives 1, not 3.
    if (subtype == "highway") return 1;
    if (subtype == "play_street") return 4;
    const std::string location = tags.value("location");
    if (location == "nonurban") return 2;
    if (location == "urban") return 3;
    return 0;
}

}  // namespace egomap::import::lanelet2
