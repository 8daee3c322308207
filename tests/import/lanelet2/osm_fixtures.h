// Small Lanelet2 maps (OSM XML) for the importer's tests, built element by element so that
// each test shows what it feeds the importer.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "import_options.h"
#include "import_report.h"
#include "imported_map.h"
#include "lanelet2/lanelet2_import.h"
#include "support/test_support.h"

namespace egomap::test {

using Tags = std::vector<std::pair<std::string, std::string>>;

inline std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

inline std::string tagText(const Tags& tags) {
    std::string text;
    for (const auto& [k, v] : tags) text += "<tag k=\"" + k + "\" v=\"" + v + "\"/>";
    return text;
}

// An OSM document, element by element. Ids are text, so any id can be written.
struct OsmMap {
    std::string body;

    // A node in local coordinates (local_x/local_y tags, lat/lon 0).
    OsmMap& node(const std::string& id, double x, double y, const Tags& tags = {}) {
        body += "<node id=\"" + id + "\" lat=\"0\" lon=\"0\"><tag k=\"local_x\" v=\"" + number(x) +
                "\"/><tag k=\"local_y\" v=\"" + number(y) + "\"/>" + tagText(tags) + "</node>\n";
        return *this;
    }
    OsmMap& geoNode(const std::string& id, double lat, double lon) {
        body += "<node id=\"" + id + "\" lat=\"" + number(lat) + "\" lon=\"" + number(lon) + "\"/>\n";
        return *this;
    }
    OsmMap& way(const std::string& id, const std::vector<std::string>& nodes, const Tags& tags = {},
                const std::string& attributes = "") {
        body += "<way id=\"" + id + "\"" + attributes + ">";
        for (const std::string& n : nodes) body += "<nd ref=\"" + n + "\"/>";
        body += tagText(tags) + "</way>\n";
        return *this;
    }
    // Members as (type, ref, role).
    OsmMap& relation(const std::string& id, const std::vector<std::vector<std::string>>& members, const Tags& tags) {
        body += "<relation id=\"" + id + "\">";
        for (const auto& m : members)
            body += "<member type=\"" + m[0] + "\" ref=\"" + m[1] + "\" role=\"" + m[2] + "\"/>";
        body += tagText(tags) + "</relation>\n";
        return *this;
    }
    OsmMap& lanelet(const std::string& id, const std::string& left, const std::string& right, Tags tags = {},
                    const std::vector<std::string>& regulatoryElements = {}) {
        std::vector<std::vector<std::string>> members = {{"way", left, "left"}, {"way", right, "right"}};
        for (const std::string& r : regulatoryElements) members.push_back({"relation", r, "regulatory_element"});
        bool hasSubtype = false;
        for (const auto& tag : tags) hasSubtype = hasSubtype || tag.first == "subtype";
        if (!hasSubtype) tags.emplace_back("subtype", "road");
        tags.insert(tags.begin(), {"type", "lanelet"});
        return relation(id, members, tags);
    }
    // A way of fresh local nodes, numbered 1000 times the way's id and up.
    OsmMap& line(const std::string& wayId, const std::vector<std::pair<double, double>>& points,
                 const Tags& tags = {}) {
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < points.size(); ++i) {
            ids.push_back(std::to_string(std::stoll(wayId) * 1000 + static_cast<long long>(i)));
            node(ids.back(), points[i].first, points[i].second);
        }
        return way(wayId, ids, tags);
    }
    std::string text() const {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\">\n" + body + "</osm>\n";
    }
};

struct Imported {
    egomap::import::ImportedMap map;
    std::string messages;    // the report's lines and summary
    std::size_t faults = 0;  // elements skipped or imported with a fault, kinds not supported
};

// Imports the document through the Lanelet2 importer, in-process.
inline Imported importOsm(const std::string& text, egomap::import::ImportOptions options = {}) {
    TempDir dir;
    const std::string path = dir.write("map.osm", text);
    std::ostringstream messages;
    egomap::import::ImportReport report(messages);
    Imported result;
    result.map = egomap::import::importLanelet2(path, options, report);
    report.writeSummary();
    for (const auto& entry : report.skippedCounts()) result.faults += entry.second;
    for (const auto& entry : report.flawedCounts()) result.faults += entry.second;
    result.faults += report.unsupportedCount();
    result.messages = messages.str();
    return result;
}

constexpr double kPi = 3.14159265358979323846;

// Two lanes side by side, 100 m along x, 3.5 m wide: lanelet 10 eastbound on 0..3.5, and
// lanelet 11 on 3.5..7, eastbound too or (opposite) westbound on the shared way used inverted.
inline std::string twoLaneRoad(bool opposite) {
    OsmMap osm;
    osm.line("1", {{0, 0}, {100, 0}}).line("2", {{0, 3.5}, {100, 3.5}});
    osm.lanelet("10", "2", "1", {{"location", "urban"}});
    if (opposite)
        osm.line("3", {{100, 7}, {0, 7}}).lanelet("11", "2", "3", {{"speed_limit", "30 mph"}});
    else
        osm.line("3", {{0, 7}, {100, 7}}).lanelet("11", "3", "2", {{"speed_limit", "30 mph"}});
    return osm.text();
}

