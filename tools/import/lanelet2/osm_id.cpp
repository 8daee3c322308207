/*
 * Converts OSM ids between text and a sign with a 64-bit magnitude, refusing whatever does not
 * fit.
 */
#include "lanelet2/osm_id.h"

namespace egomap::import::lanelet2 {

std::optional<OsmId> parseOsmId(std::string_view text) {
    OsmId id;
    if (!text.empty() && text.front() == '-') {
        id.negative = true;
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 20) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, so the magnitude cannot wrap: after 1844674407370955161 a
        // digit 5 still fits, a 6 does not.
        if (id.magnitude > (UINT64_MAX - digit) / 10) return std::nullopt;
        id.magnitude = id.magnitude * 10 + digit;
    }
    if (id.negative && id.magnitude > (1ULL << 63)) return std::nullopt;
    // "-0" becomes plain 0, so that both spellings compare equal.
    if (id.magnitude == 0) id.negative = false;
    return id;
}

std::string toString(const OsmId& id) { return (id.negative ? "-" : "") + std::to_string(id.magnitude); }

}  // namespace egomap::import::lanelet2
