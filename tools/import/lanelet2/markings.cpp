/*
 * Adds the map's crosswalks and painted arrows to the features. Crosswalks come from two sources,
 * first the lanelets of that subtype and then the multipolygon relations, and both are named by
 * their relation id. Arrows are ways, each placed in a lane by the mean of its points and given
 * the directions its subtype spells out.
 */
#include "lanelet2/features.h"
#include "lanelet2/lane_locator.h"
#include "lanelet2/plane_geometry.h"

namespace egomap::import::lanelet2 {

namespace {

// straight 0, left 1, right 2, U-turn 3, for each part of an arrow's subtype ("straight_left").
std::vector<int> arrowDirections(const std::string& subtype) {
    // Parts that match no direction are dropped, so "u_turn" gives just 3, from its "u", and an
    // empty subtype gives an empty list.
    std::vector<int> directions;
    std::size_t start = 0;
    // Equality is allowed for an empty last part; the step past the separator, or past the end, is
    // what ends the loop.
    while (start <= subtype.size()) {
        std::size_t end = subtype.find('_', start);
        if (end == std::string::npos) end = subtype.size();
        const std::string part = subtype.substr(start, end - start);
        if (part == "straight")
            directions.push_back(0);
        else if (part == "left")
            directions.push_back(1);
        else if (part == "right")
            directions.push_back(2);
        else if (part == "u" || part == "uturn")
            directions.push_back(3);
        start = end + 1;
    }
    return directions;
}

}  // namespace

void collectMarkings(const OsmData& data, const WayLines& ways, const std::vector<Lanelet>& lanelets,
                     const LaneNetwork& network, ImportReport& report, MapFeatures& features) {
    for (const Lanelet& lanelet : lanelets)
        if (lanelet.subtype == "crosswalk")
            features.crosswalks.push_back({"relation/" + toString(lanelet.id), laneletOutline(lanelet)});
    for (const OsmRelation& relation : data.relations.items) {
        if (relation.tags.value("type") != "multipolygon" || relation.tags.value("subtype") != "crosswalk") continue;
        const std::vector<Vec2> outline = outerOutline(relation, ways);
        // Fewer than three points enclose no area.
        if (outline.size() < 3) {
            report.skipped("crosswalk area", "relation " + toString(relation.id), "no usable outer ways");
            continue;
        }
        features.crosswalks.push_back({"relation/" + toString(relation.id), outline});
    }
    const LaneLocator locator(network);
    for (const OsmWay& way : data.ways.items) {
        if (way.tags.value("type") != "arrow") continue;
        const WayLine* line = ways.find(way.id);
        if (!line) continue;  // reported with the way
        features.arrows.push_back({"way/" + toString(way.id), line->points, locator.laneAt(meanPoint(line->points)),
                                   arrowDirections(way.tags.value("subtype"))});
    }
}

}  // namespace egomap::import::lanelet2
