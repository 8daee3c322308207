/*
 * Looks up tags by a linear scan in file order, so the first of two equal keys wins, and names the
 * element types.
 */
#include "lanelet2/osm_model.h"

namespace egomap::import::lanelet2 {

const std::string* OsmTags::find(const std::string& key) const {
    for (const auto& [k, v] : items)
        if (*k == key) return v;
    return nullptr;
}

// Returns a copy; an absent tag and an empty value look the same here, unlike with find.
std::string OsmTags::value(const std::string& key) const {
    const std::string* found = find(key);
    return found ? *found : std::string();
}

const char* typeName(OsmType type) {
    switch (type) {
        case OsmType::node:
            return "node";
        case OsmType::way:
            return "way";
        case OsmType::relation:
            return "relation";
    }
    return "node";
}

}  // namespace egomap::import::lanelet2
