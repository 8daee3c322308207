#include "lanelet2/links.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>
#include <unordered_map>

#include "lanelet2/plane_geometry.h"

namespace egomap::import::lanelet2 {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct NodePair {
    OsmId a, b;
    bool operator==(const NodePair& other) const { return a == other.a && b == other.b; }
};

struct NodePairHash {
    std::size_t operator()(const NodePair& p) const { return OsmIdHash()(p.a) * 31 + OsmIdHash()(p.b); }
};

struct EdgePairHash {
    std::size_t operator()(const std::pair<NodePair, NodePair>& p) const {
        return NodePairHash()(p.first) * 131 + NodePairHash()(p.second);
    }
};

// A driven lane's bounds in its driving direction.
struct Unit {
    DrivenLane lane;
    const Bound* left;
    const Bound* right;
    bool reversed;  // the bounds' points run against the driving direction

    const OsmId& leftNode(bool end) const {
        const auto& nodes = reversed ? right->nodes : left->nodes;
        return end != reversed ? nodes.back() : nodes.front();
    }
    const OsmId& rightNode(bool end) const {
        const auto& nodes = reversed ? left->nodes : right->nodes;
        return end != reversed ? nodes.back() : nodes.front();
    }
    NodePair cut(bool end) const { return {leftNode(end), rightNode(end)}; }
    NodePair leftEdge() const { return {leftNode(false), leftNode(true)}; }
    NodePair rightEdge() const { return {rightNode(false), rightNode(true)}; }
    std::vector<Vec2> leftPoints() const {
        std::vector<Vec2> points = reversed ? right->points : left->points;
        if (reversed) std::reverse(points.begin(), points.end());
        return points;
    }
    std::vector<Vec2> rightPoints() const {
        std::vector<Vec2> points = reversed ? left->points : right->points;
        if (reversed) std::reverse(points.begin(), points.end());
        return points;
    }
};

std::size_t findRoot(std::vector<std::size_t>& parent, std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

// A cross-section: its units from left to right when they form one row, else in unit order.
struct Section {
    std::vector<std::size_t> units;
    bool row = false;
    std::vector<Vec2> line;  // the link's line along it
};

std::vector<Vec2> centreOf(const Unit& unit, const std::vector<CentreLine>& centres) {
    std::vector<Vec2> line = centres[unit.lane.lane].points;
    if (unit.reversed) std::reverse(line.begin(), line.end());
    return line;
}

// The heading of the line's segment nearest to p.
double headingNear(const std::vector<Vec2>& line, Vec2 p) {
    double best = HUGE_VAL, heading = 0;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const Vec2 d = line[i] - line[i - 1];
        const double len2 = dot(d, d);
        const double t = len2 > 0 ? std::clamp(dot(p - line[i - 1], d) / len2, 0.0, 1.0) : 0.0;
        const double dist = distance(p, line[i - 1] + d * t);
        if (dist < best) {
            best = dist;
            heading = std::atan2(d.y, d.x);
        }
    }
    return heading;
}

// How far a lane's heading may stray from its link's line: matching weighs a radian of
// heading like 100 m, so beyond this a lane's own link would lose to a lane beside it.
constexpr double headingSlack = 0.03;

// Whether the line keeps the lane's heading all along the lane.
bool followsLanes(const std::vector<Vec2>& line, const std::vector<Vec2>& lane) {
    for (std::size_t i = 1; i < lane.size(); ++i) {
        const Vec2 d = lane[i] - lane[i - 1];
        double delta = std::fabs(headingNear(line, (lane[i - 1] + lane[i]) * 0.5) - std::atan2(d.y, d.x));
        if (delta > kPi) delta = 2 * kPi - delta;
        if (delta > headingSlack) return false;
    }
    return true;
}

std::vector<Section> crossSections(const std::vector<Unit>& units, const std::vector<bool>& alone) {
    std::unordered_map<NodePair, std::vector<std::size_t>, NodePairHash> byRightEdge;
    for (std::size_t u = 0; u < units.size(); ++u) byRightEdge[units[u].rightEdge()].push_back(u);
    std::vector<std::size_t> parent(units.size());
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<std::size_t> leftNeighbour(units.size(), units.size()), rightNeighbourCount(units.size(), 0);
    std::vector<std::size_t> leftCount(units.size(), 0);
    for (std::size_t u = 0; u < units.size(); ++u) {
        auto it = byRightEdge.find(units[u].leftEdge());
        if (it == byRightEdge.end() || alone[units[u].lane.lane]) continue;
        for (std::size_t v : it->second) {
            if (v == u || units[v].lane.lane == units[u].lane.lane || alone[units[v].lane.lane]) continue;
            parent[findRoot(parent, v)] = findRoot(parent, u);
            leftNeighbour[u] = v;
            ++leftCount[u];
            ++rightNeighbourCount[v];
        }
    }
    std::map<std::size_t, std::size_t> sectionOfRoot;
    std::vector<Section> sections;
    for (std::size_t u = 0; u < units.size(); ++u) {
        auto [it, fresh] = sectionOfRoot.emplace(findRoot(parent, u), sections.size());
        if (fresh) sections.emplace_back();
        sections[it->second].units.push_back(u);
    }
    for (Section& section : sections) {
        // One row: every unit has at most one neighbour each side, and one unit none on its left.
        bool row = true;
        std::size_t leftmost = units.size();
        for (std::size_t u : section.units) {
            row = row && leftCount[u] <= 1 && rightNeighbourCount[u] <= 1;
            if (leftCount[u] == 0) leftmost = leftmost == units.size() ? u : units.size() + 1;
        }
        if (!row || leftmost >= units.size()) continue;
        std::unordered_map<std::size_t, std::size_t> rightOf;
        for (std::size_t u : section.units)
            if (leftCount[u] == 1) rightOf[leftNeighbour[u]] = u;
        std::vector<std::size_t> ordered{leftmost};
        for (auto it = rightOf.find(leftmost); it != rightOf.end() && ordered.size() <= section.units.size();
             it = rightOf.find(it->second))
            ordered.push_back(it->second);
        if (ordered.size() != section.units.size()) continue;
        section.units = std::move(ordered);
        section.row = true;
    }
    return sections;
}

// The part of a polyline between two distances along it.
std::vector<Vec2> cutPolyline(const std::vector<Vec2>& line, double from, double to) {
    if (from <= 0 && to >= polylineLength(line)) return line;
    std::vector<Vec2> part;
    double walked = 0;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const double step = distance(line[i - 1], line[i]);
        const auto at = [&](double s) { return line[i - 1] + (line[i] - line[i - 1]) * ((s - walked) / step); };
        if (step > 0 && part.empty() && walked + step > from) part.push_back(at(std::max(from, walked)));
        if (!part.empty() && walked + step >= to) {
            if (step > 0) part.push_back(at(to));
            break;
        }
        if (!part.empty()) part.push_back(line[i]);
        walked += step;
    }
    return part.size() >= 2 ? part : line;
}

