#include "lanelet2/osm_reader.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "lanelet2/number_text.h"

namespace egomap::import::lanelet2 {

namespace {

// Local coordinates beyond this many metres are not a map's.
constexpr double largestLocalCoordinate = 1e8;

bool isDeleted(const pugi::xml_node& element) {
    return std::strcmp(element.attribute("action").value(), "delete") == 0 ||
           std::strcmp(element.attribute("visible").value(), "false") == 0;
}

OsmTags readTags(const pugi::xml_node& element) {
    OsmTags tags;
    for (const pugi::xml_node& tag : element.children("tag"))
        tags.items.emplace_back(tag.attribute("k").value(), tag.attribute("v").value());
    return tags;
}

const char* tagValue(const pugi::xml_node& element, const char* key) {
    for (const pugi::xml_node& tag : element.children("tag"))
        if (std::strcmp(tag.attribute("k").value(), key) == 0) return tag.attribute("v").value();
    return nullptr;
}

bool hasLocalCoordinates(const pugi::xml_node& node) {
    return tagValue(node, "local_x") && tagValue(node, "local_y");
}

// The id of an element; reports the element and returns nothing when it is missing or not a number.
std::optional<OsmId> readId(const char* kind, const pugi::xml_node& element, ImportReport& report) {
    const char* text = element.attribute("id").value();
    std::optional<OsmId> id = parseOsmId(text);
    if (!id) {
        if (*text)
            report.skipped(kind, text, "the id is not a whole number within 64 bits");
        else
            report.skipped(kind, "without an id", "at offset " + std::to_string(element.offset_debug()) + " of the file");
    }
    return id;
}

// The position of a node, or nothing with the reason in `why`.
std::optional<std::pair<double, double>> readPosition(const pugi::xml_node& node, bool local, std::string& why) {
    const char* firstName = local ? "local_x" : "lat";
    const char* secondName = local ? "local_y" : "lon";
    const char* first = local ? tagValue(node, "local_x") : node.attribute("lat").as_string(nullptr);
    const char* second = local ? tagValue(node, "local_y") : node.attribute("lon").as_string(nullptr);
    if (!first || !second) {
        why = local ? "no local_x/local_y, while other nodes of the map have them" : "no lat/lon";
        return std::nullopt;
    }
    const std::optional<double> a = parseDecimal(first);
    const std::optional<double> b = parseDecimal(second);
    const double firstLimit = local ? largestLocalCoordinate : 90.0;
    const double secondLimit = local ? largestLocalCoordinate : 180.0;
    if (!a || std::fabs(*a) > firstLimit) {
        why = std::string(firstName) + " \"" + first + "\" is not a usable coordinate";
        return std::nullopt;
    }
    if (!b || std::fabs(*b) > secondLimit) {
        why = std::string(secondName) + " \"" + second + "\" is not a usable coordinate";
        return std::nullopt;
    }
    return std::make_pair(*a, *b);
}

void readNode(const pugi::xml_node& element, OsmData& data, ImportReport& report) {
    const std::optional<OsmId> id = readId("node", element, report);
    if (!id) return;
    const std::string name = toString(*id);
    if (isDeleted(element)) {
        data.nodes.deleted.insert(*id);
        return;
    }
    std::string why;
    const auto position = readPosition(element, data.localCoordinates, why);
    if (const OsmNode* earlier = data.nodes.find(*id)) {
        if (!position || position->first != earlier->first || position->second != earlier->second)
            report.flawed("node", name, "defined again with other coordinates; the first definition is kept");
        return;
    }
    if (data.unusableNodes.count(*id)) {
        report.flawed("node", name, "defined again; its first definition, without usable coordinates, counts");
        return;
    }
    if (!position) {
        report.skipped("node", name, why);
        data.unusableNodes.insert(*id);
        return;
    }
    OsmNode node;
    node.id = *id;
    node.first = position->first;
    node.second = position->second;
    if (const char* type = tagValue(element, "type")) node.type = type;
    if (const char* subtype = tagValue(element, "subtype")) node.subtype = subtype;
    data.nodes.index.emplace(*id, data.nodes.items.size());
    data.nodes.items.push_back(std::move(node));
}

void readWay(const pugi::xml_node& element, OsmData& data, ImportReport& report) {
    const std::optional<OsmId> id = readId("way", element, report);
    if (!id) return;
    const std::string name = toString(*id);
    if (isDeleted(element)) {
        data.ways.deleted.insert(*id);
        return;
    }
    if (data.ways.index.count(*id)) {
        report.flawed("way", name, "defined twice; the first definition is kept");
        return;
    }
    OsmWay way;
    way.id = *id;
    for (const pugi::xml_node& nd : element.children("nd")) {
        const char* ref = nd.attribute("ref").value();
        const std::optional<OsmId> node = parseOsmId(ref);
        if (!node) {
            report.skipped("way", name, std::string("node reference \"") + ref + "\" is not an id");
            data.ways.unreadable.insert(*id);
            return;
        }
        way.nodes.push_back(*node);
    }
    way.tags = readTags(element);
    data.ways.index.emplace(*id, data.ways.items.size());
    data.ways.items.push_back(std::move(way));
}

std::optional<OsmType> memberType(const char* text) {
    if (std::strcmp(text, "node") == 0) return OsmType::node;
    if (std::strcmp(text, "way") == 0) return OsmType::way;
    if (std::strcmp(text, "relation") == 0) return OsmType::relation;
    return std::nullopt;
}

void readRelation(const pugi::xml_node& element, OsmData& data, ImportReport& report) {
    const std::optional<OsmId> id = readId("relation", element, report);
    if (!id) return;
    const std::string name = toString(*id);
    if (isDeleted(element)) {
        data.relations.deleted.insert(*id);
        return;
    }
    if (data.relations.index.count(*id)) {
        report.flawed("relation", name, "defined twice; the first definition is kept");
        return;
    }
    OsmRelation relation;
    relation.id = *id;
    for (const pugi::xml_node& member : element.children("member")) {
        const char* typeText = member.attribute("type").value();
        const char* ref = member.attribute("ref").value();
        const std::optional<OsmType> type = memberType(typeText);
        const std::optional<OsmId> target = parseOsmId(ref);
        if (!type || !target) {
            report.flawed("relation", name, std::string("member \"") + typeText + "\" \"" + ref +
                                                "\" is not a node, way or relation id, left out");
            continue;
        }
        relation.members.push_back({*type, *target, member.attribute("role").value()});
    }
    relation.tags = readTags(element);
    data.relations.index.emplace(*id, data.relations.items.size());
    data.relations.items.push_back(std::move(relation));
}

}  // namespace

OsmData readOsm(const pugi::xml_node& root, ImportReport& report) {
    OsmData data;
    for (const pugi::xml_node& node : root.children("node"))
        if (hasLocalCoordinates(node)) {
            data.localCoordinates = true;
            break;
        }
    for (const pugi::xml_node& element : root.children()) {
        if (std::strcmp(element.name(), "node") == 0)
            readNode(element, data, report);
        else if (std::strcmp(element.name(), "way") == 0)
            readWay(element, data, report);
        else if (std::strcmp(element.name(), "relation") == 0)
            readRelation(element, data, report);
    }
    return data;
}

}  // namespace egomap::import::lanelet2
