/*
 * Turns the signals and objects of imported OpenDRIVE roads into traffic light, sign, stop line,
 * crosswalk and arrow records. Work is in two stages. addRoad takes one road at a time:
 * crosswalks, arrows and painted signs go into the map at once, while lights, signal signs and
 * stop lines wait in queues with the approaches they are meant for. finish then resolves those
 * approaches to links and lanes and writes the queued records. It must come after the last
 * addRoad, since an approach may lie on a road added later and a signal may be referenced from
 * another road.
 */
#include "opendrive/feature_records.h"

#include <algorithm>
#include <cmath>

#include "opendrive/odr_codes.h"

namespace egomap::import::odr {

namespace {

// A line across the lanes at s, from the outermost border on one side to the other's.
std::vector<Point> lineAcross(const ImportedRoad& road, double s, const std::vector<LaneAtS>& lanes) {
    // The infinities let the first lane's borders replace both values, so the caller must pass at
    // least one lane. Lanes with borders 0 to -3.5 and -3.5 to -7 give lo = -7 and hi = 0,
    // whichever border is the inner one.
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (const LaneAtS& l : lanes) {
        lo = std::min({lo, l.borders.inner, l.borders.outer});
        hi = std::max({hi, l.borders.inner, l.borders.outer});
    }
    const Vec2 a = pointAt(road.line, s, lo), b = pointAt(road.line, s, hi);
    return {Point(a.x, a.y, 0.0), Point(b.x, b.y, 0.0)};
}

Point pointOf(const ImportedRoad& road, double s, double t) {
    const Vec2 p = pointAt(road.line, s, t);
    return {p.x, p.y, 0.0};
}

// The two points farthest apart.
std::vector<Point> farthestPair(const std::vector<Point>& points) {
    std::vector<Point> best;
    // Below any distance, so that two coinciding points still make a pair. Fewer than two points
    // give an empty result, and on a tie the first pair found stays.
    double longest = -1;
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t j = i + 1; j < points.size(); ++j) {
            const double d = std::hypot(points[i].x - points[j].x, points[i].y - points[j].y);
            if (d > longest) longest = d, best = {points[i], points[j]};
        }
    return best;
}

// A stop-line mark's own line: the two corners of its outline farthest apart (an outline of
// two corners is the line itself), else the longer middle line of its rectangle.
std::vector<Point> markLine(const ImportedRoad& road, const Object& object) {
    std::vector<Point> corners;
    if (object.outline.size() == 2) {
        // Works on a copy, since the road's object must keep its size.
        Object line = object;
        line.has_size = false;  // its corners, not its rectangle
        corners = objectOutline(road, line);
    } else if (!object.outline.empty() || !object.has_size) {
        corners = objectOutline(road, object);
    }
    // Reached with no corners when the object has only a size, or when its outline gave no points.
    if (corners.empty() && object.has_size && (object.length > 0 || object.width > 0)) {
        const Vec2 c = pointAt(road.line, object.s, object.t);
        double heading = road.line.at(object.s).hdg + object.hdg;
        double half = object.length / 2;
        // The length lies along the heading and the width across it. A mark 0.3 long and 3.5 wide
        // is turned by a quarter and gets half = 1.75, so its line is 3.5 long and centred on the
        // object.
        if (object.width > object.length) {
            heading += 1.5707963267948966;
            half = object.width / 2;
        }
        const double dx = half * std::cos(heading), dy = half * std::sin(heading);
        return {Point(c.x - dx, c.y - dy, 0.0), Point(c.x + dx, c.y + dy, 0.0)};
    }
    // Empty when there are fewer than two corners; addObjects then draws the line across the lanes
    // instead.
    return farthestPair(corners);
}

// A stop line crosses a handful of lanes; a file whose junction roads lie in heaps must not
// make one line into thousands of records.
constexpr std::size_t kMostStoplineParts = 64;

// Road "12" and object "5" give "12/5". Signal and object ids are thus told apart by road, and
// finish joins the parts of one stop line by this name.
std::string nameOf(const ImportedRoad& road, const std::string& element) { return road.road->id + "/" + element; }

// An object's class in the summary: its name, else its type.
std::string classOf(const Object& object) {
    if (!object.name.empty()) return object.name;
    return object.type.empty() ? "unnamed" : object.type;
}

}  // namespace

