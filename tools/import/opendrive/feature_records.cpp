#include "opendrive/feature_records.h"

#include <algorithm>
#include <cmath>

#include "opendrive/odr_codes.h"
#include "opendrive/road_positions.h"

namespace egomap::import::odr {

namespace {

std::vector<int> idsOf(const std::vector<LaneAtS>& lanes) {
    std::vector<int> ids;
    ids.reserve(lanes.size());
    for (const LaneAtS& l : lanes) ids.push_back(l.egomap_id);
    return ids;
}

// A line across the lanes at s, from the outermost border on one side to the other's.
std::vector<Point> lineAcross(const ImportedRoad& road, double s, const std::vector<LaneAtS>& lanes) {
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

// A road-mark stop line's own line: the longer middle line of its rectangle, or the two
// corners of its outline farthest apart.
std::vector<Point> markLine(const ImportedRoad& road, const Object& object) {
    if (object.outline.empty() && object.has_size && (object.length > 0 || object.width > 0)) {
        const Vec2 c = pointAt(road.line, object.s, object.t);
        double heading = road.line.at(object.s).hdg + object.hdg;
        double half = object.length / 2;
        if (object.width > object.length) {
            heading += 1.5707963267948966;
            half = object.width / 2;
        }
        const double dx = half * std::cos(heading), dy = half * std::sin(heading);
        return {Point(c.x - dx, c.y - dy, 0.0), Point(c.x + dx, c.y + dy, 0.0)};
    }
    const std::vector<Point> outline = objectOutline(road, object);
    std::vector<Point> best;
    double longest = -1;
    for (std::size_t i = 0; i < outline.size(); ++i)
        for (std::size_t j = i + 1; j < outline.size(); ++j) {
            const double d = std::hypot(outline[i].x - outline[j].x, outline[i].y - outline[j].y);
            if (d > longest) longest = d, best = {outline[i], outline[j]};
        }
    return best;
}

std::string nameOf(const ImportedRoad& road, const std::string& element) { return road.road->id + "/" + element; }

}  // namespace

void addSignals(const ImportedRoad& road, const LaneFilter& filter, FeatureIds& ids, ImportedMap& map,
                ImportReport& report) {
    for (const Signal& signal : road.road->signals) {
        const std::string source = nameOf(road, signal.id);
        if (signal.dynamic) {
            TrafficlightInfo light;
            light.trafficlight_id = ids.trafficlights.assign();
            light.trafficlight_ref_link = road.link_id;
            light.trafficlight_ref_lane = idsOf(lanesFor(road, filter, signal.s, signal.validity, signal.orientation));
            light.trafficlight_type = trafficLightType(signal);
            light.trafficlight_head = {1};
            light.trafficlight_coords = {pointOf(road, signal.s, signal.t)};
            map.trafficlights.push_back({std::move(light), source});
        } else if (signal.type == kStopLineSignal) {
            const std::vector<LaneAtS> lanes = lanesFor(road, filter, signal.s, signal.validity, signal.orientation);
            if (lanes.empty()) {
                report.skipped("signal", source, "a stop line with no imported lane at its s");
                continue;
            }
            StoplineInfo line;
            line.stopline_id = ids.stoplines.assign();
            line.stopline_ref_link = road.link_id;
            line.stopline_ref_lane = idsOf(lanes);
            line.stopline_coords = lineAcross(road, signal.s, lanes);
            map.stoplines.push_back({std::move(line), source});
        } else {
            SignalInfo sign;
            sign.sign_id = ids.signs.assign();
            sign.sign_type = signCode(signal.type);
            sign.sign_type1 = signCode(signal.subtype);
            sign.sign_ref_link = road.link_id;
            sign.sign_coords = {pointOf(road, signal.s, signal.t)};
            map.signs.push_back({std::move(sign), source});
        }
    }
}

void addObjects(const ImportedRoad& road, const LaneFilter& filter, FeatureIds& ids, ImportedMap& map,
                ImportReport& report) {
    for (const Object& object : road.road->objects) {
        const std::string source = nameOf(road, object.id);
        if (isCrosswalk(object)) {
            std::vector<Point> outline = objectOutline(road, object);
            if (!object.outline.empty() && object.outline.size() < 3 && outline.size() >= 3)
                report.flawed("object", source,
                              "its outline has fewer than three corners; its length and width are used");
            if (outline.size() < 3) {
                report.skipped("object", source, "a crosswalk with neither an outline nor a length and width");
                continue;
            }
            CrosswalkInfo cross;
            cross.cross_id = ids.crosswalks.assign();
            cross.cross_coords = std::move(outline);
            map.crosswalks.push_back({std::move(cross), source});
        } else if (isStopLineMark(object)) {
            std::vector<Point> points = markLine(road, object);
            const std::vector<LaneAtS> lanes = lanesFor(road, filter, object.s, object.validity, "");
            if (points.size() < 2) {
                if (lanes.empty()) {
                    report.skipped("object", source, "a stop line with no size and no imported lane at its s");
                    continue;
                }
                points = lineAcross(road, object.s, lanes);
            }
            StoplineInfo line;
            line.stopline_id = ids.stoplines.assign();
            line.stopline_ref_link = road.link_id;
            line.stopline_ref_lane = idsOf(lanes);
            line.stopline_coords = std::move(points);
            map.stoplines.push_back({std::move(line), source});
        } else if (isArrowMark(object)) {
            std::vector<Point> outline = objectOutline(road, object);
            if (outline.empty()) outline = {pointOf(road, object.s, object.t)};
            ArrowInfo arrow;
            arrow.arrow_id = ids.arrows.assign();
            arrow.arrow_ref_lane = laneUnder(road, filter, object.s, object.t);
            arrow.arrow_direction = arrowDirections(object);
            arrow.arrow_coords = std::move(outline);
            map.arrows.push_back({std::move(arrow), source});
        } else {
            report.unsupported("objects of other types (no table for them)", "road " + road.road->id);
        }
    }
}

}  // namespace egomap::import::odr
