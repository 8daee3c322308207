// Reads the road network out of an OpenDRIVE document, one child of the root at a time. A
// road with a fault (a number that is not finite, an unknown geometry, a negative length,
// geometries out of order, ...) is left out with a message naming it; so are signals,
// objects and connections with faults.
#pragma once

#include <cstddef>
#include <pugixml.hpp>
#include <string>
#include <unordered_map>
#include <unordered_set>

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
    // The controller of each signal that has one (<controller>/<control signalId>): the
    // signals of one controller switch together.
    std::unordered_map<std::string, std::string> controller_of;
};

class NetworkReader {
public:
    explicit NetworkReader(ImportReport& report) : report_(report) {}
    // Reads one child element of the root (a road, a junction, ...), in file order.
    void add(const pugi::xml_node& node);
    Network take() { return std::move(network_); }

private:
    ImportReport& report_;
    Network network_;
    std::unordered_set<std::string> road_ids_;
};

}  // namespace egomap::import::odr
