// The reference path and the fast path of the whole run on the same fuzzed recording and
// map (the input as for the frame loop harness: ObjState.csv, then the map tables), the fast
// path sequentially and on pools of two and three threads: the exit status, standard
// output, standard error and both outputs must be the same bytes.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "egomap/driver/run.h"
#include "fuzz_support.h"

using namespace egomap;
using namespace egomap::fuzz;

namespace {

struct Outcome {
    int status = 0;
    std::string out, err, egoMap, laneMap;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Outcome runWith(MapLookup lookup, int threads, const std::string& mapDir, const std::string& dataDir) {
    ::setenv("EGOMAP_THREADS", std::to_string(threads).c_str(), 1);
    removeFile(dataDir + "/EgoMap.csv");
    removeFile(dataDir + "/LaneMap.csv");
    std::string program = "egomap", x = "0", y = "0";
    char* argv[] = {program.data(), const_cast<char*>(mapDir.c_str()), const_cast<char*>(dataDir.c_str()),
                    x.data(), y.data(), nullptr};
    Outcome o;
    {
        egomap::test::CaptureStream out(std::cout);
        egomap::test::CaptureStream errors(std::cerr);
        o.status = runEgomap(5, argv, lookup);
        o.out = out.text();
        o.err = errors.text();
    }
    o.egoMap = slurp(dataDir + "/EgoMap.csv");
    o.laneMap = slurp(dataDir + "/LaneMap.csv");
    return o;
}

void compare(const std::string& what, const std::string& reference, const std::string& fast) {
    if (reference == fast) return;
    size_t at = 0;
    while (at < reference.size() && at < fast.size() && reference[at] == fast[at]) ++at;
    std::fprintf(stderr, "%s differs at byte %zu:\n--- reference\n%.300s\n--- fast\n%.300s\n", what.c_str(), at,
                 reference.c_str() + (at > 100 ? at - 100 : 0), fast.c_str() + (at > 100 ? at - 100 : 0));
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& mapDir = runFolders().map;
    const std::string& dataDir = runFolders().data;

    const std::vector<std::string> sections = splitSections(data, size);
    writeFile(dataDir + "/ObjState.csv", sections[0]);
    writeMapTables(sections, mapDir);

    const Outcome reference = runWith(MapLookup::reference, 1, mapDir, dataDir);
    for (int threads : {1, 2, 3}) {
        const Outcome fast = runWith(MapLookup::fast, threads, mapDir, dataDir);
        const std::string on = " (fast path on " + std::to_string(threads) + " threads)";
        if (reference.status != fast.status) {
            std::fprintf(stderr, "exit status %d (reference) and %d%s\n", reference.status, fast.status, on.c_str());
            std::abort();
        }
        compare("standard output" + on, reference.out, fast.out);
        compare("standard error" + on, reference.err, fast.err);
        compare("EgoMap.csv" + on, reference.egoMap, fast.egoMap);
        compare("LaneMap.csv" + on, reference.laneMap, fast.laneMap);
    }
    return 0;
}
