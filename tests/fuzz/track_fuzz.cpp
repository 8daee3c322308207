// egomap-track on fuzzed files: the first section of an input is ObjState.csv, the next seven
// the map tables (as for the run), the ninth hd_lane_graph.csv (absent: the graph is
// inferred). The run must end with status 0 and an EgoTrack.csv of 21 cells a line, or with
// status 2 and no EgoTrack.csv.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "lane_graph.h"
#include "track_run.h"

using namespace egomap;
using namespace egomap::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& mapDir = runFolders().map;
    const std::string& dataDir = runFolders().data;
    const std::vector<std::string> sections = splitSections(data, size);
    writeFile(dataDir + "/ObjState.csv", sections[0]);
    writeMapTables(sections, mapDir);
    const std::string graph = mapDir + "/" + track::kLaneGraphTable;
    if (sections.size() > 8) {
        writeFile(graph, sections[8]);
    } else {
        removeFile(graph);
    }
    const std::string output = dataDir + "/EgoTrack.csv";
    removeFile(output);

    track::TrackRequest request{mapDir, dataDir, 0.0, 0.0, {}};
    MessageLog log;
    const int status = track::runTrack(request, log);
    std::ifstream in(output, std::ios::binary);
    if (status == 2) {
        if (in) {
            std::fprintf(stderr, "a failed track left EgoTrack.csv\n");
            std::abort();
        }
        return 0;
    }
    if (status != 0 || !in) {
        std::fprintf(stderr, "unexpected status %d or no EgoTrack.csv\n", status);
        std::abort();
    }
    std::string line;
    while (std::getline(in, line)) {
        if (std::count(line.begin(), line.end(), ',') != 20) {
            std::fprintf(stderr, "a line with the wrong number of cells: %s\n", line.c_str());
            std::abort();
        }
    }
    return 0;
}
