/*
 * Finds an origin for the map and rewrites the nodes from degrees to metres around it. The same
 * two fields of a node hold latitude and longitude before projectNodes and x and y after it, so
 * meanOrigin has to run first and the projection once.
 */
#include "lanelet2/projection.h"

#include <proj.h>

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace egomap::import::lanelet2 {

GeoOrigin meanOrigin(const OsmData& data) {
    GeoOrigin origin;
    if (data.nodes.items.empty()) return origin;
    for (const OsmNode& node : data.nodes.items) {
        origin.lat += node.first;
        origin.lon += node.second;
    }
    const double count = static_cast<double>(data.nodes.items.size());
    origin.lat /= count;
    origin.lon /= count;
    return origin;
}

bool projectNodes(OsmData& data, const GeoOrigin& origin, ImportReport& report, std::string& failure) {
    PJ_CONTEXT* context = proj_context_create();
    proj_log_level(context, PJ_LOG_NONE);
    char definition[200];
    // 17 significant digits carry a double through text without loss.
    std::snprintf(definition, sizeof definition,
                  "+proj=tmerc +lat_0=%.17g +lon_0=%.17g +k=1 +x_0=0 +y_0=0 +ellps=WGS84 +units=m", origin.lat,
                  origin.lon);
    PJ* projection = proj_create(context, definition);
    if (!projection) {
        failure = std::string("cannot set up the projection ") + definition;
        proj_context_destroy(context);
        return false;
    }
    std::vector<OsmNode> kept;
    kept.reserve(data.nodes.items.size());
    // The index maps an id to a position in items. Dropped nodes shift the later ones, so it is
    // rebuilt against kept.
    data.nodes.index.clear();
    for (OsmNode& node : data.nodes.items) {
        // PROJ takes longitude before latitude here, in radians.
        PJ_COORD geographic = proj_coord(proj_torad(node.second), proj_torad(node.first), 0, 0);
        PJ_COORD planar = proj_trans(projection, PJ_FWD, geographic);
        if (!std::isfinite(planar.xy.x) || !std::isfinite(planar.xy.y) || std::fabs(planar.xy.x) > 1e8 ||
            std::fabs(planar.xy.y) > 1e8) {
            report.skipped("node", toString(node.id), "its lat/lon cannot be projected around the origin");
            // Remembered so that later messages can tell an unprojectable node from a missing one.
            data.unusableNodes.insert(node.id);
            continue;
        }
        node.first = planar.xy.x;
        node.second = planar.xy.y;
        data.nodes.index.emplace(node.id, kept.size());
        kept.push_back(node);
    }
    data.nodes.items = std::move(kept);
    proj_destroy(projection);
    proj_context_destroy(context);
    return true;
}

}  // namespace egomap::import::lanelet2
