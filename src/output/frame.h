// What the frame loop hands to the annotation of one ego frame.
#pragma once

#include <string>

#include "egomap/driver/objstate.h"
#include "egomap/map/table_names.h"
#include "output/csv_writer.h"

namespace egomap {

using EgoMapWriter = CSVWriter<36>;
using LaneMapWriter = CSVWriter<15>;

}  // namespace egomap
