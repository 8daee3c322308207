// The OSM elements of a Lanelet2 file as plain values: nodes, ways and relations with their
// tags, keyed by their ids. Ids are unique only within one element type, so each type has an
// index of its own. Elements marked deleted are not held; their ids are remembered, so that
// an element that needs one can say so.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "lanelet2/osm_id.h"

namespace egomap::import::lanelet2 {

// The texts of tag keys and values, each held once: a map's elements repeat a few of them
// ("type", "line_thin", ...) hundreds of thousands of times. The texts stay where they are
// for the life of the holder, which may be moved but not copied.
class TagTexts {
public:
    TagTexts() = default;
    TagTexts(TagTexts&&) = default;
    TagTexts& operator=(TagTexts&&) = default;
    TagTexts(const TagTexts&) = delete;
    TagTexts& operator=(const TagTexts&) = delete;
    const std::string* intern(const char* text) { return &*texts_.emplace(text).first; }

private:
    std::unordered_set<std::string> texts_;
};

struct OsmTags {
    std::vector<std::pair<const std::string*, const std::string*>> items;  // key, value, in OsmData::tagTexts

    // The value of a key, or nullptr when the element has no such tag.
    const std::string* find(const std::string& key) const;
    std::string value(const std::string& key) const;  // empty when absent
};

// A node's position: x and y in metres in the map frame (local_x/local_y); for a map in
// latitude and longitude, first the degrees (lat, lon) until the projection turns them into x, y.
struct OsmNode {
    OsmId id;
    double first = 0;   // local_x, or latitude
    double second = 0;  // local_y, or longitude
};

struct OsmWay {
    OsmId id;
    std::vector<OsmId> nodes;
    OsmTags tags;
};

enum class OsmType { node, way, relation };

struct OsmMember {
    OsmType type = OsmType::node;
    OsmId ref;
    std::string role;
};

struct OsmRelation {
    OsmId id;
    std::vector<OsmMember> members;
    OsmTags tags;
};

template <typename Element>
struct OsmElements {
    std::vector<Element> items;  // file order
    std::unordered_map<OsmId, std::size_t, OsmIdHash> index;
    std::unordered_set<OsmId, OsmIdHash> deleted;     // marked action="delete" or visible="false"
    std::unordered_set<OsmId, OsmIdHash> unreadable;  // present, but left out (already reported)

    const Element* find(const OsmId& id) const {
        auto it = index.find(id);
        return it == index.end() ? nullptr : &items[it->second];
    }
};

struct OsmData {
    OsmElements<OsmNode> nodes;
    OsmElements<OsmWay> ways;
    OsmElements<OsmRelation> relations;
    // true: node positions are local_x/local_y in metres; false: latitude and longitude.
    bool localCoordinates = false;
    // Nodes present in the file whose position could not be used (already reported).
    std::unordered_set<OsmId, OsmIdHash> unusableNodes;
    // The texts of the ways' and relations' tags.
    TagTexts tagTexts;
    // The type and subtype tags of the few nodes that have them (signs, lights).
    std::unordered_map<OsmId, std::pair<std::string, std::string>, OsmIdHash> nodeKinds;
};

const char* typeName(OsmType type);  // "node", "way", "relation"

}  // namespace egomap::import::lanelet2
