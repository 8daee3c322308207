// Reads the road network out of an OpenDRIVE document. A road with a fault (a number that is
// not finite, an unknown geometry, a negative length, geometries out of order, ...) is left
// out with a message naming it; so are signals, objects and connections with faults.
#pragma once

#include <cstddef>
#include <pugixml.hpp>

#include "import_report.h"
#include "opendrive/odr_model.h"

namespace egomap::import::odr {

// Roads longer than this cannot be sampled within the limits and are left out.
inline constexpr double kLongestRoad = 1e6;
// Every lane's borders add up the widths of the lanes inside it, so the work of a section
// grows with the square of its lanes: a side with more than this many (real roads have a
// dozen or two) leaves the road out.
inline constexpr std::size_t kMostLanesPerSide = 100;

struct Network {
    std::vector<Road> roads;  // file order, duplicates of an earlier road's id left out
    std::vector<Junction> junctions;
};

Network readNetwork(const pugi::xml_node& root, ImportReport& report);

}  // namespace egomap::import::odr
