// The fast frame lookup against the reference (every query reading its table) on fuzzed
// map tables, frame after frame: the first section of an input holds one position per
// line, "x y heading" (read as strtod reads, so nan, inf and hexadecimal numbers count);
// the following ones are the map tables (link, lane, intersections, crosswalks, stop line,
// traffic light, sign; a table the input lacks is absent). The rows both write for every
// position, and what both write to standard error, must be the same bytes.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "egomap/cache/fast_lookup.h"
#include "fuzz_support.h"
#include "output/ego_annotation.h"
#include "output/lane_export.h"

using namespace egomap;
using namespace egomap::fuzz;

namespace {

std::vector<Point> positionsIn(const std::string& text) {
    std::vector<Point> positions;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line) && positions.size() < 16;) {
        const char* at = line.c_str();
        double v[3] = {0, 0, 0};
        for (double& x : v) {
            char* end = nullptr;
            x = std::strtod(at, &end);
            at = end;
        }
        positions.emplace_back(v[0], v[1], v[2]);
    }
    return positions;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Path {
    std::string egoPath, lanePath;
    EgoMapWriter egoMap;
    LaneMapWriter laneMap;
    LaneExportState laneExport;
    std::string err;
    Path(const std::string& dir, const char* name)
        : egoPath(dir + "/" + name + "-EgoMap.csv"),
          lanePath(dir + "/" + name + "-LaneMap.csv"),
          egoMap(egoPath, {}),
          laneMap(lanePath, {}) {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = scratchDir();
    const std::vector<std::string> sections = splitSections(data, size);
    writeMapTables(sections, dir);
    const MapPaths map = mapPathsIn(dir);
    Path reference(dir, "reference"), fast(dir, "fast");
    FastMapLookup lookup(map);
    egomap::test::CaptureStream out(std::cout);
    ObjStateRow row;
    row.playerId = 1;
    for (const Point& p : positionsIn(sections[0])) {
        row.simFrame += 1;
        row.posX = p.x;
        row.posY = p.y;
        row.posH = p.heading;
        {
            egomap::test::CaptureStream errors(std::cerr);
            writeEgoFrame(row, lookUpFrame(map, p), reference.egoMap, reference.laneMap, reference.laneExport);
            reference.err += errors.text();
        }
        {
            egomap::test::CaptureStream errors(std::cerr);
            writeEgoFrame(row, lookup.lookUp(p), fast.egoMap, fast.laneMap, fast.laneExport);
            fast.err += errors.text();
        }
    }
    for (Path* path : {&reference, &fast}) {
        path->laneMap.close();
        path->egoMap.close();
    }
    const char* what = nullptr;
    if (reference.err != fast.err) what = "standard error";
    if (slurp(reference.egoPath) != slurp(fast.egoPath)) what = "EgoMap rows";
    if (slurp(reference.lanePath) != slurp(fast.lanePath)) what = "LaneMap rows";
    if (what) {
        std::fprintf(stderr, "the fast lookup's %s differ from the reference's\n", what);
        std::abort();
    }
    return 0;
}
