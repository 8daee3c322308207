// The eight map table readers and the point table reader on arbitrary bytes as a file: the
// first byte picks the reader, the rest is the file. A map table reader never throws, the
// point reader throws only the decimal conversion's failure ("stod"), and none yields more
// records than the file has data lines.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include "fuzz_support.h"
#include "egomap/map/point_reader.h"
#include "egomap/map/table_readers.h"

using namespace egomap;
using namespace egomap::fuzz;

namespace {

size_t readWith(unsigned which, const std::string& path) {
    switch (which % 9) {
        case 0: return readIntersectionsFromCSV(path).size();
        case 1: return readCrosswalksFromCSV(path).size();
        case 2: return readTrafficlightsFromCSV(path).size();
        case 3: return readRoadsFromCSV(path).size();
        case 4: return readLanesFromCSV(path).size();
        case 5: return readSignalsFromCSV(path).size();
        case 6: return readStopLinesFromCSV(path).size();
        case 7: return readArrowsFromCSV(path).size();
        default:
            try {
                return readPointsFromCSV(path).size();
            } catch (const std::invalid_argument& e) {
                if (std::string(e.what()) != "stod") std::abort();
            } catch (const std::out_of_range& e) {
                if (std::string(e.what()) != "stod") std::abort();
            }
            return 0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const std::string path = scratchDir() + "/table.csv";
    const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
    writeFile(path, file);
    size_t records;
    {
        egomap::test::CaptureStream errors(std::cerr);
        records = readWith(data[0], path);
    }
    const size_t lineFeeds = static_cast<size_t>(std::count(file.begin(), file.end(), '\n'));
    const size_t dataLines = lineFeeds + (!file.empty() && file.back() != '\n') - (file.empty() ? 0 : 1);
    if (records > dataLines) {
        std::fprintf(stderr, "%zu records from %zu data lines\n", records, dataLines);
        std::abort();
    }
    return 0;
}
