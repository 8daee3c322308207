#include "lanelet2/lanelets.h"

#include <algorithm>
#include <utility>

#include "lanelet2/plane_geometry.h"

namespace egomap::import::lanelet2 {

namespace {

// The single way of the role, or a reason why there is none.
const WayLine* boundWay(const OsmRelation& relation, const char* role, const OsmData& data, const WayLines& ways,
                        std::string& why) {
    const OsmMember* found = nullptr;
    for (const OsmMember& member : relation.members) {
        if (member.role != role) continue;
        if (found) {
            why = std::string("more than one ") + role + " bound";
            return nullptr;
        }
        found = &member;
    }
    if (!found) {
        why = std::string("no ") + role + " bound";
        return nullptr;
    }
    if (found->type != OsmType::way) {
        why = std::string(role) + " bound is a " + typeName(found->type) + ", not a way";
        return nullptr;
    }
    const WayLine* line = ways.find(found->ref);
    if (!line)
        why = std::string(role) + " bound way " + toString(found->ref) + " " + ways.whyUnusable(data, found->ref);
    return line;
}

Bound makeBound(const WayLine& line, bool reversed) {
    Bound bound;
    bound.way = line.id;
    bound.reversed = reversed;
    bound.nodes = line.nodes;
    bound.points = line.points;
    if (reversed) {
        std::reverse(bound.nodes.begin(), bound.nodes.end());
        std::reverse(bound.points.begin(), bound.points.end());
    }
    return bound;
}

// Each bound is turned so that the other one lies on its proper side, as Lanelet2 itself
// aligns the bounds it loads: the left bound is reversed when the right one lies on its left,
// the right bound when the left one lies on its right. A bound drawn against the lanelet is
// thus turned whichever of the two it is, and so are both when both are.
bool leftRunsAgainst(const std::vector<Vec2>& left, const std::vector<Vec2>& right) {
    return sideOf(midpointAlong(right), left) > 0;
}

bool rightRunsAgainst(const std::vector<Vec2>& left, const std::vector<Vec2>& right) {
    return sideOf(midpointAlong(left), right) < 0;
}

bool isLanelet(const OsmRelation& relation) { return relation.tags.value("type") == "lanelet"; }

}  // namespace

std::vector<Lanelet> buildLanelets(const OsmData& data, const WayLines& ways, ImportReport& report) {
    std::vector<Lanelet> lanelets;
    // (sized at once: the lanelets stand in memory to the end, a vector grown by doubling
    // would keep up to half again as much)
    lanelets.reserve(
        static_cast<std::size_t>(std::count_if(data.relations.items.begin(), data.relations.items.end(), isLanelet)));
    for (const OsmRelation& relation : data.relations.items) {
        if (!isLanelet(relation)) continue;
        std::string why;
        const WayLine* left = boundWay(relation, "left", data, ways, why);
        const WayLine* right = left ? boundWay(relation, "right", data, ways, why) : nullptr;
        if (!left || !right) {
            report.skipped("lanelet", toString(relation.id), why);
            continue;
        }
        Lanelet lanelet;
        lanelet.id = relation.id;
        lanelet.tags = &relation.tags;
        lanelet.subtype = relation.tags.value("subtype");
        if (lanelet.subtype.empty()) lanelet.subtype = "road";
        lanelet.bidirectional = relation.tags.value("one_way") == "no";
        lanelet.left = makeBound(*left, leftRunsAgainst(left->points, right->points));
        lanelet.right = makeBound(*right, rightRunsAgainst(left->points, right->points));
        for (const OsmMember& member : relation.members) {
            if (member.role != "regulatory_element") continue;
            const OsmRelation* element = member.type == OsmType::relation ? data.relations.find(member.ref) : nullptr;
            if (!element) {
                const bool deleted = member.type == OsmType::relation && data.relations.deleted.count(member.ref);
                report.flawed("lanelet", toString(relation.id),
                              std::string("regulatory element ") + typeName(member.type) + " " + toString(member.ref) +
                                  (deleted ? " is deleted" : " is missing") + ", left out");
                continue;
            }
            lanelet.regulatoryElements.push_back(member.ref);
        }
        lanelets.push_back(std::move(lanelet));
    }
    return lanelets;
}

std::vector<Vec2> laneletOutline(const Lanelet& lanelet) {
    std::vector<Vec2> outline = lanelet.left.points;
    outline.insert(outline.end(), lanelet.right.points.rbegin(), lanelet.right.points.rend());
    return outline;
}

}  // namespace egomap::import::lanelet2
