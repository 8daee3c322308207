// The whole run on fuzzed files: the first section of an input is ObjState.csv, the
// following ones are the map tables (link, lane, intersections, crosswalks, stop line,
// traffic light, sign; a table the input lacks is absent). The run must end with status 0,
// or with status 2 and one of the messages of a stopped run; both outputs must keep their
// fixed column counts.
#include <algorithm>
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

const char* const kStopMessages[] = {
    "Can not open file", "Header missing", "Missing column", "Duplicated column", "Line number",
    "Too few columns",   "Too many columns", "The integer",  "Unable to open file", "Unable to write file"};

std::string lastLine(const std::string& text) {
    std::string t = text;
    if (!t.empty() && t.back() == '\n') t.pop_back();
    return t.substr(t.rfind('\n') == std::string::npos ? 0 : t.rfind('\n') + 1);
}

void checkColumns(const std::string& path, size_t cells) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (static_cast<size_t>(std::count(line.begin(), line.end(), ',')) + 1 != cells) {
            std::fprintf(stderr, "%s: a line with the wrong number of cells: %s\n", path.c_str(), line.c_str());
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& mapDir = runFolders().map;
    const std::string& dataDir = runFolders().data;

    const std::vector<std::string> sections = splitSections(data, size);
    writeFile(dataDir + "/ObjState.csv", sections[0]);
    writeMapTables(sections, mapDir);

    std::string program = "egomap", x = "0", y = "0";
    char* argv[] = {program.data(), const_cast<char*>(mapDir.c_str()), const_cast<char*>(dataDir.c_str()),
                    x.data(), y.data(), nullptr};
    int status;
    std::string err;
    {
        egomap::test::CaptureStream out(std::cout);
        egomap::test::CaptureStream errors(std::cerr);
        status = runEgomap(5, argv);
        err = errors.text();
    }
    if (status == 2) {
        const std::string last = lastLine(err);
        const bool known = std::any_of(std::begin(kStopMessages), std::end(kStopMessages),
                                       [&](const char* m) { return last.rfind(m, 0) == 0; });
        if (!known) {
            std::fprintf(stderr, "the run stopped with an unexpected message: %s\n", last.c_str());
            std::abort();
        }
        return 0;
    }
    if (status != 0) {
        std::fprintf(stderr, "unexpected exit status %d\n", status);
        std::abort();
    }
    checkColumns(dataDir + "/EgoMap.csv", 36);
    checkColumns(dataDir + "/LaneMap.csv", 15);
    return 0;
}
