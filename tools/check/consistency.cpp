/*
 * Runs over a loaded map table by table and turns what looks wrong into warnings at the line of
 * the record concerned. The ids of links and lanes are gathered first, because later checks test
 * references against them. A table is then searched for repeated ids and bad coordinates and,
 * where it has them, for odd shapes and references; shape and distance are judged only on records
 * whose coordinates passed. A last pass compares the positions of records across tables. The
 * findings share one vector and stand in the order of these calls, while the map is only read.
 */
#include "consistency.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "egomap/geometry/polyline.h"

namespace check {

using namespace egomap;  // the check is written in the run's terms

namespace {

// Collects the findings of one table, each at the line of its record.
struct TableFindings {
    const CheckedMap& map;
    TableId id;
    std::vector<Finding>& out;

    const TableRead& table() const { return map.table(id); }
    void add(std::size_t record, const std::string& code, const std::string& message) const {
        const TableRead& t = table();
        out.emplace_back(t.path, record < t.recordLines.size() ? t.recordLines[record] : 0, Severity::warning, code,
                         message, "");
    }
    std::string name(int recordId) const {
        return std::string(describeTable(id).feature) + " " + std::to_string(recordId);
    }
};

std::string idList(const std::vector<int>& ids) {
    std::string text;
    for (int id : ids) text += (text.empty() ? "" : ", ") + std::to_string(id);
    return text;
}

template <typename Record>
void duplicateIds(const TableFindings& t, const std::vector<Record>& records, int Record::*idField) {
    std::unordered_map<int, std::size_t> first;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto [it, fresh] = first.emplace(records[i].*idField, i);
        if (fresh) continue;
        const std::size_t firstLine = t.table().recordLines[it->second];
        t.add(i, "duplicate-id",
              "id " + std::to_string(records[i].*idField) + " is also on line " + std::to_string(firstLine) +
                  "; the run keeps both, and references to it are ambiguous");
    }
}

std::unordered_set<int> idsOf(const std::vector<RoadInfo>& links) {
    std::unordered_set<int> ids;
    for (const RoadInfo& l : links) ids.insert(l.link_id);
    return ids;
}
std::unordered_set<int> idsOf(const std::vector<LaneInfo>& lanes) {
    std::unordered_set<int> ids;
    for (const LaneInfo& l : lanes) ids.insert(l.lane_id);
    return ids;
}

// A reference field (one id or a list) naming ids that the target table does not have.
void unknownRefs(const TableFindings& t, std::size_t record, const char* column, const std::vector<int>& refs,
                 const std::unordered_set<int>& known, const char* target) {
    // Gathered first so that one column of one record gives at most one finding: the list 4, 9, 4
    // with neither id known is reported as "4, 9".
    std::vector<int> unknown;
    for (int ref : refs) {
        // -1 is the tables' way of saying "none".
        if (ref != -1 && known.count(ref) == 0 && std::find(unknown.begin(), unknown.end(), ref) == unknown.end()) {
            unknown.push_back(ref);
        }
    }
    if (unknown.empty()) return;
    const std::string plural = unknown.size() == 1 ? std::string(target) : std::string(target) + "s";
    t.add(record, std::string("unknown-") + target,
          std::string(column) + " names " + plural + " " + idList(unknown) + " that the map does not have");
}

// isfinite has to be asked separately: a NaN compares false with the bound and would pass as a
// normal coordinate. Exactly 1e7 is still accepted.
bool absurd(const Point& p) {
    return !std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > kAbsurdCoordinate ||
           std::fabs(p.y) > kAbsurdCoordinate;
}

std::string pointText(const Point& p) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.6g, %.6g)", p.x, p.y);
    return text;
}

// Returns false (and reports) when a vertex is not finite or beyond kAbsurdCoordinate.
bool plausibleCoordinates(const TableFindings& t, std::size_t record, const std::vector<Point>& points) {
    // Stops at the first bad vertex, so a record with a hundred of them gives one finding. An
    // empty list returns true and is left to the shape checks, which callers run only after a true
    // result.
    for (std::size_t v = 0; v < points.size(); ++v) {
        if (!absurd(points[v])) continue;
        t.add(record, "bad-coordinate",
              "vertex " + std::to_string(v + 1) + " " + pointText(points[v]) +
                  " is not a finite coordinate within 1e7 m of the origin");
        return false;
    }
    return true;
}