// Lists the imported lanes at both ends of a road, each with its link and direction, for resolve
// to look up when another road's feature is meant for traffic arriving from here.
RoadEnds endsOf(const ImportedRoad& road) {
    RoadEnds ends;
    const Road& r = *road.road;
    // The first and the last section that hold an imported lane.
    std::vector<std::vector<RoadEnds::LaneEnd>> by_section;
    for (std::size_t si = 0; si < r.sections.size(); ++si) {
        std::vector<RoadEnds::LaneEnd> lanes;
        for (const LaneSlot& slot : lanesOf(r.sections[si])) {
            const Lane& lane = slot.lane();
            const int id = road.lane_ids[si].find(lane.id);
            // Id 0 means that the lane was not imported.
            if (id == 0) continue;
            const bool along = runsAlongS(r, lane);
            lanes.push_back({lane.id, id, road.linkOf(along), along});
        }
        // A section without imported lanes is passed over, so an end is described by the nearest
        // section that has some. With a single such section, start and end are the same list.
        if (!lanes.empty()) by_section.push_back(std::move(lanes));
    }
    if (!by_section.empty()) {
        ends.start = by_section.front();
        ends.end = by_section.back();
    }
    return ends;
}

// Makes one target per lane. Its link and lane are the road's own; in a junction the target also
// names the road that traffic comes from, because a light or stop line there governs the incoming
// road, not the connecting one.
std::vector<ApproachTarget> approachesOf(const ImportedRoad& road, const std::vector<LaneAtS>& lanes) {
    std::vector<ApproachTarget> targets;
    const Road& r = *road.road;
    for (const LaneAtS& lane : lanes) {
        ApproachTarget t;
        t.link = road.linkOf(lane.along);
        t.lanes = {lane.egomap_id};
        // Traffic along s enters the road from its predecessor, traffic against s from its
        // successor.
        const RoadLink& from = lane.along ? r.predecessor : r.successor;
        if (r.inJunction() && from.is_road) {
            t.road = from.id;
            t.at_end = from.at_end;
            t.odr_lane = lane.upstream_lane;
        }
        targets.push_back(std::move(t));
    }
    return targets;
}

// Turns targets into pairs of link and lanes, one pair per link in the order first met, with no
// lane listed twice. The incoming road is tried first and the target's own link is the fallback.
// Needs ends_ to hold the roads that targets name.
std::vector<std::pair<int, std::vector<int>>> FeatureRecords::resolve(
    const std::vector<ApproachTarget>& targets) const {
    std::vector<std::pair<int, std::vector<int>>> approaches;
    auto add = [&](int link, const std::vector<int>& lanes) {
        auto it = std::find_if(approaches.begin(), approaches.end(), [&](const auto& a) { return a.first == link; });
        if (it == approaches.end()) it = approaches.insert(approaches.end(), {link, {}});
        for (int lane : lanes)
            if (std::find(it->second.begin(), it->second.end(), lane) == it->second.end()) it->second.push_back(lane);
    };
    for (const ApproachTarget& t : targets) {
        bool found = false;
        if (const auto ends = ends_.find(t.road); !t.road.empty() && ends != ends_.end()) {
            // Traffic arriving at a road's end drove along s on it; at its start, against s.
            for (const RoadEnds::LaneEnd& l : t.at_end ? ends->second.end : ends->second.start) {
                // For a target at the end of a road with odr_lane -1, lane -1 running along s is
                // taken, while lane -2 and a lane running against s are passed over. An odr_lane
                // of 0 accepts each lane of the right direction.
                if (l.along != t.at_end || (t.odr_lane != 0 && l.odr_id != t.odr_lane)) continue;
                add(l.link, {l.lane_id});
                found = true;
            }
        }
        // Used when the target names no road, the road is not in ends_, or no lane there matched.
        // A link of 0 drops the target, so the result can be empty and the feature then gets no
        // record.
        if (!found && t.link != 0) add(t.link, t.lanes);
    }
    return approaches;
}

void FeatureRecords::addRoad(const ImportedRoad& road, ImportedMap& map, ImportReport& report) {
    ends_.emplace(road.road->id, endsOf(road));
    addSignals(road, report);
    addObjects(road, map, report);
}

