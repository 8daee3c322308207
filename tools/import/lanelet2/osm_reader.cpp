/*
 * Turns a stream of XML start and end events into OsmData. The start of an element below the root
 * opens a node, way or relation, its children fill that one, and its end files it under its id.
 * Ways and relations are final at that point. Nodes are first gathered raw, because a later node
 * can still decide which pair of coordinates the whole map uses; finish() settles them after the
 * last event.
 */
#include "lanelet2/osm_reader.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lanelet2/number_text.h"
#include "xml_stream.h"

namespace egomap::import::lanelet2 {

namespace {

// Local coordinates beyond this many metres are not a map's.
constexpr double largestLocalCoordinate = 1e8;

// A coordinate as read: its value when it is a usable number, else its text for the message.
struct Coordinate {
    // Present without a value means the text was there but unusable, which gets another message
    // than a missing coordinate.
    bool present = false;
    std::optional<double> value;
};

// A node as the file gives it; which of its coordinates count is known only at the end
// (local_x/local_y when any node of the map has them, else lat/lon).
struct RawNode {
    OsmId id;
    Coordinate lat, lon, x, y;
};

// The attributes are a flat list of name, value, name, value, ended by a null pointer, hence the
// steps of two.
bool isDeleted(const char** attributes) {
    for (const char** a = attributes; *a; a += 2)
        if ((std::strcmp(a[0], "action") == 0 && std::strcmp(a[1], "delete") == 0) ||
            (std::strcmp(a[0], "visible") == 0 && std::strcmp(a[1], "false") == 0))
            return true;
    return false;
}

const char* attribute(const char** attributes, const char* name) {
    for (const char** a = attributes; *a; a += 2)
        if (std::strcmp(a[0], name) == 0) return a[1];
    return nullptr;
}

std::optional<OsmType> memberType(const char* text) {
    if (std::strcmp(text, "node") == 0) return OsmType::node;
    if (std::strcmp(text, "way") == 0) return OsmType::way;
    if (std::strcmp(text, "relation") == 0) return OsmType::relation;
    return std::nullopt;
}

// Holds one open element at a time: open_ tells which of node_, way_ and relation_ is being
// filled, and deleted_ applies to that one. The events must arrive in document order, and finish()
// comes once, after them.
class OsmParser : public XmlHandler {
public:
    explicit OsmParser(ImportReport& report) : report_(report) {}

    void start(int depth, const char* name, const char** attributes) override;
    void end(int depth) override;
    OsmData finish();

private:
    // The state skipped covers elements of other names and those without a readable id; their
    // children are ignored.
    enum class Open { none, node, way, relation, skipped };

    std::optional<OsmId> readId(const char* kind, const char** attributes);
    void startElement(const char* name, const char** attributes);
    void startChild(const char* name, const char** attributes);
    void endElement();
    void coordinate(Coordinate& into, const char* text, std::unordered_map<OsmId, std::string, OsmIdHash>& texts,
                    double limit);
    void resolveNodes();

    ImportReport& report_;
    Open open_ = Open::none;
    bool deleted_ = false;
    RawNode node_;
    std::string nodeType_, nodeSubtype_;
    // Whether the open node has a local_x and a local_y tag, even one whose value is unusable.
    bool nodeHasLocal_[2] = {false, false};
    bool wayBroken_ = false;
    OsmWay way_;
    OsmRelation relation_;

