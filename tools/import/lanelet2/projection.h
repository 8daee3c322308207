// Latitude and longitude to metres: a transverse Mercator projection on the WGS84 ellipsoid
// centred on an origin, through PROJ. x runs east, y north, both 0 at the origin.
#pragma once

#include <optional>
#include <string>

#include "import_options.h"
#include "import_report.h"
#include "lanelet2/osm_model.h"

namespace egomap::import::lanelet2 {

// The mean latitude and longitude of the nodes (the default origin).
GeoOrigin meanOrigin(const OsmData& data);

// Replaces each node's latitude and longitude by its x and y in metres. A node the projection
// cannot take is left out with a message. Returns false, with the reason, when PROJ cannot set
// up the projection at all.
bool projectNodes(OsmData& data, const GeoOrigin& origin, ImportReport& report, std::string& failure);

}  // namespace egomap::import::lanelet2
