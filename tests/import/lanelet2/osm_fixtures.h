// Small Lanelet2 maps (OSM XML) for the importer's tests, built element by element so that
// each test shows what it feeds the importer.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "imported_map.h"
#include "import_options.h"
#include "import_report.h"
#include "lanelet2/lanelet2_import.h"
#include "support/test_support.h"

namespace egomap_test {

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
    std::string text() const { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\">\n" + body + "</osm>\n"; }
};

struct Imported {
    egomap::import::ImportedMap map;
    std::string messages;  // the report's lines and summary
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

}  // namespace egomap_test
