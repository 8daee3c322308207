// Intersections. Lanelet2 maps rarely draw them, so they are derived from the lanes that
// conflict: whose centre lines cross, or that merge (one running into the other and ending on
// its centre line) coming from different roads. A fork, or one road's lanes merging, is no conflict. Conflicts
// within 15 m of one another form one conflict zone (so two T-junctions joined by a lane stay
// two); its outline is the convex hull of its lanes' bounds within 12 m of its conflicts. Areas the map draws as
// intersections (ways of type intersection_area, multipolygons of subtype intersection) are taken as they are, and a
// cluster that lies in one of them is not derived again.
#pragma once

#include <string>
#include <vector>

#include "import_report.h"
#include "lanelet2/lane_network.h"
#include "lanelet2/osm_model.h"
#include "lanelet2/way_lines.h"

namespace egomap::import::lanelet2 {

struct Intersection {
    std::string source;  // "way/ID" of a drawn area, "relation/ID" of a cluster's first lane
    std::vector<Vec2> outline;
    std::vector<std::size_t> lanes;       // the lanes in it
    std::vector<std::size_t> entryLinks;  // links of the lanes leading into it, in order
};

std::vector<Intersection> findIntersections(const OsmData& data, const WayLines& ways, const LaneNetwork& network,
                                            ImportReport& report);

}  // namespace egomap::import::lanelet2