void polylineShape(const TableFindings& t, std::size_t record, const std::vector<Point>& line) {
    if (line.size() < 2) {
        t.add(record, "too-few-vertices",
              "the polyline has " + std::to_string(line.size()) + (line.size() == 1 ? " vertex" : " vertices") +
                  "; the run never matches it");
        return;
    }
    std::vector<std::size_t> zero;
    for (std::size_t v = 1; v < line.size(); ++v) {
        // Segment v joins the vertices at indexes v - 1 and v, so segments count from 1: for the
        // points A, A, B, B the list is 1, 3. The comparison is exact, so vertices a millimetre
        // apart are not reported.
        if (line[v].x == line[v - 1].x && line[v].y == line[v - 1].y) zero.push_back(v);
    }
    if (zero.empty()) return;
    std::string which;
    for (std::size_t v : zero) which += (which.empty() ? "" : ", ") + std::to_string(v);
    t.add(record, "zero-length-segment",
          std::string(zero.size() == 1 ? "segment " : "segments ") + which +
              " of the polyline have zero length (a vertex repeats the one before it)");
}

// The first vertex where a lane's centre line turns back on itself (by more than 150 degrees):
// an outline drawn with a bound the wrong way round gives such a centre.
void foldsBack(const TableFindings& t, std::size_t record, const std::vector<Point>& line) {
    // The bound is v + 1 < size because size - 1 would wrap round for an empty line. Lines with
    // fewer than three vertices have no turn and skip the loop.
    for (std::size_t v = 1; v + 1 < line.size(); ++v) {
        const double ax = line[v].x - line[v - 1].x, ay = line[v].y - line[v - 1].y;
        const double bx = line[v + 1].x - line[v].x, by = line[v + 1].y - line[v].y;
        const double lengths = std::hypot(ax, ay) * std::hypot(bx, by);
        // The dot product is lengths times the cosine of the turn, and the cosine of 150 degrees
        // is about -0.866. Steps (10, 0) and (-10, 1) give -100 against -0.866 * 100.5 = -87.0, a
        // fold; a right angle gives 0. The test lengths > 0 leaves out repeated vertices, where
        // there is no direction to compare.
        if (lengths > 0 && ax * bx + ay * by < -0.866 * lengths) {
            t.add(record, "lane-folds-back",
                  "the centre line turns back on itself at vertex " + std::to_string(v) +
                      ": are the lane's bounds drawn the same way?");
            return;
        }
    }
}

void polygonShape(const TableFindings& t, std::size_t record, const std::vector<Point>& polygon) {
    if (polygon.size() >= 3) return;
    t.add(record, "polygon-too-few-vertices",
          "the polygon has " + std::to_string(polygon.size()) + (polygon.size() == 1 ? " vertex" : " vertices") +
              ", fewer than three");
}

// Positions of every record with usable points, by table, for the bulk of the map.
struct Centre {
    TableId table;
    std::size_t record;
    double x, y;
};

template <typename Record>
void centresOf(TableId id, const std::vector<Record>& records, std::vector<Point> Record::*points,
               std::vector<Centre>& out) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::vector<Point>& list = records[i].*points;
        // An empty list would divide by zero below, and a bad coordinate, which has its own
        // finding already, would distort the box that the other records are measured against.
        if (list.empty() || std::any_of(list.begin(), list.end(), absurd)) continue;
        double x = 0, y = 0;
        for (const Point& p : list) {
            x += p.x;
            y += p.y;
        }
        out.push_back({id, i, x / static_cast<double>(list.size()), y / static_cast<double>(list.size())});
    }
}

