// One ego frame on fuzzed map tables at a fuzzed position: the seven lookups and the rows
// of both outputs. The first section of an input holds the position as text, "x y heading"
// (read as strtod reads, so nan, inf and hexadecimal numbers count); the following ones
// are the map tables (link, lane, intersections, crosswalks, stop line, traffic light,
// sign; a table the input lacks is absent).
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "output/ego_annotation.h"
#include "output/lane_export.h"

using namespace egomap;
using namespace egomap::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = scratchDir();
    const std::vector<std::string> sections = splitSections(data, size);
    writeMapTables(sections, dir);

    const char* text = sections[0].c_str();
    char* end = nullptr;
    double xyh[3] = {0, 0, 0};
    for (double& v : xyh) {
        v = std::strtod(text, &end);
        text = end;
    }
    ObjStateRow row;
    row.simTime = 0.1;
    row.simFrame = 1;
    row.playerId = 1;
    row.posX = xyh[0];
    row.posY = xyh[1];
    row.posH = xyh[2];

    egomap::test::CaptureStream out(std::cout);
    egomap::test::CaptureStream errors(std::cerr);
    const FrameLookups found = lookUpFrame(mapPathsIn(dir), Point(row.posX, row.posY, row.posH));
    EgoMapWriter egoMap(dir + "/EgoMap.csv", {});
    LaneMapWriter laneMap(dir + "/LaneMap.csv", {});
    LaneExportState laneExport;
    writeEgoFrame(row, found, egoMap, laneMap, laneExport);
    laneMap.close();
    egoMap.close();
    return 0;
}
