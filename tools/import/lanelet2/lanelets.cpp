#include "lanelet2/lanelets.h"

#include <algorithm>
#include <cstdio>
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

// How the two bound ways are turned into the lanelet's direction, decided from the lanelet as
// a whole: the bounds run the same way when that pairs their ends closer (each end with the
// end beside it), and the lanelet runs the way that has its left bound on its left: walked
// along the left bound and back along the right one, its outline goes round clockwise. A
// sharp turn whose one bound lies beside the other's start for most of its length cannot
// mislead this, as the side of a single point could.
struct Alignment {
    bool left = false, right = false;  // the way is reversed
};

double signedArea(const std::vector<Vec2>& ring) {
    double twice = 0;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) twice += cross(ring[j], ring[i]);
    return twice / 2;
}

Alignment alignBounds(const std::vector<Vec2>& left, const std::vector<Vec2>& right) {
    const double same = distance(left.front(), right.front()) + distance(left.back(), right.back());
    const double opposite = distance(left.front(), right.back()) + distance(left.back(), right.front());
    Alignment alignment;
    alignment.right = opposite < same;
    std::vector<Vec2> outline = left;
    if (alignment.right)
        outline.insert(outline.end(), right.begin(), right.end());
    else
        outline.insert(outline.end(), right.rbegin(), right.rend());
    if (signedArea(outline) > 0) {
        alignment.left = !alignment.left;
        alignment.right = !alignment.right;
    }
    return alignment;
}

bool boundsCross(const std::vector<Vec2>& left, const std::vector<Vec2>& right) {
    for (std::size_t i = 1; i < left.size(); ++i)
        for (std::size_t j = 1; j < right.size(); ++j)
            if (segmentsCross(left[i - 1], left[i], right[j - 1], right[j])) return true;
    return false;
}

// The widths at eleven places along both bounds (the same share of each bound's length).
std::vector<double> widthsAlong(const std::vector<Vec2>& left, const std::vector<Vec2>& right) {
    std::vector<double> widths;
    for (int k = 0; k <= 10; ++k) widths.push_back(distance(pointAlong(left, k / 10.0), pointAlong(right, k / 10.0)));
    return widths;
}

// What is still wrong with the aligned bounds, empty when nothing is.
std::string shapeProblem(const Bound& left, const Bound& right) {
    if (boundsCross(left.points, right.points)) return "its bounds cross each other";
    std::vector<double> widths = widthsAlong(left.points, right.points);
    const double widest = *std::max_element(widths.begin(), widths.end());
    std::nth_element(widths.begin(), widths.begin() + 5, widths.end());
    const double median = widths[5];
    if (widest > 2 * median) {
        char text[160];
        std::snprintf(text, sizeof text, "its width swings to %.1f m, more than twice its median %.1f m", widest,
                      median);
        return text;
    }
    return {};
}

bool isLanelet(const OsmRelation& relation) { return relation.tags.value("type") == "lanelet"; }

}  // namespace

std::vector<Lanelet> buildLanelets(const OsmData& data, const WayLines& ways, ImportReport& report) {
    std::vector<Lanelet> lanelets;
    // (sized at once: the lanelets stand in memory to the end, a vector grown by doubling
    // would keep up to half again as much)
    lanelets.reserve(
        static_cast<std::size_t>(std::count_if(data.relations.items.begin(), data.relations.items.end(), isLanelet)));
    std::vector<std::string> turned;  // the first few lanelets with a bound way turned round
    std::size_t turnedCount = 0;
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
        const Alignment alignment = alignBounds(left->points, right->points);
        lanelet.left = makeBound(*left, alignment.left);
        lanelet.right = makeBound(*right, alignment.right);
        if (alignment.left || alignment.right) {
            if (turned.size() < 5) turned.push_back(toString(relation.id));
            ++turnedCount;
        }
        const std::string problem = shapeProblem(lanelet.left, lanelet.right);
        if (!problem.empty()) report.flawed("lanelet", toString(relation.id), problem + ", imported as drawn");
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
    if (turnedCount > 0) {
        std::string names;
        for (const std::string& id : turned) names += (names.empty() ? "" : ", ") + id;
        report.note("bound ways turned round into their lanelet's direction: " + std::to_string(turnedCount) +
                    " lanelets (" + (turnedCount > turned.size() ? "first: " : "") + names + ")");
    }
    return lanelets;
}

std::vector<Vec2> laneletOutline(const Lanelet& lanelet) {
    std::vector<Vec2> outline = lanelet.left.points;
    outline.insert(outline.end(), lanelet.right.points.rbegin(), lanelet.right.points.rend());
    return outline;
}

}  // namespace egomap::import::lanelet2
