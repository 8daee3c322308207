// What the frame loop hands to the annotation of one ego frame.
#pragma once

#include <string>

#include "csv_writer.h"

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

// The map tables a run reads, each the map directory joined with "/<file name>".
struct MapPaths {
    std::string link;
    std::string lane;
    std::string inters;
    std::string crosswalks;
    std::string stopline;
    std::string trafficlight;
    std::string sign;
};

MapPaths mapPathsIn(const std::string& dir);

using EgoMapWriter = io::CSVWriter<36>;
using LaneMapWriter = io::CSVWriter<15>;
