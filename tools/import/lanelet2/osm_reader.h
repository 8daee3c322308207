// Reads the OSM XML of a Lanelet2 map into OsmData, streaming: the file is parsed in pieces
// by expat and no document tree is built, so memory follows the map's elements, not the
// markup (an OSM file is mostly markup). A file that is not well-formed XML with an <osm>
// root, or that declares entities, is refused as a whole. Within it, an element that cannot
// be used (an id that is not a number, a node without usable coordinates, a second
// definition of an id) is left out, or kept with the fault, with one message naming it.
#pragma once

#include <string>

#include "import_report.h"
#include "lanelet2/osm_model.h"

namespace egomap::import::lanelet2 {

// Throws InputRefused (input_formats.h) naming the file and the parser's position.
OsmData readOsmFile(const std::string& path, ImportReport& report);

}  // namespace egomap::import::lanelet2
