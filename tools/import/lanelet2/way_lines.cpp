/*
 * Resolves ways into polylines and keeps the reason for those that cannot be resolved. resolveWays
 * enters a way in lines or in unusable, and the lookups read these two maps. Positions are copied
 * as the nodes hold them at that moment, so the nodes must be projected before this runs for the
 * points to be in metres.
 */
#include "lanelet2/way_lines.h"

#include <utility>

namespace egomap::import::lanelet2 {

const WayLine* WayLines::find(const OsmId& id) const {
    auto it = lines.find(id);
    return it == lines.end() ? nullptr : &it->second;
}

std::string WayLines::whyUnusable(const OsmData& data, const OsmId& id) const {
    if (lines.count(id)) return {};
    auto it = unusable.find(id);
    if (it != unusable.end()) return it->second;
    // An id in neither map was not among the live ways that resolveWays saw.
    if (data.ways.deleted.count(id)) return "is deleted";
    return "is missing";
}

namespace {

// Why the node cannot give a way a vertex, empty when it can.
std::string nodeProblem(const OsmData& data, const OsmId& id) {
    if (data.nodes.find(id)) return {};
    if (data.nodes.deleted.count(id)) return "node " + toString(id) + " is deleted";
    if (data.unusableNodes.count(id)) return "node " + toString(id) + " has no usable coordinates";
    return "node " + toString(id) + " is missing";
}

}  // namespace

WayLines resolveWays(const OsmData& data, ImportReport& report) {
    WayLines result;
    for (const OsmWay& way : data.ways.items) {
        std::string why;
        if (way.nodes.size() < 2) why = way.nodes.empty() ? "has no nodes" : "has a single node";
        for (const OsmId& node : way.nodes) {
            // The first problem found is the one reported, which keeps it to one message per way.
            if (!why.empty()) break;
            const std::string problem = nodeProblem(data, node);
            if (!problem.empty()) why = "has a node that cannot be used: " + problem;
        }
        if (!why.empty()) {
            report.skipped("way", toString(way.id), why);
            result.unusable.emplace(way.id, why);
            continue;
        }
        WayLine line;
        line.id = way.id;
        line.nodes = way.nodes;
        // Points into data, so data.ways must stay alive and unchanged while the result is in use.
        line.tags = &way.tags;
        line.points.reserve(way.nodes.size());
        for (const OsmId& node : way.nodes) {
            // Not null: the loop above found each of these nodes.
            const OsmNode* n = data.nodes.find(node);
            line.points.push_back({n->first, n->second});
        }
        result.lines.emplace(way.id, std::move(line));
    }
    return result;
}

std::vector<Vec2> outerOutline(const OsmRelation& multipolygon, const WayLines& ways) {
    std::vector<Vec2> outline;
    // Ways are joined in member order and are not turned round, and a node shared by two of them
    // appears twice. An unusable way is passed over without a message.
    for (const OsmMember& member : multipolygon.members)
        if (member.type == OsmType::way && member.role == "outer")
            if (const WayLine* line = ways.find(member.ref))
                outline.insert(outline.end(), line->points.begin(), line->points.end());
    return outline;
}

}  // namespace egomap::import::lanelet2