// Cuts a stop line into one part per crossed lane, kept to one side of the road, each with that
// lane's target. With no lanes the line stays whole and is aimed at the link along s; in a
// junction it also carries the junction's id, which tells finish to search the other roads.
std::vector<FeatureRecords::Waiting<StoplineInfo>> FeatureRecords::stoplineParts(
    const ImportedRoad& road, const std::string& source, const std::vector<LaneCrossing>& lanes,
    const std::vector<Point>& points) const {
    std::vector<Waiting<StoplineInfo>> parts;
    for (const LaneCrossing& crossing : oneSide(lanes)) {
        Waiting<StoplineInfo> line;
        line.record.source_id = source;
        line.record.record.stopline_coords = partAcross(road, crossing.s, crossing.lane.borders, points[0], points[1]);
        line.targets = approachesOf(road, {crossing.lane});
        parts.push_back(std::move(line));
    }
    if (!parts.empty()) return parts;
    Waiting<StoplineInfo> line;
    line.record.source_id = source;
    line.record.record.stopline_coords = points;
    // The empty road name makes resolve go straight to the link; no lanes are listed with it.
    line.targets.push_back({road.linkOf(true), {}, "", false, 0});
    if (road.road->inJunction()) line.junction = road.road->junction;
    parts.push_back(std::move(line));
    return parts;
}

// Queues the road's signals by kind and notes which approaches its references give to signals,
// which may stand on other roads.
void FeatureRecords::addSignals(const ImportedRoad& road, ImportReport& report) {
    for (const SignalReference& reference : road.road->references) {
        const std::vector<LaneAtS> lanes =
            lanesFor(road, filter_, reference.s, reference.validity, reference.orientation);
        std::vector<ApproachTarget> targets = approachesOf(road, lanes);
        // References to one signal from several roads add up here. A reference that covers no
        // imported lane leaves an empty list, which finish treats as no reference.
        auto& named = referenced_[reference.id];
        named.insert(named.end(), targets.begin(), targets.end());
    }
    for (const Signal& signal : road.road->signals) {
        const std::string source = nameOf(road, signal.id);
        if (signal.dynamic) {
            Waiting<TrafficlightInfo> light;
            // Kept without the road's name, because references and controllers name a signal by
            // its bare id.
            light.signal_id = signal.id;
            light.record.source_id = source;
            TrafficlightInfo& info = light.record.record;
            info.trafficlight_type = trafficLightType(signal);
            info.trafficlight_head = {1};
            info.trafficlight_coords = {pointOf(road, signal.s, signal.t)};
            light.targets = approachesOf(road, lanesFor(road, filter_, signal.s, signal.validity, signal.orientation));
            // With no imported lane at its s, the light is meant for the whole link on the side
            // its orientation gives; anything but "-" counts as along s.
            if (light.targets.empty())
                light.targets.push_back({road.linkOf(signal.orientation != "-"), {}, "", false, 0});
            lights_.push_back(std::move(light));
        } else if (signal.type == kStopLineSignal) {
            std::vector<LaneCrossing> lanes;
            for (const LaneAtS& lane : lanesFor(road, filter_, signal.s, signal.validity, signal.orientation))
                lanes.push_back({signal.s, lane});
            // Narrowed before the line is drawn, so that it spans the lanes of one side and not
            // the whole road.
            lanes = oneSide(std::move(lanes));
            if (lanes.empty()) {
                report.skipped("signal", source, "a stop line with no imported lane at its s");
                continue;
            }
            std::vector<LaneAtS> across;
            across.reserve(lanes.size());
            for (const LaneCrossing& l : lanes) across.push_back(l.lane);
            for (auto& part : stoplineParts(road, source, lanes, lineAcross(road, signal.s, across)))
                stoplines_.push_back(std::move(part));
        } else {
            // A sign that signal references name (a stop or yield sign of a junction) is for
            // their approaches, as a light is; else for its road's side.
            Waiting<SignalInfo> sign;
            sign.signal_id = signal.id;
            sign.record.source_id = source;
            sign.record.record.sign_type = signCode(signal.type);
            sign.record.record.sign_type1 = signCode(signal.subtype);
            sign.record.record.sign_coords = {pointOf(road, signal.s, signal.t)};
            sign.targets.push_back({road.linkOf(signal.orientation != "-"), {}, "", false, 0});
            signs_.push_back(std::move(sign));
        }
    }
}

