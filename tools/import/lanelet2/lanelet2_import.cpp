/*
 * Runs the import as one fixed sequence: read the file, put the nodes on the plane, then build
 * ways, lanelets, lanes, intersections and features, each step from the results of those before
 * it. The finished records go to the sink in a single call at the very end, so an exception in an
 * earlier step leaves the sink untouched.
 */
#include "lanelet2/lanelet2_import.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "curve_sampling.h"
#include "input_formats.h"
#include "lanelet2/features.h"
#include "lanelet2/intersections.h"
#include "lanelet2/lane_network.h"
#include "lanelet2/lanelet2_records.h"
#include "lanelet2/lanelets.h"
#include "lanelet2/osm_reader.h"
#include "lanelet2/projection.h"
#include "lanelet2/way_lines.h"

namespace egomap::import {

namespace {

// An origin farther than this from the nodes is warned about.
constexpr double farOrigin = 50e3;

// On a sphere of the Earth's mean radius: close enough to tell a far origin.
double greatCircleDistance(const GeoOrigin& a, const GeoOrigin& b) {
    constexpr double radius = 6371e3, degree = 3.14159265358979323846 / 180;
    const double dLat = (b.lat - a.lat) * degree, dLon = (b.lon - a.lon) * degree;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(a.lat * degree) * std::cos(b.lat * degree) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can lift the root just above 1 for points on opposite sides of the globe. Without
    // the cap asin would give NaN, which compares false with farOrigin, and the warning would be
    // lost.
    return 2 * radius * std::asin(std::min(1.0, std::sqrt(h)));
}

// Nine decimals of a degree are about a tenth of a millimetre on the ground, so the origin in the
// report can be passed back as --origin with practically the same result.
std::string originText(const GeoOrigin& origin) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9f,%.9f", origin.lat, origin.lon);
    return text;
}

}  // namespace

void importLanelet2(const std::string& path, const ImportOptions& options, ImportReport& report, RecordSink& sink) {
    using namespace lanelet2;
    ImportReport reading;  // its lines count only once the whole file has been read
    OsmData data = readOsmFile(path, reading);
    report.absorb(reading);
    if (data.localCoordinates) {
        report.note("coordinates: local_x/local_y of the nodes, taken as they are" +
                    std::string(options.origin ? " (--origin is not used)" : ""));
    } else {
        // Needed even when an origin is given, as the distance check measures from it. Without
        // --origin both are the same point, the distance is 0 and no warning appears.
        const GeoOrigin mean = meanOrigin(data);
        const GeoOrigin origin = options.origin ? *options.origin : mean;
        report.note("coordinates: lat/lon projected (transverse Mercator, WGS84) around the origin --origin " +
                    originText(origin) + (options.origin ? " (as given)" : " (the mean of the nodes)"));
        // Lengths stretch with the distance from the origin (0.01 % at 100 km, far more beyond):
        // an origin far from the map is most likely a mistake.
        const double away = greatCircleDistance(origin, mean);
        if (away > farOrigin) {
            char text[200];
            std::snprintf(text, sizeof text,
                          "warning: the origin lies %.0f km from the nodes' mean position %s; lengths and widths "
                          "are stretched away from it",
                          away / 1000, originText(mean).c_str());
            report.note(text);
        }
        std::string failure;
        if (!projectNodes(data, origin, report, failure)) throw InputRefused(path + ": " + failure);
    }
    const WayLines ways = resolveWays(data, report);
    const std::vector<Lanelet> lanelets = buildLanelets(data, ways, report);
    // A vertex_budget of 0 means none was set; the limit then comes from the input file.
    const std::size_t budget = options.vertex_budget != 0 ? options.vertex_budget : vertexBudgetOfFile(path);
    const LaneNetwork network = buildLaneNetwork(lanelets, options, budget, report);
    const std::vector<Intersection> intersections = findIntersections(data, ways, network, report);
    MapFeatures features;
    collectRegulatoryFeatures(data, ways, lanelets, network, report, features);
    collectMarkings(data, ways, lanelets, network, report, features);
    ImportedMap records = makeRecords(network, intersections, features, report);
    sink.take(records);
}

ImportedMap importLanelet2(const std::string& path, const ImportOptions& options, ImportReport& report) {
    // Runs the sink version above with a sink that keeps the records. The explicit move matters:
    // returning a member of a local object would otherwise copy the whole map.
    KeptRecords kept;
    importLanelet2(path, options, report, kept);
    return std::move(kept.map);
}

}  // namespace egomap::import