    std::vector<RawNode> rawNodes_;
    // The text of each coordinate that is not a usable number, "node id/name" -> text.
    std::unordered_map<OsmId, std::string, OsmIdHash> badLat_, badLon_, badX_, badY_;
    bool anyLocal_ = false;
    OsmData data_;
};

// Gives nothing after reporting the fault, so the caller can simply drop the element. An element
// without an id is named by its place in the file instead.
std::optional<OsmId> OsmParser::readId(const char* kind, const char** attributes) {
    const char* text = attribute(attributes, "id");
    std::optional<OsmId> id = text ? parseOsmId(text) : std::nullopt;
    if (!id) {
        if (text)
            report_.skipped(kind, text, "the id is not a whole number within 64 bits");
        else
            report_.skipped(kind, "without an id", "at " + position());
    }
    return id;
}

// Stores a number within plus or minus `limit`, the limit included: latitude "90" is kept as a
// value, "90.5" as text. Nothing is reported yet, since a bad lat does not matter in a map that
// turns out to use local coordinates. The text is filed under node_.id, which must therefore be
// set before the call.
void OsmParser::coordinate(Coordinate& into, const char* text, std::unordered_map<OsmId, std::string, OsmIdHash>& texts,
                           double limit) {
    into.present = text != nullptr;
    if (!text) return;
    const std::optional<double> value = parseDecimal(text);
    if (value && std::fabs(*value) <= limit)
        into.value = value;
    else
        texts[node_.id] = text;
}

void OsmParser::start(int depth, const char* name, const char** attributes) {
    // Depth 2 is an element directly under the root and depth 3 a child of it; anything deeper is
    // ignored.
    if (depth == 2) startElement(name, attributes);
    if (depth == 3) startChild(name, attributes);
}

void OsmParser::startElement(const char* name, const char** attributes) {
    // Set first, so that each early return below leaves the element's children ignored.
    open_ = Open::skipped;
    const bool isNode = std::strcmp(name, "node") == 0;
    const bool isWay = std::strcmp(name, "way") == 0;
    const bool isRelation = std::strcmp(name, "relation") == 0;
    if (!isNode && !isWay && !isRelation) return;
    const std::optional<OsmId> id = readId(name, attributes);
    if (!id) return;
    deleted_ = isDeleted(attributes);
    if (isNode) {
        open_ = Open::node;
        // A fresh value clears what the previous node left behind; way_ and relation_ are renewed
        // likewise, which also makes them usable again after endElement has moved from them.
        node_ = RawNode();
        node_.id = *id;
        nodeType_.clear();
        nodeSubtype_.clear();
        nodeHasLocal_[0] = nodeHasLocal_[1] = false;
        coordinate(node_.lat, attribute(attributes, "lat"), badLat_, 90.0);
        coordinate(node_.lon, attribute(attributes, "lon"), badLon_, 180.0);
    } else if (isWay) {
        open_ = Open::way;
        way_ = OsmWay();
        way_.id = *id;
        wayBroken_ = false;
    } else {
        open_ = Open::relation;
        relation_ = OsmRelation();
        relation_.id = *id;
    }
}

void OsmParser::startChild(const char* name, const char** attributes) {
    // The content of a deleted element is not read, so it causes no messages either; its id alone
    // is recorded at the end tag.
    if (open_ == Open::none || open_ == Open::skipped || deleted_) return;
    if (std::strcmp(name, "tag") == 0) {
        const char* k = attribute(attributes, "k");
        const char* v = attribute(attributes, "v");
        if (!k) return;
        if (!v) v = "";
        // Of a node's tags just these four are kept, and they are not interned.
        if (open_ == Open::node) {
            if (std::strcmp(k, "local_x") == 0) {
                coordinate(node_.x, v, badX_, largestLocalCoordinate);
                nodeHasLocal_[0] = true;
            } else if (std::strcmp(k, "local_y") == 0) {
                coordinate(node_.y, v, badY_, largestLocalCoordinate);
                nodeHasLocal_[1] = true;
            } else if (std::strcmp(k, "type") == 0) {
                nodeType_ = v;
            } else if (std::strcmp(k, "subtype") == 0) {
                nodeSubtype_ = v;
            }
        } else if (open_ == Open::way) {
            // The tags hold pointers into data_.tagTexts, so they are valid as long as that holder
            // lives.
            way_.tags.items.emplace_back(data_.tagTexts.intern(k), data_.tagTexts.intern(v));
        } else {
            relation_.tags.items.emplace_back(data_.tagTexts.intern(k), data_.tagTexts.intern(v));
        }
    } else if (open_ == Open::way && std::strcmp(name, "nd") == 0) {
        const char* ref = attribute(attributes, "ref");
        const std::optional<OsmId> node = ref ? parseOsmId(ref) : std::nullopt;
        // One message per way is enough: later bad references in the same way stay silent, and
        // endElement leaves the way out.
        if (!node && !wayBroken_) {
            report_.skipped("way", toString(way_.id),
                            std::string("node reference \"") + (ref ? ref : "") + "\" is not an id");
            wayBroken_ = true;
        }
        if (node) way_.nodes.push_back(*node);
    } else if (open_ == Open::relation && std::strcmp(name, "member") == 0) {
        const char* typeText = attribute(attributes, "type");
        const char* ref = attribute(attributes, "ref");
        const char* role = attribute(attributes, "role");
        const std::optional<OsmType> type = typeText ? memberType(typeText) : std::nullopt;
        const std::optional<OsmId> target = ref ? parseOsmId(ref) : std::nullopt;
        // A bad member costs the relation that member alone, whereas a bad node reference costs a
        // way its place in the data.
        if (!type || !target) {
            report_.flawed("relation", toString(relation_.id),
                           std::string("member \"") + (typeText ? typeText : "") + "\" \"" + (ref ? ref : "") +
                               "\" is not a node, way or relation id, left out");
            return;
        }
        relation_.members.push_back({*type, *target, role ? role : ""});
    }
}

void OsmParser::end(int depth) {
    if (depth == 2) endElement();
}

void OsmParser::endElement() {
    const Open open = open_;
    // Closed before anything else, so that the early returns below cannot leave the element open.
    open_ = Open::none;
    if (open == Open::none || open == Open::skipped) return;
    if (open == Open::node) {
        // Returning here also keeps a deleted node from deciding the map's coordinates.
        if (deleted_) {
            data_.nodes.deleted.insert(node_.id);
            return;
        }
        // One node with both tags switches the whole map to local coordinates; a node with just
        // one of them does not.
        if (nodeHasLocal_[0] && nodeHasLocal_[1]) anyLocal_ = true;
        // Recorded before the position is judged, so an id found here may still lack a usable
        // position. An entry already present for the id is not replaced.
        if (!nodeType_.empty() || !nodeSubtype_.empty())
            data_.nodeKinds.emplace(node_.id, std::make_pair(nodeType_, nodeSubtype_));
        rawNodes_.push_back(node_);
    } else if (open == Open::way) {
        const std::string name = toString(way_.id);
        if (deleted_) {
            data_.ways.deleted.insert(way_.id);
        } else if (data_.ways.index.count(way_.id)) {
            report_.flawed("way", name, "defined twice; the first definition is kept");
        } else if (wayBroken_) {
            data_.ways.unreadable.insert(way_.id);
        } else {
            // The size before the append is the position the way is about to take, so the index
            // entry must be made first.
            data_.ways.index.emplace(way_.id, data_.ways.items.size());
            data_.ways.items.push_back(std::move(way_));
        }
    } else {
        const std::string name = toString(relation_.id);
        if (deleted_) {
            data_.relations.deleted.insert(relation_.id);
        } else if (data_.relations.index.count(relation_.id)) {
            report_.flawed("relation", name, "defined twice; the first definition is kept");
        } else {
            data_.relations.index.emplace(relation_.id, data_.relations.items.size());
            data_.relations.items.push_back(std::move(relation_));
        }
    }
}

// Keeps each node's position in the map's coordinates: local_x/local_y when any node has
// them, else lat/lon.
void OsmParser::resolveNodes() {
    // The choice holds for all nodes: once local coordinates apply, a node with nothing but lat
    // and lon is skipped, however good those are.
    const bool local = anyLocal_;
    data_.localCoordinates = local;
    data_.nodes.items.reserve(rawNodes_.size());
    for (const RawNode& raw : rawNodes_) {
        const std::string name = toString(raw.id);
        const Coordinate& a = local ? raw.x : raw.lat;
        const Coordinate& b = local ? raw.y : raw.lon;
        std::string why;
        if (!a.present || !b.present) {
            why = local ? "no local_x/local_y, while other nodes of the map have them" : "no lat/lon";
        } else if (!a.value) {
            // The lookup finds a text, because coordinate() stores one whenever a coordinate is
            // present without a value.
            why = std::string(local ? "local_x" : "lat") + " \"" + (local ? badX_ : badLat_)[raw.id] +
                  "\" is not a usable coordinate";
        } else if (!b.value) {
            why = std::string(local ? "local_y" : "lon") + " \"" + (local ? badY_ : badLon_)[raw.id] +
                  "\" is not a usable coordinate";
        }
        // Repetitions are settled before the node's own faults. An exact repetition is dropped
        // silently, and one that differs or is unusable is reported while the first stays. The
        // values may be read because an empty `why` means that both exist, and the test of `why`
        // comes first.
        if (const OsmNode* earlier = data_.nodes.find(raw.id)) {
            if (!why.empty() || *a.value != earlier->first || *b.value != earlier->second)
                report_.flawed("node", name, "defined again with other coordinates; the first definition is kept");
            continue;
        }
        // An unusable first definition blocks later ones as well, even if their coordinates are
        // good.
        if (data_.unusableNodes.count(raw.id)) {
            report_.flawed("node", name, "defined again; its first definition, without usable coordinates, counts");
            continue;
        }
        if (!why.empty()) {
            report_.skipped("node", name, why);
            data_.unusableNodes.insert(raw.id);
            continue;
        }
        data_.nodes.index.emplace(raw.id, data_.nodes.items.size());
        data_.nodes.items.push_back({raw.id, *a.value, *b.value});
    }
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<RawNode>().swap(rawNodes_);
}

OsmData OsmParser::finish() {
    resolveNodes();
    // The move is required, as data_ is a member and its TagTexts cannot be copied. Moving keeps
    // the interned strings in place, so the tags' pointers stay valid in the result.
    return std::move(data_);
}

}  // namespace

OsmData readOsmFile(const std::string& path, ImportReport& report) {
    OsmParser osm(report);
    // Must run to its end before finish(), which can choose the coordinates only after the last
    // node has been seen.
    streamXmlFile(path, "osm", "an OSM file", osm);
    return osm.finish();
}

}  // namespace egomap::import::lanelet2