// Sorts each object into the first kind that fits, so the order of the tests decides for an object
// that would pass several. A skipped object leaves by continue and is not counted in taken_.
void FeatureRecords::addObjects(const ImportedRoad& road, ImportedMap& map, ImportReport& report) {
    for (const Object& object : road.road->objects) {
        const std::string source = nameOf(road, object.id);
        const char* into = nullptr;
        if (isCrosswalk(object)) {
            std::vector<Point> outline = objectOutline(road, object);
            // The outline had one or two corners, yet three or more points came back, so they were
            // made from the size.
            if (!object.outline.empty() && object.outline.size() < 3 && outline.size() >= 3)
                report.flawed("object", source,
                              "its outline has fewer than three corners; its length and width are used");
            if (outline.size() < 3) {
                report.skipped("object", source, "a crosswalk with neither an outline nor a length and width");
                continue;
            }
            CrosswalkInfo cross;
            cross.cross_id = ids_.crosswalks.assign();
            cross.cross_coords = std::move(outline);
            map.crosswalks.push_back({std::move(cross), source});
            into = "crosswalks";
        } else if (isStopLineMark(object)) {
            std::vector<Point> points = markLine(road, object);
            if (points.size() < 2) {
                const std::vector<LaneAtS> lanes =
                    lanesFor(road, filter_, object.s, object.validity, object.orientation);
                if (lanes.empty()) {
                    report.skipped("object", source, "a stop line with no size and no imported lane at its s");
                    continue;
                }
                points = lineAcross(road, object.s, lanes);
            }
            // The lanes it crosses near where it stands; in a junction, those of all its roads
            // (they overlap, and a line on one may cross the lanes of others), once all are in.
            std::vector<LaneCrossing> lanes;
            if (!road.road->inJunction()) {
                const double reach = std::hypot(points[1].x - points[0].x, points[1].y - points[0].y) + 10;
                lanes = lanesCrossing(road, filter_, points[0], points[1], object.s - reach, object.s + reach,
                                      crossing_steps_);
            }
            // In a junction lanes is still empty here, so the line is queued whole with the
            // junction's id.
            for (auto& part : stoplineParts(road, source, lanes, points)) stoplines_.push_back(std::move(part));
            into = "stop lines";
        } else if (isArrowMark(object)) {
            std::vector<Point> outline = objectOutline(road, object);
            if (outline.empty()) outline = {pointOf(road, object.s, object.t)};
            ArrowInfo arrow;
            arrow.arrow_id = ids_.arrows.assign();
            const int under = laneUnder(road, filter_, object.s, object.t);
            arrow.arrow_ref_lane = under != 0 ? under : -1;  // -1: the tables' "none"
            arrow.arrow_direction = arrowDirections(object);
            arrow.arrow_coords = std::move(outline);
            map.arrows.push_back({std::move(arrow), source});
            // The limit is 0 for a stop stencil, which then gets the stop marking code and 0 as
            // its sign_type1.
            into = "arrows";
        } else if (const int limit = speedLimitOf(object); limit > 0 || isStopStencil(object)) {
            SignalInfo sign;
            sign.sign_id = ids_.signs.assign();
            sign.sign_type = limit > 0 ? kSpeedLimitSignCode : kStopMarkingSignCode;
            sign.sign_type1 = limit;
            sign.sign_ref_link = road.linkOf(object.orientation != "-");
            sign.sign_coords = {pointOf(road, object.s, object.t)};
            map.signs.push_back({std::move(sign), source});
            into = "signs";
        } else {
            // Leaves into null, so the object is reported as unsupported and not counted as taken.
            report.unsupported("objects named '" + classOf(object) + "' (no table for them)", "road " + road.road->id);
        }
        if (into) {
            Taken& taken = taken_[classOf(object)];
            ++taken.count;
            taken.into = into;
        }
    }
}

