// What the frame loop hands to the annotation of one ego frame.
#pragma once

#include <string>

#include "driver/csv_writer.h"
#include "egomap/map/table_names.h"

namespace egomap {

// One row of ObjState.csv; for an ego frame posX and posY are already shifted.
struct ObjStateRow {
    double simTime = 0;
    double simFrame = 0;
    int playerId = 0;
    double posX = 0;
    double posY = 0;
    double posH = 0;
    double speedX = 0;
    double speedY = 0;
    double speedH = 0;
};

using EgoMapWriter = CSVWriter<36>;
using LaneMapWriter = CSVWriter<15>;

}  // namespace egomap