double quantile(std::vector<double> values, double q) {
    const std::size_t k = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

// Records whose centre lies far outside the box of the central 90 % of all record centres:
// farther than that box is wide, and at least 1 km.
void farFromBulk(const CheckedMap& map, std::vector<Finding>& out) {
    std::vector<Centre> centres;
    centresOf(TableId::link, map.links, &RoadInfo::link_coords, centres);
    centresOf(TableId::lane, map.lanes, &LaneInfo::lane_coords, centres);
    centresOf(TableId::intersection, map.inters, &InterInfo::inter_coords, centres);
    centresOf(TableId::crosswalk, map.crosswalks, &CrosswalkInfo::cross_coords, centres);
    centresOf(TableId::stopline, map.stoplines, &StoplineInfo::stopline_coords, centres);
    centresOf(TableId::trafficlight, map.trafficlights, &TrafficlightInfo::trafficlight_coords, centres);
    centresOf(TableId::sign, map.signs, &SignalInfo::sign_coords, centres);
    centresOf(TableId::arrow, map.arrows, &ArrowInfo::arrow_coords, centres);
    // With so few centres the outer ranks say little about a bulk, so nothing is judged; this also
    // keeps empty lists away from quantile.
    if (centres.size() < 10) return;
    std::vector<double> xs, ys;
    for (const Centre& c : centres) {
        xs.push_back(c.x);
        ys.push_back(c.y);
    }
    const double x0 = quantile(xs, 0.05), x1 = quantile(xs, 0.95);
    const double y0 = quantile(ys, 0.05), y1 = quantile(ys, 0.95);
    // The wider side of the box sets the margin for both axes: a box of 3000 m by 800 m gives
    // 3000, one of 400 m by 300 m gives the floor of 1000.
    const double margin = std::max({x1 - x0, y1 - y0, 1000.0});
    char bulk[160];
    std::snprintf(bulk, sizeof bulk, "x %.0f to %.0f, y %.0f to %.0f", x0, x1, y0, y1);
    for (const Centre& c : centres) {
        // Distance outside the box along each axis, 0 when inside. With x1 = 5000 and a margin of
        // 3000, a centre at x = 8000 has dx = 3000 and passes, while one at 8001 is reported.
        const double dx = std::max({x0 - c.x, c.x - x1, 0.0});
        const double dy = std::max({y0 - c.y, c.y - y1, 0.0});
        if (std::max(dx, dy) <= margin) continue;
        TableFindings{map, c.table, out}.add(c.record, "far-from-map",
                                             "the " + std::string(describeTable(c.table).feature) + " lies at " +
                                                 pointText(Point(c.x, c.y, 0)) + ", far outside the bulk of the map (" +
                                                 bulk + "): a different coordinate frame?");
    }
}

void checkLinks(const CheckedMap& map, std::vector<Finding>& out) {
    const TableFindings t{map, TableId::link, out};
    duplicateIds(t, map.links, &RoadInfo::link_id);
    for (std::size_t i = 0; i < map.links.size(); ++i) {
        const RoadInfo& l = map.links[i];
        if (plausibleCoordinates(t, i, l.link_coords)) polylineShape(t, i, l.link_coords);
        if (l.link_speed_min > l.link_speed_max) {
            t.add(i, "speed-min-above-max",
                  "link_speed_min " + std::to_string(l.link_speed_min) + " is above link_speed_max " +
                      std::to_string(l.link_speed_max));
        }
    }
}

void checkLanes(const CheckedMap& map, const std::unordered_set<int>& links, std::vector<Finding>& out) {
    const TableFindings t{map, TableId::lane, out};
    duplicateIds(t, map.lanes, &LaneInfo::lane_id);
    std::unordered_map<int, const RoadInfo*> linkById;
    for (const RoadInfo& l : map.links) linkById.emplace(l.link_id, &l);  // the first of equal ids
    for (std::size_t i = 0; i < map.lanes.size(); ++i) {
        const LaneInfo& l = map.lanes[i];
        const bool plausible = plausibleCoordinates(t, i, l.lane_coords);
        if (plausible) {
            polylineShape(t, i, l.lane_coords);
            foldsBack(t, i, l.lane_coords);
        }
        // With an empty link table each reference other than -1 would count as unknown and flood
        // the report, so the test is skipped.
        if (!links.empty()) unknownRefs(t, i, "lane_ref_link", {l.lane_ref_link}, links, "link");
        // Negated so that a NaN width, for which both comparisons are false, is reported too; 0 is
        // reported and 10 passes.
        if (!(l.lane_width > 0.0 && l.lane_width <= kLargestLaneWidth)) {
            char width[64];
            std::snprintf(width, sizeof width, "%g", l.lane_width);
            t.add(i, "lane-width", std::string("lane_width ") + width + " m is not in (0, 10] m");
        }
        if (l.lane_speed_min > l.lane_speed_max) {
            t.add(i, "speed-min-above-max",
                  "lane_speed_min " + std::to_string(l.lane_speed_min) + " is above lane_speed_max " +
                      std::to_string(l.lane_speed_max));
        }
        const auto link = linkById.find(l.lane_ref_link);
        // The distance needs usable geometry on both sides: a lane without plausible vertices, an
        // unknown link, or a link with bad or fewer than two vertices ends here. The continue is
        // harmless only because this is the last check of the loop body; a check added below it
        // would be skipped for these lanes.
        if (!plausible || l.lane_coords.empty() || link == linkById.end() || link->second->link_coords.size() < 2 ||
            std::any_of(link->second->link_coords.begin(), link->second->link_coords.end(), absurd)) {
            continue;
        }
        // One close vertex is enough: distances of 35, 22 and 18 m give 18 and no finding. Only
        // the lane's vertices are measured, not the stretches between them.
        double nearest = kNoDistance;
        for (const Point& v : l.lane_coords) {
            nearest = std::min(nearest, computeBazierDistanceToCurve(v, link->second->link_coords));
        }
        if (nearest > kLaneToLinkReach) {
            char text[160];
            std::snprintf(text, sizeof text, "no vertex of the lane lies within 20 m of its link %d (nearest %.1f m)",
                          l.lane_ref_link, nearest);
            t.add(i, "lane-far-from-link", text);
        }
    }
}

// The pointers to members let one body serve record types whose id and point fields have different
// names.
template <typename Record>
void checkPolygons(const TableFindings& t, const std::vector<Record>& records, int Record::*idField,
                   std::vector<Point> Record::*points) {
    duplicateIds(t, records, idField);
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (plausibleCoordinates(t, i, records[i].*points)) polygonShape(t, i, records[i].*points);
    }
}

