// An OSM id as the file writes it. OSM ids are signed 64-bit numbers, but editors and
// converters also write ids up to 2^64 - 1; both are kept exactly, never truncated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace egomap::import::lanelet2 {

struct OsmId {
    std::uint64_t magnitude = 0;
    bool negative = false;  // never set for 0

    bool operator==(const OsmId& other) const { return magnitude == other.magnitude && negative == other.negative; }
    bool operator!=(const OsmId& other) const { return !(*this == other); }
};

// Reads an id: an optional minus sign and decimal digits, from -2^63 to 2^64 - 1, nothing else.
std::optional<OsmId> parseOsmId(std::string_view text);

// The id in plain decimal, as it reads back with parseOsmId.
std::string toString(const OsmId& id);

struct OsmIdHash {
    std::size_t operator()(const OsmId& id) const {
        return std::hash<std::uint64_t>()(id.magnitude) ^ (id.negative ? 0x9e3779b97f4a7c15ULL : 0);
    }
};

}  // namespace egomap::import::lanelet2