// Writes the queued features in three passes: junction stop lines are first split over the
// junction's roads, then signs and lights are written, and last the stop line parts are merged
// into records.
void FeatureRecords::finish(const std::unordered_map<std::string, std::string>& controller_of,
                            const std::vector<ImportedRoad>& junction_roads, ImportedMap& map, ImportReport& report) {
    // Stop lines in junctions: the lanes of the junction's roads they cross.
    std::unordered_map<std::string, std::vector<const ImportedRoad*>> members;
    for (const ImportedRoad& road : junction_roads)
        if (road.road->inJunction()) members[road.road->junction].push_back(&road);
    std::vector<Waiting<StoplineInfo>> lines;
    for (Waiting<StoplineInfo>& line : stoplines_) {
        if (line.junction.empty() || crossing_steps_ == 0) {  // (the search's budget spent: as it stands)
            lines.push_back(std::move(line));
            continue;
        }
        // Refers into line, which must therefore not be moved before the search over the roads is
        // done.
        const std::vector<Point>& points = line.record.record.stopline_coords;
        const std::size_t before = lines.size();
        for (const ImportedRoad* road_of_junction : members[line.junction]) {
            const ImportedRoad& road = *road_of_junction;
            // Searched over the road's whole length, since the line's s was measured on another
            // road and means nothing here.
            const std::vector<LaneCrossing> lanes =
                lanesCrossing(road, filter_, points[0], points[1], 0, road.road->length, crossing_steps_);
            if (lanes.empty()) continue;
            for (auto& part : stoplineParts(road, line.record.source_id, lanes, points))
                lines.push_back(std::move(part));
            // Checked after each road, whose parts go in whole: 60 parts and then 8 more make 68,
            // and the search ends there.
            if (lines.size() - before >= kMostStoplineParts) break;
        }
        // No road's lanes were crossed, so the line is kept whole with its own road's link.
        if (lines.size() == before) lines.push_back(std::move(line));
    }
    for (Waiting<SignalInfo>& sign : signs_) {
        const auto named = referenced_.find(sign.signal_id);
        // References win over the sign's own side of the road only if they gave at least one
        // target.
        const bool referenced = named != referenced_.end() && !named->second.empty();
        for (const auto& approach : resolve(referenced ? named->second : sign.targets)) {
            // A copy per approach: a sign that applies to two links becomes two records with the
            // same place and source id but ids of their own.
            Sourced<SignalInfo> record = sign.record;
            record.record.sign_id = ids_.signs.assign();
            record.record.sign_ref_link = approach.first;
            map.signs.push_back(std::move(record));
        }
    }
    for (Waiting<TrafficlightInfo>& light : lights_) {
        const auto named = referenced_.find(light.signal_id);
        const auto approaches =
            resolve(named != referenced_.end() && !named->second.empty() ? named->second : light.targets);
        const auto group = controller_of.find(light.signal_id);
        for (const auto& [link, lanes] : approaches) {
            Sourced<TrafficlightInfo> record = light.record;
            record.record.trafficlight_id = ids_.trafficlights.assign();
            record.record.trafficlight_ref_link = link;
            record.record.trafficlight_ref_lane = lanes;
            // The records made from one light share the group, so they stay tied to the same
            // controller.
            if (group != controller_of.end()) record.group = group->second;
            map.trafficlights.push_back(std::move(record));
        }
    }
    // The parts of a stop line (one per lane it crosses) that lead to one approach make one
    // record, across all their lanes; junction roads that overlap lead to the same lanes.
    std::map<std::pair<std::string, int>, std::size_t> record_of;  // by source and link
    for (Waiting<StoplineInfo>& line : lines) {
        const auto approaches = resolve(line.targets);
        if (approaches.empty()) continue;
        // A part has one target, and the lanes that target can match run the same way on one road
        // and so share a link; there is at most one approach to read.
        const auto& [link, lanes] = approaches.front();
        // Stores the index the record is about to get. An index stays right as map.stoplines
        // grows, where a pointer might not.
        const auto [at, added] = record_of.try_emplace({line.record.source_id, link}, map.stoplines.size());
        if (added) {
            line.record.record.stopline_id = ids_.stoplines.assign();
            line.record.record.stopline_ref_link = link;
            line.record.record.stopline_ref_lane = lanes;
            map.stoplines.push_back(std::move(line.record));
            continue;
        }
        // This reference holds because nothing is added to map.stoplines in the rest of this pass
        // of the loop.
        StoplineInfo& merged = map.stoplines[at->second].record;
        for (int lane : lanes)
            if (std::find(merged.stopline_ref_lane.begin(), merged.stopline_ref_lane.end(), lane) ==
                merged.stopline_ref_lane.end())
                merged.stopline_ref_lane.push_back(lane);
        // Parts from (0,0) to (3.5,0) and from (3.5,0) to (7,0) merge into one line from (0,0) to
        // (7,0). The merged line stays two points however many parts join it.
        std::vector<Point> ends = merged.stopline_coords;
        ends.insert(ends.end(), line.record.record.stopline_coords.begin(), line.record.record.stopline_coords.end());
        merged.stopline_coords = farthestPair(ends);
    }
    for (const auto& [name, taken] : taken_)
        report.note(std::to_string(taken.count) + " " + name + " object" + (taken.count == 1 ? "" : "s") + " → " +
                    taken.into);
    // The waiting entries are used up, and the stop lines among them have been moved from, so none
    // may be written again.
    lights_.clear();
    stoplines_.clear();
    signs_.clear();
}

}  // namespace egomap::import::odr
