// The bundled example runs cleanly: every map table is read without a report.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "support/test_support.h"

namespace egomap {

using test::readFile;
using test::runEgomap;
using test::TempDir;

namespace {

// Counts the lines and checks that each has the given number of cells.
std::size_t linesWithCells(const std::string& text, long cells) {
    std::istringstream in(text);
    std::string line;
    std::size_t lines = 0;
    while (std::getline(in, line)) {
        EXPECT_EQ(std::count(line.begin(), line.end(), ',') + 1, cells) << line;
        ++lines;
    }
    return lines;
}

}  // namespace

TEST(Example, RunsWithoutReportsAndWritesFullRows) {
    TempDir dir;
    dir.write("data/ObjState.csv", readFile(EGOMAP_SOURCE_DIR "/examples/data/ObjState.csv"));
    auto r = runEgomap({EGOMAP_SOURCE_DIR "/examples/map", dir.file("data"), "0", "0"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_GT(linesWithCells(readFile(dir.file("data/EgoMap.csv")), 36), 100u);
    EXPECT_GT(linesWithCells(readFile(dir.file("data/LaneMap.csv")), 15), 10u);
}

}  // namespace egomap
