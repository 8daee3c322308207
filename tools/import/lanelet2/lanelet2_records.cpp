/*
 * Translates the lane network, intersections and features into table records. The input refers to
 * lanes and links by index, the tables by id, so link ids are assigned first, then lane ids, and
 * every later record looks its references up in those two tables. A lanelet driven both ways
 * yields two lanes here, with the second id kept apart for the lane graph, which is built last.
 * Each record carries a source text that leads back to the map element it came from.
 */
#include "lanelet2/lanelet2_records.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "compact_ids.h"
#include "lanelet2/lane_codes.h"
#include "lanelet2/lane_relations.h"

namespace egomap::import::lanelet2 {

namespace {

// The import works in the plane, so every height is written as 0.
std::vector<Point> toPoints(const std::vector<Vec2>& points) {
    std::vector<Point> result;
    result.reserve(points.size());
    for (const Vec2& p : points) result.emplace_back(p.x, p.y, 0.0);
    return result;
}

// The lane's speed limit in km/h: its speed_limit tag, else its location's usual limit, else 0.
int laneSpeed(const Lanelet& lanelet, ImportReport& report) {
    // A tag that cannot be read is reported and then treated as if it were absent: an unreadable
    // limit on an urban lanelet gives one message and 50.
    if (const std::string* text = lanelet.tags->find("speed_limit")) {
        if (const std::optional<int> speed = parseSpeed(*text)) return *speed;
        report.flawed("lanelet", toString(lanelet.id), "speed_limit \"" + *text + "\" is not a speed, ignored");
    }
    const std::string location = lanelet.tags->value("location");
    if (location == "urban") return 50;
    if (location == "nonurban") return 100;
    return 0;
}

// A left turn (1) driven backwards is a right turn (2) and the reverse; straight (0) stays as it
// is.
int mirroredTurn(int turn) { return turn == 1 ? 2 : turn == 2 ? 1 : turn; }

}  // namespace

ImportedMap makeRecords(const LaneNetwork& network, const std::vector<Intersection>& intersections,
                        const MapFeatures& features, ImportReport& report) {
    ImportedMap map;
    const std::size_t laneCount = network.lanes.size();
    // One record per lanelet and one more for each driven both ways: 10 lanelets of which 3 are
    // bidirectional make 13 lanes.
    map.lanes.reserve(laneCount + static_cast<std::size_t>(
                                      std::count_if(network.lanes.begin(), network.lanes.end(),
                                                    [](const Lanelet* lanelet) { return lanelet->bidirectional; })));
    map.links.reserve(network.links.size());
    std::vector<bool> inIntersection(network.links.size(), false);
    for (const Intersection& intersection : intersections)
        for (std::size_t lane : intersection.lanes) {
            // Both driving directions of a lane in an intersection mark their link. For a lane
            // driven one way the two indexes are equal, and the second write changes nothing.
            inIntersection[network.linkOf[lane]] = true;
            inIntersection[network.reversedLinkOf[lane]] = true;
        }

    // Links first: lanes name them.
    CompactIds linkIds;
    std::vector<int> linkId(network.links.size());
    for (std::size_t l = 0; l < network.links.size(); ++l) linkId[l] = linkIds.assign();

    CompactIds laneIds;
    std::vector<int> laneId(laneCount);
    // 0 stands for no reversed lane; laneRelations tests for it before it writes the next lanes of
    // the way back.
    std::vector<int> reversedLaneId(laneCount, 0);
    std::vector<int> speed(laneCount);
    for (std::size_t i = 0; i < laneCount; ++i) {
        const Lanelet& lanelet = *network.lanes[i];
        const std::string source = "relation/" + toString(lanelet.id);
        const std::size_t link = network.linkOf[i];
        // Kept for the links below, which need the limits of their members. Working it out again
        // there would report an unreadable tag a second time.
        speed[i] = laneSpeed(lanelet, report);
        LaneInfo lane;
        lane.lane_id = laneId[i] = laneIds.assign();
        lane.lane_coords = toPoints(network.centres[i].points);
        lane.lane_length = polylineLength(network.centres[i].points);
        lane.lane_type = laneTypeCode(lanelet.subtype);
        lane.lane_width = network.centres[i].meanWidth;
        lane.lane_turn = laneTurnCode(*lanelet.tags);
        lane.lane_ref_link = linkId[link];
        lane.lane_speed_max = speed[i];
        lane.lane_speed_min = 0;
        if (lanelet.bidirectional) {
            // The copy must be taken before lane is moved into the map. Length, width, type and
            // speeds hold for both directions; only the id, the order of the points, the turn and
            // the link differ.
            LaneInfo back = lane;
            back.lane_id = reversedLaneId[i] = laneIds.assign();
            std::reverse(back.lane_coords.begin(), back.lane_coords.end());
            back.lane_turn = mirroredTurn(lane.lane_turn);
            back.lane_ref_link = linkId[network.reversedLinkOf[i]];
            map.lanes.push_back({std::move(lane), source});
            map.lanes.push_back({std::move(back), source + "/reversed"});
        } else {
            map.lanes.push_back({std::move(lane), source});
        }
    }

    for (std::size_t l = 0; l < network.links.size(); ++l) {
        const LinkGroup& group = network.links[l];
        // The first member stands for the whole link: its tags give the road class and its id the
        // source. A group must therefore have at least one member.
        const Lanelet& first = *network.lanes[group.members.front().lane];
        RoadInfo link;
        link.link_id = linkId[l];
        link.link_fc = roadClassCode(first.subtype, *first.tags);
        link.link_type = inIntersection[l] ? 1 : 0;
        // The fastest member sets the limit. A lane whose speed is unknown counts as 0 and so
        // cannot lower it: members with 50, 0 and 30 contribute 50.
        for (const DrivenLane& m : group.members) link.link_speed_max = std::max(link.link_speed_max, speed[m.lane]);
        link.link_speed_min = 0;
        link.link_direction = 1;  // each link is one driving direction
        link.link_lanenum = static_cast<int>(group.width);
        link.link_coords = toPoints(group.line);
        map.links.push_back(
            {std::move(link), "relation/" + toString(first.id) + (group.members.front().reversed ? "/reversed" : "")});
    }

    // Gives the ids of the lanes as drawn; the reversed lane of a lanelet driven both ways is not
    // listed.
    const auto laneIdList = [&](const std::vector<std::size_t>& lanes) {
        std::vector<int> ids;
        ids.reserve(lanes.size());
        for (std::size_t lane : lanes) ids.push_back(laneId[lane]);
        return ids;
    };
    // -1 where there is none, as the tables say "none" (0 would name a link that is not there).
    const auto linkOfFirst = [&](const std::vector<std::size_t>& lanes) {
        return lanes.empty() ? -1 : linkId[network.linkOf[lanes.front()]];
    };

    CompactIds interIds;
    for (const Intersection& intersection : intersections) {
        InterInfo inter;
        inter.inter_id = interIds.assign();
        // Entry links arrive as indexes into network.links and are written as ids, in the same
        // order.
        for (std::size_t link : intersection.entryLinks) inter.inter_ref_link.push_back(linkId[link]);
        inter.inter_type = 1;
        inter.inter_in_shape = 0;
        inter.inter_coords = toPoints(intersection.outline);
        map.inters.push_back({std::move(inter), intersection.source});
    }
    CompactIds crossIds;
    for (const CrosswalkFeature& crosswalk : features.crosswalks) {
        CrosswalkInfo cross;
        cross.cross_id = crossIds.assign();
        cross.cross_coords = toPoints(crosswalk.outline);
        map.crosswalks.push_back({std::move(cross), crosswalk.source});
    }
    // The lanes of a feature split by their link, in the order the links first come: the table
    // holds one link a record, so a stop line across lanes of several links is a record each.
    const auto byLink = [&](const std::vector<std::size_t>& lanes) {
        // The two vectors run in parallel: groups[k] holds the lanes of links[k]. Lanes 4, 7, 5 on
        // links 2, 3, 2 become the groups {4, 5} and {7}.
        std::vector<std::vector<std::size_t>> groups;
        std::vector<std::size_t> links;
        for (std::size_t lane : lanes) {
            const std::size_t link = network.linkOf[lane];
            const auto at = std::find(links.begin(), links.end(), link);
            if (at == links.end()) {
                links.push_back(link);
                groups.push_back({lane});
            } else {
                groups[static_cast<std::size_t>(at - links.begin())].push_back(lane);
            }
        }
        // A stop line without lanes still gets one record, with link -1 and an empty lane list;
        // without this empty group the loop below would drop it.
        if (groups.empty()) groups.emplace_back();
        return groups;
    };
    CompactIds stopIds;
    for (const StopLineFeature& feature : features.stopLines)
        for (const std::vector<std::size_t>& lanes : byLink(feature.lanes)) {
            // Records split from one stop line share its source and its full line, but each has an
            // id of its own.
            StoplineInfo line;
            line.stopline_id = stopIds.assign();
            line.stopline_ref_link = linkOfFirst(lanes);
            line.stopline_ref_lane = laneIdList(lanes);
            line.stopline_coords = toPoints(feature.line);
            map.stoplines.push_back({std::move(line), feature.source});
        }
    CompactIds lightIds;
    for (const LightFeature& feature : features.lights) {
        TrafficlightInfo light;
        light.trafficlight_id = lightIds.assign();
        // Unlike a stop line, a light stays one record: it lists all its lanes but names only the
        // link of the first.
        light.trafficlight_ref_link = linkOfFirst(feature.lanes);
        light.trafficlight_ref_lane = laneIdList(feature.lanes);
        light.trafficlight_type = feature.type;
        light.trafficlight_head = {1};
        light.trafficlight_coords = toPoints({feature.at});
        map.trafficlights.push_back({std::move(light), feature.source});
    }
    CompactIds signIds;
    for (const SignFeature& feature : features.signs) {
        SignalInfo sign;
        sign.sign_id = signIds.assign();
        sign.sign_type = feature.type;
        sign.sign_type1 = feature.type1;
        sign.sign_ref_link = linkOfFirst(feature.lanes);
        sign.sign_coords = toPoints({feature.at});
        map.signs.push_back({std::move(sign), feature.source});
    }
    CompactIds arrowIds;
    for (const ArrowFeature& feature : features.arrows) {
        ArrowInfo arrow;
        arrow.arrow_id = arrowIds.assign();
        // The lane is optional here; testing it first keeps an arrow without one from reading an
        // empty value, and -1 marks it in the table.
        arrow.arrow_ref_lane = feature.lane ? laneId[*feature.lane] : -1;
        arrow.arrow_direction = feature.directions;
        arrow.arrow_coords = toPoints(feature.outline);
        map.arrows.push_back({std::move(arrow), feature.source});
    }
    // Comes after the lane loop because it needs both id tables complete: a relation may name a
    // lane that stands later in the file.
    map.lane_graph = laneRelations(network, laneId, reversedLaneId);
    return map;
}

}  // namespace egomap::import::lanelet2
