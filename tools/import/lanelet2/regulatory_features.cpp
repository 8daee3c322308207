/*
 * Turns the map's regulatory elements into stop lines, lights and signs, each with the lanes it
 * applies to. collectRegulatoryFeatures first notes which lanelets name each element and reports
 * cycles, then makes a stop line of each usable way tagged as one. For each element it works out
 * the approach lanes from its stop lines before it places lights and signs, which take their lanes
 * from that approach. Stop lines still without lanes are given theirs after all elements are read,
 * and only then are the stop lines of one approach joined, since joining compares their lanes.
 * Signs that no element placed come last.
 */
#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <unordered_set>

#include "lanelet2/approaches.h"
#include "lanelet2/features.h"
#include "lanelet2/lane_codes.h"
#include "lanelet2/lane_locator.h"
#include "lanelet2/plane_geometry.h"

namespace egomap::import::lanelet2 {

namespace {

bool isRegulatoryElement(const OsmRelation& relation) { return relation.tags.value("type") == "regulatory_element"; }

std::string memberName(const OsmMember& member) {
    return std::string(typeName(member.type)) + " " + toString(member.ref) +
           (member.role.empty() ? "" : " (" + member.role + ")");
}

// Why a member cannot be used, empty when it can.
std::string memberProblem(const OsmData& data, const WayLines& ways, const OsmRelation& owner,
                          const OsmMember& member) {
    switch (member.type) {
        case OsmType::node:
            if (data.nodes.find(member.ref)) return {};
            if (data.nodes.deleted.count(member.ref)) return "is deleted";
            return data.unusableNodes.count(member.ref) ? "has no usable coordinates" : "is missing";
        case OsmType::way:
            return ways.whyUnusable(data, member.ref);
        case OsmType::relation:
            // Reported here as a member problem, which is why reportCycles passes over an element
            // that names itself.
            if (member.ref == owner.id) return "is the element itself";
            if (data.relations.find(member.ref)) return {};
            return data.relations.deleted.count(member.ref) ? "is deleted" : "is missing";
    }
    return {};
}

// Reports each regulatory element that lies on a cycle of regulatory elements naming one another.
void reportCycles(const OsmData& data, ImportReport& report) {
    // A depth-first walk: open marks the elements on the current path, done those whose members
    // have all been followed. Only a reference to an open element closes a cycle; one to a done
    // element is just a second way to reach it.
    enum class Mark { none, open, done };
    std::unordered_map<OsmId, Mark, OsmIdHash> marks;
    for (const OsmRelation& start : data.relations.items) {
        // An id not yet in marks is entered with the enumerator of value 0, which is none.
        if (!isRegulatoryElement(start) || marks[start.id] != Mark::none) continue;
        // The path is a vector of elements, each with the index of its next member, instead of
        // recursion, so a long chain of references does not use up the call stack.
        std::vector<std::pair<const OsmRelation*, std::size_t>> path{{&start, 0}};
        marks[start.id] = Mark::open;
        while (!path.empty()) {
            // Both names refer into path, so they must not be used after the emplace_back at the
            // end of the loop, which may move its storage.
            auto& [relation, next] = path.back();
            if (next == relation->members.size()) {
                marks[relation->id] = Mark::done;
                path.pop_back();
                continue;
            }
            // The index moves on before the walk descends, so that on return it goes on with the
            // following member.
            const OsmMember& member = relation->members[next++];
            if (member.type != OsmType::relation || member.ref == relation->id) continue;
            const OsmRelation* target = data.relations.find(member.ref);
            if (!target || !isRegulatoryElement(*target)) continue;
            Mark& mark = marks[target->id];
            // One message for each reference that closes a cycle, naming the element that holds
            // it: with A naming B and B naming A, and A first in the file, the message is about B.
            if (mark == Mark::open)
                report.flawed("regulatory element", toString(relation->id),
                              "refers to regulatory element " + toString(target->id) +
                                  ", which leads back to it (a cycle); the reference is not followed");
            if (mark != Mark::none) continue;
            mark = Mark::open;
            path.emplace_back(target, 0);
        }
    }
}

// The position of a usable node or way member: the node, or the mean of the way's points.
std::optional<Vec2> memberPosition(const OsmData& data, const WayLines& ways, const OsmMember& member) {
    // The node's two values are taken as x and y in metres, so a map in latitude and longitude
    // must have been projected by now.
    if (member.type == OsmType::node) {
        if (const OsmNode* node = data.nodes.find(member.ref)) return Vec2{node->first, node->second};
    } else if (member.type == OsmType::way) {
        if (const WayLine* line = ways.find(member.ref)) return meanPoint(line->points);
    }
    return std::nullopt;
}

void addUnique(std::vector<std::size_t>& list, std::size_t value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

std::string sourceOf(const OsmMember& member) {
    return std::string(typeName(member.type)) + "/" + toString(member.ref);
}

// The type is 2 when all users are crosswalks or walkways, 3 when all are bicycle lanes, and 1 for
// everything else: no users at all, or a mix such as a crosswalk and a bicycle lane.
int lightTypeOf(const std::vector<const Lanelet*>& users) {
    bool walk = !users.empty(), bike = !users.empty();
    for (const Lanelet* lanelet : users) {
        walk = walk && (lanelet->subtype == "crosswalk" || lanelet->subtype == "walkway");
        bike = bike && lanelet->subtype == "bicycle_lane";
    }
    return walk ? 2 : bike ? 3 : 1;
}

// The lanes grouped by their link, in the order of each link's first lane.
std::vector<std::pair<std::size_t, std::vector<std::size_t>>> lanesByLink(const LaneNetwork& network,
                                                                          const std::vector<std::size_t>& lanes) {
    std::vector<std::pair<std::size_t, std::vector<std::size_t>>> groups;
    for (std::size_t lane : lanes) {
        const std::size_t link = network.linkOf[lane];
        // A linear search keeps the groups in order of first appearance: lanes 3, 5, 8 on links 2,
        // 1, 2 give link 2 with 3 and 8, then link 1 with 5.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == link; });
        if (it == groups.end()) it = groups.insert(groups.end(), {link, {}});
        it->second.push_back(lane);
    }
    return groups;
}

// Whether b continues a where a ends, or a continues b: their ends within 0.5 m.
bool endToEnd(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
    constexpr double gap = 0.5;
    // All four pairings of ends are tried, because neighbouring stop lines may be drawn in
    // opposite directions. Neither line may be empty.
    return distance(a.back(), b.front()) < gap || distance(b.back(), a.front()) < gap ||
           distance(a.back(), b.back()) < gap || distance(a.front(), b.front()) < gap;
}

// b appended to a, turned so that it goes on from a's end.
void appendLine(std::vector<Vec2>& a, std::vector<Vec2> b) {
    if (distance(a.front(), b.back()) < distance(a.back(), b.front()) &&
        distance(a.front(), b.back()) <= distance(a.back(), b.back())) {
        if (b.back() == a.front()) b.pop_back();  // a shared node once
        a.insert(a.begin(), b.begin(), b.end());
        return;
    }
    if (distance(a.back(), b.back()) < distance(a.back(), b.front())) std::reverse(b.begin(), b.end());
    auto from = b.begin();
    // Only an identical point is dropped; ends that are merely close both stay, with a short
    // segment between them.
    if (*from == a.back()) ++from;
    a.insert(a.end(), from, b.end());
}

bool sameLink(const LaneNetwork& network, const StopLineFeature& a, const StopLineFeature& b) {
    // The first lane of each list stands for the whole list. A stop line without lanes matches
    // nothing and so is never joined.
    return !a.lanes.empty() && !b.lanes.empty() && network.linkOf[a.lanes.front()] == network.linkOf[b.lanes.front()];
}

// Stop lines drawn lane by lane across one approach (end to end, before lanes of one link) are
// one stop line: the run reports the first stop line near the ego in file order, so a line
// per lane would give a driver in the second lane the first lane's. The joined line keeps the
// first way's name.
void joinStopLinesOfOneApproach(const LaneNetwork& network, std::vector<StopLineFeature>& lines, ImportReport& report) {
    std::vector<bool> gone(lines.size(), false);
    std::size_t joined = 0;
    for (std::size_t a = 0; a < lines.size(); ++a) {
        if (gone[a]) continue;
        // Each join moves an end of the line, so a way passed over earlier may now touch it. With
        // ways spanning 0 to 3, 6 to 9 and 3 to 6 m in file order, the first pass adds the third
        // and the second pass adds the second.
        for (bool grew = true; grew;) {
            grew = false;
            for (std::size_t b = a + 1; b < lines.size(); ++b) {
                if (gone[b] || !sameLink(network, lines[a], lines[b]) || !endToEnd(lines[a].line, lines[b].line))
                    continue;
                appendLine(lines[a].line, lines[b].line);
                for (std::size_t lane : lines[b].lanes) addUnique(lines[a].lanes, lane);
                gone[b] = grew = true;
                ++joined;
                // The first three joins are noted one by one; beyond that a single total keeps the
                // report short.
                if (joined <= 3)
                    report.note("stop line " + lines[b].source + " joined to " + lines[a].source + " (one approach)");
            }
        }
        std::sort(lines[a].lanes.begin(), lines[a].lanes.end());
    }
    if (joined > 3)
        report.note("stop lines joined to the stop line of their approach: " + std::to_string(joined) + " in all");
    std::size_t kept = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (gone[i]) continue;
        // Moves the kept lines forward in their order. The test avoids moving a line onto itself,
        // which could lose its contents.
        if (kept != i) lines[kept] = std::move(lines[i]);
        ++kept;
    }
    lines.resize(kept);
}

}  // namespace

// Returns the sign's type and a second number, whose meaning depends on the type: the speed for a
// limit, otherwise the catalogue number, or 0 when there is none. So "de206" gives signStop with
// 206, and "stop" gives signStop with 0. `tags` may be null, as it is for signs drawn as nodes.
std::pair<int, int> signTypeCodes(const std::string& subtype, const OsmTags* tags) {
    std::string lower;
    // The cast matters: tolower is undefined for a negative char, which a byte outside ASCII can
    // be.
    for (char c : subtype) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The first group of digits: the sign's number in its country's catalogue (de205: 205).
    int number = 0;
    std::size_t i = 0;
    while (i < lower.size() && !std::isdigit(static_cast<unsigned char>(lower[i]))) ++i;
    const std::size_t digitsAt = i;
    // The bound is tested before each digit, so number is at most 99999999 when multiplied and
    // ends at most at 999999999, which fits an int. i is left just after the digits read, where
    // the speed limit branch looks for a suffix.
    for (; i < lower.size() && std::isdigit(static_cast<unsigned char>(lower[i])) && number < 100000000; ++i)
        number = number * 10 + (lower[i] - '0');
    // "de1010-51" has digitsAt 2, so the country is "de", the number 1010, and the result
    // signOther with 1010. Digits alone, as in "206", have no prefix and are not taken as a code.
    const bool coded = digitsAt > 0 && digitsAt < lower.size();  // a country prefix, then digits
    const std::string country = coded ? lower.substr(0, digitsAt) : "";
    if (lower == "stop_sign" || lower == "stop" || (country == "de" && number == 206))
        return {signStop, coded ? number : 0};
    if (lower == "yield" || lower == "give_way" || (country == "de" && number == 205))
        return {signYield, coded ? number : 0};
    if (lower.find("speed_limit") != std::string::npos || (country == "de" && (number == 274 || number == 278))) {
        // The limit: a value tag of the sign, else a number after the code (de274-50), else the
        // zone's 30 (de274_1, de274.1).
        for (const char* key : {"sign_value", "value", "speed_limit", "maxspeed"})
            if (const std::string* text = tags ? tags->find(key) : nullptr)
                if (const std::optional<int> speed = parseSpeed(*text)) return {signSpeedLimit, *speed};
        if (i < lower.size() && lower[i] == '-')
            if (const std::optional<int> speed = parseSpeed(lower.substr(i + 1))) return {signSpeedLimit, *speed};
        // Reached only when neither a tag nor a suffix after '-' gave a speed. Number 278 has no
        // such default and ends with 0, the value for a limit that is not known.
        if (number == 274 && i < lower.size() && (lower[i] == '_' || lower[i] == '.')) return {signSpeedLimit, 30};
        return {signSpeedLimit, 0};
    }
    if (coded) return {signOther, number};
    return {signUnknown, 0};
}

void collectRegulatoryFeatures(const OsmData& data, const WayLines& ways, const std::vector<Lanelet>& lanelets,
                               const LaneNetwork& network, ImportReport& report, MapFeatures& features) {
    // Which lanelets (and lanes) name each regulatory element.
    std::unordered_map<const Lanelet*, std::size_t> laneOf;
    // The key is the lanelet's address, so network.lanes must point at the very elements of
    // `lanelets`; equal copies would not be found. A lanelet that is no lane has no entry and is
    // skipped below.
    for (std::size_t i = 0; i < network.lanes.size(); ++i) laneOf.emplace(network.lanes[i], i);
    std::unordered_map<OsmId, std::vector<const Lanelet*>, OsmIdHash> users;
    for (const Lanelet& lanelet : lanelets)
        for (const OsmId& element : lanelet.regulatoryElements) users[element].push_back(&lanelet);

    reportCycles(data, report);

    std::unordered_map<OsmId, std::size_t, OsmIdHash> stopLineOf;  // way id -> index
    // Finds or creates the stop line of a way, so that several elements naming one way share one
    // record. The map holds indexes because the vector may move as it grows; for the same reason
    // the returned pointer is good only until the next call.
    const auto stopLine = [&](const OsmId& way) -> StopLineFeature* {
        auto it = stopLineOf.find(way);
        if (it != stopLineOf.end()) return &features.stopLines[it->second];
        const WayLine* line = ways.find(way);
        if (!line) return nullptr;
        stopLineOf.emplace(way, features.stopLines.size());
        features.stopLines.push_back({"way/" + toString(way), line->points, {}});
        return &features.stopLines.back();
    };
    // Done before the elements are read, so the tagged ways stand in file order, and ways that are
    // stop lines only by an element's ref_line follow them.
    for (const OsmWay& way : data.ways.items)
        if (way.tags.value("type") == "stop_line") stopLine(way.id);

    const LaneLocator locator(network);
    std::unordered_map<std::string, std::size_t> lightOf, signOf;  // source (and link) -> index
    for (const OsmRelation& element : data.relations.items) {
        if (!isRegulatoryElement(element)) continue;
        const std::string subtype = element.tags.value("subtype");
        auto found = users.find(element.id);
        const std::vector<const Lanelet*> noUsers;
        const std::vector<const Lanelet*>& byLanelets = found == users.end() ? noUsers : found->second;
        // The lanes that name it; of a right of way, those that yield (when it names them).
        std::vector<std::size_t> naming;
        std::vector<OsmId> yielding;
        for (const OsmMember& member : element.members)
            if (member.role == "yield" && member.type == OsmType::relation) yielding.push_back(member.ref);
        // If lanelets 1, 2 and 3 name the element and its yield members list only 3, naming holds
        // just the lane of 3. Without yield members all the lanes that name it count.
        for (const Lanelet* lanelet : byLanelets) {
            auto lane = laneOf.find(lanelet);
            if (lane == laneOf.end()) continue;
            if (!yielding.empty() && std::find(yielding.begin(), yielding.end(), lanelet->id) == yielding.end())
                continue;
            addUnique(naming, lane->second);
        }
        std::sort(naming.begin(), naming.end());
        // Only these subtypes take stop lines from their ref_line members. For others, such as
        // speed_limit, the approach is simply the naming lanes.
        const bool ruled = subtype == "traffic_light" || subtype == "traffic_sign" || subtype == "right_of_way";
        // Its approach: the lanes that reach its stop lines from before them, or the naming
        // lanes when it has none.
        std::vector<std::size_t> approach;
        bool hasStopLine = false;
        // A pass of its own, because a light or sign may be listed before the ref_line that
        // decides its approach.
        for (const OsmMember& member : element.members) {
            if (!ruled || member.role != "ref_line" || member.type != OsmType::way) continue;
            // Skipped without a word here; the second pass over the members reports it once.
            if (!memberProblem(data, ways, element, member).empty()) continue;
            StopLineFeature* line = stopLine(member.ref);
            if (!line) continue;
            hasStopLine = true;
            for (std::size_t lane : approachLanes(network, locator, naming, line->line)) {
                addUnique(line->lanes, lane);
                addUnique(approach, lane);
            }
        }
        // The test is for a stop line, not for an empty approach: when stop lines exist but no
        // lane is found for them, the approach stays empty and does not fall back to the naming
        // lanes.
        if (!hasStopLine) approach = naming;
        std::sort(approach.begin(), approach.end());
        for (const OsmMember& member : element.members) {
            const std::string problem = memberProblem(data, ways, element, member);
            if (!problem.empty()) {
                report.flawed("regulatory element", toString(element.id),
                              "member " + memberName(member) + " " + problem + ", left out");
                continue;
            }
            const bool light = subtype == "traffic_light" && member.role == "refers";
            const bool sign = (subtype == "traffic_sign" || subtype == "speed_limit") && member.role == "refers";
            if (!light && !sign) continue;
            const std::optional<Vec2> at = memberPosition(data, ways, member);
            if (!at) continue;  // a relation: not a light or a sign
            const std::string source = sourceOf(member);
            if (light) {
                // One light record per approach link: a light way facing several approaches
                // stands in each of them.
                for (const auto& [link, lanes] : lanesByLink(network, approach)) {
                    // A light "way/12" with approach lanes on links 4 and 7 gets the keys
                    // "way/12#4" and "way/12#7", hence two records.
                    const std::string key = source + "#" + std::to_string(link);
                    // The size is taken before the push, so it is the index of the record added
                    // next. For a key already present emplace changes nothing, and the lanes go to
                    // the earlier record, which keeps its first light type.
                    auto [it, fresh] = lightOf.emplace(key, features.lights.size());
                    if (fresh) features.lights.push_back({source, *at, {}, lightTypeOf(byLanelets)});
                    for (std::size_t lane : lanes) addUnique(features.lights[it->second].lanes, lane);
                }
                // A light without an approach still gets one record, without lanes, under the bare
                // source; having no '#', that key cannot clash with those made per link.
                if (approach.empty() && lightOf.emplace(source, features.lights.size()).second)
                    features.lights.push_back({source, *at, {}, lightTypeOf(byLanelets)});
            } else {
                // Unlike a light, a sign has one record however many links it applies to; each
                // further element that names it adds its own approach lanes.
                auto [it, fresh] = signOf.emplace(source, features.signs.size());
                if (fresh) {
                    std::string signSubtype;
                    // The way is sure to be found: memberPosition has already read its points, or
                    // the member would have been passed over.
                    if (member.type == OsmType::way)
                        signSubtype = ways.find(member.ref)->tags->value("subtype");
                    else if (auto kind = data.nodeKinds.find(member.ref); kind != data.nodeKinds.end())
                        signSubtype = kind->second.second;
                    const auto [type, type1] =
                        signTypeCodes(signSubtype, member.type == OsmType::way ? ways.find(member.ref)->tags : nullptr);
                    features.signs.push_back({source, *at, type, type1, {}});
                }
                for (std::size_t lane : approach) addUnique(features.signs[it->second].lanes, lane);
            }
        }
    }
    // A stop line no regulatory element names stands across the lanes that reach it.
    for (StopLineFeature& line : features.stopLines)
        if (line.lanes.empty()) line.lanes = lanesReaching(network, locator, line.line);
    // Must come after the last use of stopLine, since joining removes entries and shifts the
    // indexes held in stopLineOf.
    joinStopLinesOfOneApproach(network, features.stopLines, report);

    // Signs drawn without a regulatory element are signs too.
    for (const OsmWay& way : data.ways.items) {
        if (way.tags.value("type") != "traffic_sign") continue;
        const WayLine* line = ways.find(way.id);
        const std::string source = "way/" + toString(way.id);
        // A sign already placed through an element is in signOf and is not added again. Those
        // added here keep an empty lane list.
        if (!line || signOf.count(source)) continue;
        const auto [type, type1] = signTypeCodes(way.tags.value("subtype"), &way.tags);
        signOf.emplace(source, features.signs.size());
        features.signs.push_back({source, meanPoint(line->points), type, type1, {}});
    }
    // Walks the nodes rather than nodeKinds, whose order is unspecified, so that the signs come
    // out in file order.
    for (const OsmNode& node : data.nodes.items) {
        auto kind = data.nodeKinds.find(node.id);
        if (kind == data.nodeKinds.end() || kind->second.first != "traffic_sign") continue;
        const std::string source = "node/" + toString(node.id);
        if (signOf.count(source)) continue;
        const auto [type, type1] = signTypeCodes(kind->second.second, nullptr);
        signOf.emplace(source, features.signs.size());
        features.signs.push_back({source, {node.first, node.second}, type, type1, {}});
    }
}

}  // namespace egomap::import::lanelet2
