// Reads the road network of an OpenDRIVE file as a stream: each child of the root (a road, a
// junction) is built as a small tree of its own, read into the network and dropped, so the
// markup of the whole file never stands in memory.
#pragma once

#include <string>

#include "import_report.h"
#include "opendrive/odr_parse.h"

namespace egomap::import::odr {

// Throws InputRefused (input_formats.h) naming the file and the parser's position.
Network readNetworkFile(const std::string& path, ImportReport& report);

}  // namespace egomap::import::odr