// How far along the line from its start it stays within `radius` of `centre` (0 if it starts
// outside): where it leaves the circle, walked along the line.
double lengthWithin(const std::vector<Vec2>& line, Vec2 centre, double radius) {
    if (line.empty() || !(distance(line.front(), centre) < radius)) return 0;
    double walked = 0;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const Vec2 d = line[i] - line[i - 1], from = line[i - 1] - centre;
        const double step = std::sqrt(dot(d, d));
        if (distance(line[i], centre) >= radius && step > 0) {
            // The segment's point at radius: the root of |from + t d| = radius in (0, 1].
            const double a = dot(d, d), b = 2 * dot(d, from), c = dot(from, from) - radius * radius;
            const double t = (-b + std::sqrt(std::max(0.0, b * b - 4 * a * c))) / (2 * a);
            return walked + std::clamp(t, 0.0, 1.0) * step;
        }
        walked += step;
    }
    return walked;
}

void append(std::vector<Vec2>& line, const std::vector<Vec2>& part) {
    auto from = part.begin();
    if (!line.empty() && from != part.end() && distance(line.back(), *from) < 1e-6) ++from;
    line.insert(line.end(), from, part.end());
}

}  // namespace

LinkAssignment groupLinks(const std::vector<const Lanelet*>& lanes, const std::vector<CentreLine>& centres,
                          const std::vector<bool>& alone, double tolerance, double maxStep) {
    std::vector<Unit> units;
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        units.push_back({{i, false}, &lanes[i]->left, &lanes[i]->right, false});
        if (lanes[i]->bidirectional) units.push_back({{i, true}, &lanes[i]->left, &lanes[i]->right, true});
    }
    // A lane stacked on another's bounds (the same ends, the same way: a duplicate drawing)
    // takes the other's link and plays no part in forming links.
    std::unordered_map<std::pair<NodePair, NodePair>, std::size_t, EdgePairHash> firstOnBounds;
    std::vector<std::size_t> twinOf(units.size());
    std::vector<Unit> primary;
    std::vector<std::size_t> primaryIndex(units.size());
    for (std::size_t u = 0; u < units.size(); ++u) {
        auto [it, fresh] = firstOnBounds.emplace(std::make_pair(units[u].leftEdge(), units[u].rightEdge()), u);
        twinOf[u] = it->second;
        if (fresh) {
            primaryIndex[u] = primary.size();
            primary.push_back(units[u]);
        }
    }
    std::vector<Unit> stacked;
    for (std::size_t u = 0; u < units.size(); ++u)
        if (twinOf[u] != u) stacked.push_back(units[u]);
    std::vector<std::size_t> twins;
    for (std::size_t u = 0; u < units.size(); ++u)
        if (twinOf[u] != u) twins.push_back(primaryIndex[twinOf[u]]);
    units = std::move(primary);
    std::vector<Section> sections;
    for (Section& section : crossSections(units, alone)) {
        if (section.units.size() > 1 && section.row) {
            section.line = computeCentreLine(units[section.units.front()].leftPoints(),
                                             units[section.units.back()].rightPoints(), tolerance, maxStep)
                               .points;
            bool followed = section.line.size() >= 2;
            for (std::size_t k = 0; k < section.units.size() && followed; ++k)
                followed = followsLanes(section.line, centreOf(units[section.units[k]], centres));
            if (followed) {
                sections.push_back(std::move(section));
                continue;
            }
        }
        for (std::size_t u : section.units) sections.push_back({{u}, true, centreOf(units[u], centres)});
    }
    std::vector<std::size_t> sectionOf(units.size());
    for (std::size_t s = 0; s < sections.size(); ++s)
        for (std::size_t u : sections[s].units) sectionOf[u] = s;

    std::unordered_map<NodePair, std::vector<std::size_t>, NodePairHash> startingAt, endingAt;
    for (std::size_t u = 0; u < units.size(); ++u) {
        startingAt[units[u].cut(false)].push_back(u);
        endingAt[units[u].cut(true)].push_back(u);
    }
    const auto others = [](const std::vector<std::size_t>* list, std::size_t self) {
        std::vector<std::size_t> result;
        if (list)
            for (std::size_t v : *list)
                if (v != self) result.push_back(v);
        return result;
    };
    const auto find = [](const auto& map, const NodePair& key) {
        auto it = map.find(key);
        return it == map.end() ? nullptr : &it->second;
    };
    // The next cross-section of the same lane group, or none.
    const auto nextSection = [&](std::size_t s) -> std::optional<std::size_t> {
        std::optional<std::size_t> next;
        for (std::size_t u : sections[s].units) {
            const std::vector<std::size_t> successors = others(find(startingAt, units[u].cut(true)), u);
            if (successors.size() != 1) return std::nullopt;
            const std::size_t t = sectionOf[successors[0]];
            if (t == s || (next && *next != t)) return std::nullopt;
            next = t;
            if (others(find(endingAt, units[successors[0]].cut(false)), successors[0]).size() != 1) return std::nullopt;
        }
        if (!next || sections[*next].units.size() != sections[s].units.size()) return std::nullopt;
        for (std::size_t t : {s, *next})
            for (std::size_t u : sections[t].units)
                if (alone[units[u].lane.lane]) return std::nullopt;
        return next;
    };
    std::vector<std::optional<std::size_t>> next(sections.size());
    std::vector<bool> hasPrevious(sections.size(), false);
    for (std::size_t s = 0; s < sections.size(); ++s) {
        next[s] = nextSection(s);
        if (next[s]) hasPrevious[*next[s]] = true;
    }

    LinkAssignment result;
    result.linkOf.assign(lanes.size(), 0);
    result.reversedLinkOf.assign(lanes.size(), 0);
    std::vector<bool> done(sections.size(), false);
    // Chains start at a cross-section with none before it; what is left over lies on rings.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t start = 0; start < sections.size(); ++start) {
            if (done[start] || (pass == 0 && hasPrevious[start])) continue;
            LinkGroup link;
            link.width = sections[start].units.size();
            for (std::optional<std::size_t> s = start; s && !done[*s]; s = next[*s]) {
                done[*s] = true;
                for (std::size_t u : sections[*s].units) {
                    link.members.push_back(units[u].lane);
                    (units[u].lane.reversed ? result.reversedLinkOf : result.linkOf)[units[u].lane.lane] =
                        result.links.size();
                }
                append(link.line, sections[*s].line);
            }
            result.links.push_back(std::move(link));
        }
    // Where one link follows another, each line stops short of the other: a pose at the change
    // on a lane of either link (the lanes beside the one that goes on included) lies as near its
    // own link's line as the other's end, and nearer once it has left the change behind. Measured
    // as the crow flies, so that a turn's line, which comes back towards the change, stops short
    // enough.
    const auto linkOfUnit = [&](std::size_t u) {
        return (units[u].lane.reversed ? result.reversedLinkOf : result.linkOf)[units[u].lane.lane];
    };
    const auto reversedLine = [&](std::size_t link) {
        std::vector<Vec2> line = result.links[link].line;
        std::reverse(line.begin(), line.end());
        return line;
    };
    std::vector<double> trimStart(result.links.size(), 0), trimEnd(result.links.size(), 0);
    for (std::size_t u = 0; u < units.size(); ++u) {
        const std::size_t from = linkOfUnit(u);
        for (std::size_t v : others(find(startingAt, units[u].cut(true)), u)) {
            const std::size_t to = linkOfUnit(v);
            if (to == from) continue;
            const std::vector<Vec2>& fromLine = result.links[from].line;
            const std::vector<Vec2>& toLine = result.links[to].line;
            const std::vector<Vec2> fromBackwards = reversedLine(from);
            // The lane that goes on: at the change it lies beside both lines.
            const Vec2 cut = centreOf(units[u], centres).back();
            const double radius = std::hypot(distanceToPolyline(cut, fromLine),
                                             distanceToPolyline(centreOf(units[v], centres).front(), toLine));
            trimEnd[from] = std::max(trimEnd[from], lengthWithin(fromBackwards, cut, radius));
            trimStart[to] = std::max(trimStart[to], lengthWithin(toLine, cut, radius));
            // The lanes beside it, where they start and end at the change.
            for (std::size_t k : sections[sectionOf[v]].units) {
                const Vec2 start = centreOf(units[k], centres).front();
                trimEnd[from] =
                    std::max(trimEnd[from], lengthWithin(fromBackwards, start, distanceToPolyline(start, toLine)));
            }
            for (std::size_t j : sections[sectionOf[u]].units) {
                const Vec2 end = centreOf(units[j], centres).back();
                trimStart[to] = std::max(trimStart[to], lengthWithin(toLine, end, distanceToPolyline(end, fromLine)));
            }
        }
    }
    // A short link between two others may need most of its length trimmed; its middle fifth stays.
    for (std::size_t l = 0; l < result.links.size(); ++l) {
        std::vector<Vec2>& line = result.links[l].line;
        const double length = polylineLength(line), most = 0.4 * length;
        line = cutPolyline(line, std::min(trimStart[l], most), length - std::min(trimEnd[l], most));
    }
    for (std::size_t k = 0; k < stacked.size(); ++k) {
        const DrivenLane& twin = units[twins[k]].lane;
        const std::size_t link = (twin.reversed ? result.reversedLinkOf : result.linkOf)[twin.lane];
        (stacked[k].lane.reversed ? result.reversedLinkOf : result.linkOf)[stacked[k].lane.lane] = link;
        result.links[link].members.push_back(stacked[k].lane);
    }
    for (std::size_t i = 0; i < lanes.size(); ++i)
        if (!lanes[i]->bidirectional) result.reversedLinkOf[i] = result.linkOf[i];
    return result;
}

}  // namespace egomap::import::lanelet2