// Like checkPolygons but without a shape check, so an empty list or a single point gives no
// finding.
template <typename Record>
void checkPoints(const TableFindings& t, const std::vector<Record>& records, int Record::*idField,
                 std::vector<Point> Record::*points) {
    duplicateIds(t, records, idField);
    for (std::size_t i = 0; i < records.size(); ++i) plausibleCoordinates(t, i, records[i].*points);
}

// A light's or stop line's approach, as a user joining it to the ego's road_id and lane_id
// needs it: a link that lanes are on, and lanes that are on that link.
void approachRefs(const TableFindings& t, std::size_t i, const char* column, int link, const std::vector<int>& lanes,
                  const std::unordered_map<int, int>& linkOfLane, const std::unordered_set<int>& linksWithLanes,
                  const std::unordered_set<int>& links) {
    // Without any lanes each known link would look laneless, so nothing is said.
    if (linkOfLane.empty()) return;
    if (links.count(link) && !linksWithLanes.count(link)) {  // an unknown link is reported apart
        t.add(i, "ref-link-without-lanes",
              std::string(column) + "_link " + std::to_string(link) +
                  " has no lane: no frame's road_id is that link, so no ego is ever joined to it");
    }
    // Each lane is tested on its own: if the record names link 7 and lanes 12 and 13, and the lane
    // table puts 12 on link 7 and 13 on link 5, only 13 is reported.
    for (int lane : lanes) {
        const auto on = linkOfLane.find(lane);
        if (on == linkOfLane.end() || on->second == link) continue;  // an unknown lane is reported apart
        t.add(i, "ref-lane-off-link",
              std::string(column) + "_lane " + std::to_string(lane) + " is a lane of link " +
                  std::to_string(on->second) + ", not of " + column + "_link " + std::to_string(link));
    }
}

}  // namespace