// A left curve of 90 degrees around the origin: the inner (left) bound of radius 48 with 181
// vertices, the outer (right) one of radius 52 with 301; the true centre is the arc of radius 50.
// Either bound way, or both, may be drawn clockwise, against the lanelet.
inline std::string curvedLanelet(bool invertLeft, bool invertRight) {
    const auto arc = [](double r, int n, bool clockwise) {
        std::vector<std::pair<double, double>> points;
        for (int i = 0; i < n; ++i) {
            const double a = kPi / 2 * i / (n - 1);
            points.emplace_back(r * std::cos(a), r * std::sin(a));
        }
        if (clockwise) std::reverse(points.begin(), points.end());
        return points;
    };
    OsmMap osm;
    osm.line("1", arc(52, 301, invertRight)).line("2", arc(48, 181, invertLeft)).lanelet("10", "2", "1");
    return osm.text();
}

// A four-way crossing of two two-way roads, one lane each way. The east-west road has its
// edges at y = -3.5 and 3.5 and its centre line at y = 0, the north-south one at x = 3.5,
// -3.5 and 0; each is cut at -10 and 10 into an approach, a junction part and an exit. The
// eastbound approach (lanelet 5000) has a traffic light (way 950) with its stop line (way
// 951, across the lane at x = -10), a yield sign (way 960) beside it and an arrow (way 970)
// painted on it; a crosswalk lanelet (7000) crosses the east arm at x = 20.
// The traffic light's rule is named by the approach (plain Lanelet2) or, `namedPast`, by the
// junction part past the stop line (as Autoware maps do); the stop line may be drawn at
// `stopX` before the junction on nodes of its own.
inline OsmMap crossingMap(bool namedPast = false, double stopX = -10) {
    OsmMap osm;
    const double cuts[4] = {-50, -10, 10, 50};
    const double lines[3] = {-3.5, 0, 3.5};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 4; ++i) {
            osm.node(std::to_string(1000 + k * 10 + i), cuts[i], lines[k]);   // east-west road, line k
            osm.node(std::to_string(2000 + k * 10 + i), -lines[k], cuts[i]);  // north-south road (x = 3.5, 0, -3.5)
        }
    const auto wayId = [](int road, int k, int i) { return std::to_string(road * 1000 + k * 10 + i); };
    const auto nodeId = [](int road, int k, int i) { return std::to_string(road * 1000 + k * 10 + i); };
    for (int road : {1, 2})
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 3; ++i) {
                // Edge lines 0 run along the road, edge lines 2 against it, centre lines along.
                std::vector<std::string> nodes = {nodeId(road, k, i), nodeId(road, k, i + 1)};
                if (k == 2) std::swap(nodes[0], nodes[1]);
                osm.way(wayId(road + 2, k, i), nodes);
            }
    for (int road : {1, 2})
        for (int i = 0; i < 3; ++i) {
            const std::string along = std::to_string(road * 1000 + 4000 + i);
            const std::string against = std::to_string(road * 1000 + 4100 + i);
            const std::vector<std::string> rules =
                road == 1 && i == (namedPast ? 1 : 0) ? std::vector<std::string>{"900"} : std::vector<std::string>{};
            osm.lanelet(along, wayId(road + 2, 1, i), wayId(road + 2, 0, i), {}, rules);
            osm.lanelet(against, wayId(road + 2, 1, i), wayId(road + 2, 2, i));
        }
    osm.line("950", {{-12, -5}, {-12, -4.5}}, {{"type", "traffic_light"}, {"subtype", "red_yellow_green"}});
    if (stopX == -10)
        osm.way("951", {"1001", "1011"}, {{"type", "stop_line"}});
    else
        osm.line("951", {{stopX, -3.5}, {stopX, 0}}, {{"type", "stop_line"}});
    osm.relation("900", {{"way", "950", "refers"}, {"way", "951", "ref_line"}},
                 {{"type", "regulatory_element"}, {"subtype", "traffic_light"}});
    osm.line("960", {{-13, -6}, {-13, -5}}, {{"type", "traffic_sign"}, {"subtype", "de205"}});
    osm.line("970", {{-30, -1.75}, {-26, -1.75}}, {{"type", "arrow"}, {"subtype", "straight_left"}});
    osm.line("71", {{20, -3.5}, {20, 3.5}}).line("72", {{23, -3.5}, {23, 3.5}});
    osm.lanelet("7000", "71", "72", {{"subtype", "crosswalk"}});
    return osm;
}

inline std::string crossing() { return crossingMap().text(); }

}  // namespace egomap::test
