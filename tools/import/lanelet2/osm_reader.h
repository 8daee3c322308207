// Reads the elements of a parsed OSM document (an <osm> root) into OsmData. An element that
// cannot be used (an id that is not a number, a node without usable coordinates, a second
// definition of an id) is left out, or kept with the fault, with one message naming it.
#pragma once

#include <pugixml.hpp>

#include "import_report.h"
#include "lanelet2/osm_model.h"

namespace egomap::import::lanelet2 {

OsmData readOsm(const pugi::xml_node& root, ImportReport& report);

}  // namespace egomap::import::lanelet2