std::vector<Finding> consistencyFindings(const CheckedMap& map) {
    std::vector<Finding> out;
    const std::unordered_set<int> links = idsOf(map.links);
    const std::unordered_set<int> lanes = idsOf(map.lanes);
    checkLinks(map, out);
    checkLanes(map, links, out);
    std::unordered_map<int, int> linkOfLane;  // the first of equal lane ids
    std::unordered_set<int> linksWithLanes;
    // One loop fills both, but repeats are treated differently: for a lane id used twice,
    // linkOfLane keeps the link of the first record, while linksWithLanes takes the links of both.
    for (const LaneInfo& l : map.lanes) {
        linkOfLane.emplace(l.lane_id, l.lane_ref_link);
        linksWithLanes.insert(l.lane_ref_link);
    }

    const TableFindings inters{map, TableId::intersection, out};
    checkPolygons(inters, map.inters, &InterInfo::inter_id, &InterInfo::inter_coords);
    for (std::size_t i = 0; i < map.inters.size() && !links.empty(); ++i) {
        unknownRefs(inters, i, "inter_ref_link", map.inters[i].inter_ref_link, links, "link");
    }
    checkPolygons(TableFindings{map, TableId::crosswalk, out}, map.crosswalks, &CrosswalkInfo::cross_id,
                  &CrosswalkInfo::cross_coords);

    const TableFindings stoplines{map, TableId::stopline, out};
    checkPoints(stoplines, map.stoplines, &StoplineInfo::stopline_id, &StoplineInfo::stopline_coords);
    for (std::size_t i = 0; i < map.stoplines.size(); ++i) {
        const StoplineInfo& s = map.stoplines[i];
        if (!links.empty()) unknownRefs(stoplines, i, "stopline_ref_link", {s.stopline_ref_link}, links, "link");
        if (!lanes.empty()) unknownRefs(stoplines, i, "stopline_ref_lane", s.stopline_ref_lane, lanes, "lane");
        // approachRefs passes over ids missing from the tables, which unknownRefs has just
        // reported, so one unknown id does not give two findings.
        approachRefs(stoplines, i, "stopline_ref", s.stopline_ref_link, s.stopline_ref_lane, linkOfLane, linksWithLanes,
                     links);
    }

    const TableFindings lights{map, TableId::trafficlight, out};
    checkPoints(lights, map.trafficlights, &TrafficlightInfo::trafficlight_id, &TrafficlightInfo::trafficlight_coords);
    for (std::size_t i = 0; i < map.trafficlights.size(); ++i) {
        const TrafficlightInfo& l = map.trafficlights[i];
        if (!links.empty()) unknownRefs(lights, i, "trafficlight_ref_link", {l.trafficlight_ref_link}, links, "link");
        if (!lanes.empty()) unknownRefs(lights, i, "trafficlight_ref_lane", l.trafficlight_ref_lane, lanes, "lane");
        approachRefs(lights, i, "trafficlight_ref", l.trafficlight_ref_link, l.trafficlight_ref_lane, linkOfLane,
                     linksWithLanes, links);
    }

    const TableFindings signs{map, TableId::sign, out};
    checkPoints(signs, map.signs, &SignalInfo::sign_id, &SignalInfo::sign_coords);
    for (std::size_t i = 0; i < map.signs.size() && !links.empty(); ++i) {
        unknownRefs(signs, i, "sign_ref_link", {map.signs[i].sign_ref_link}, links, "link");
    }

    const TableFindings arrows{map, TableId::arrow, out};
    checkPolygons(arrows, map.arrows, &ArrowInfo::arrow_id, &ArrowInfo::arrow_coords);
    for (std::size_t i = 0; i < map.arrows.size() && !lanes.empty(); ++i) {
        unknownRefs(arrows, i, "arrow_ref_lane", {map.arrows[i].arrow_ref_lane}, lanes, "lane");
    }

    // Its findings can belong to different tables, so they stand after those of the single tables.
    farFromBulk(map, out);
    return out;
}

}  // namespace check
