// Import, then run: a drive along a lane of the imported crossing (ego rows on the lane's
// exact centre, heading along it) is matched by egomap to that lane in every frame, found
// through egomap_ids.csv, and the run reads every table without a single message.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "support/test_support.h"

namespace egomap::test {
namespace {

struct Pose {
    double x, y, heading;
};

// egomap_ids.csv: the egomap id of a source element of a table.
std::string egomapId(const std::string& ids, const std::string& table, const std::string& source) {
    std::istringstream in(ids);
    std::string line;
    const std::string prefix = table + ",";
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) != 0) continue;
        const std::size_t comma = line.find(',', prefix.size());
        if (line.substr(comma + 1) == source) return line.substr(prefix.size(), comma - prefix.size());
    }
    return "";
}

std::vector<std::string> laneIdsOfFrames(const std::string& ego_map) {
    std::istringstream in(ego_map);
    std::string line;
    std::getline(in, line);  // header
    std::vector<std::string> ids;
    while (std::getline(in, line)) {
        std::istringstream cells(line);
        std::string cell;
        for (int i = 0; i <= 6; ++i) std::getline(cells, cell, ',');  // lane_id is the seventh
        ids.push_back(cell);
    }
    return ids;
}

struct Drive {
    std::string lane;                // source id
    std::function<Pose(double)> at;  // u in [0, 1]
};

TEST(ImportRoundTrip, EveryFrameIsMatchedToTheLaneDrivenOn) {
    const std::vector<Drive> drives = {
        {"1/0/-1",
         [](double u) {
             return Pose{2 + 96 * u, -1.75, 0};
         }},
        {"1/0/1",
         [](double u) {
             return Pose{98 - 96 * u, 1.75, M_PI};
         }},
        {"11/0/-1",  // the left turn: radius 21.75 around (100, 20)
         [](double u) {
             const double a = 0.3 + 1.0 * u;
             return Pose{100 + 21.75 * std::sin(a), 20 - 21.75 * std::cos(a), a};
         }},
        {"3/0/-1",
         [](double u) {
             return Pose{121.75, 25 + 90 * u, M_PI / 2};
         }},
    };
    TempDir dir;
    const RunResult imported =
        runProgram({EGOMAP_IMPORT_BINARY, EGOMAP_SOURCE_DIR "/examples/opendrive/crossing.xodr", dir.file("map")});
    ASSERT_EQ(imported.status, 0) << imported.err;
    const std::string ids = readFile(dir.file("map/egomap_ids.csv"));

    for (const Drive& drive : drives) {
        const std::string expected = egomapId(ids, "lane", drive.lane);
        ASSERT_NE(expected, "") << drive.lane;
        std::ostringstream rows;
        rows << kObjStateHeader;
        rows.precision(17);
        const int frames = 40;
        for (int f = 0; f < frames; ++f) {
            const Pose p = drive.at(static_cast<double>(f) / (frames - 1));
            rows << f * 0.1 << ',' << f << ",1," << p.x << ',' << p.y << ',' << p.heading << ",10,0,0\n";
        }
        dir.write("data/ObjState.csv", rows.str());
        const RunResult run = runEgomap({dir.file("map"), dir.file("data"), "0", "0"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");  // every table read without a message
        const std::vector<std::string> matched = laneIdsOfFrames(readFile(dir.file("data/EgoMap.csv")));
        ASSERT_EQ(matched.size(), static_cast<std::size_t>(frames)) << drive.lane;
        for (int f = 0; f < frames; ++f) EXPECT_EQ(matched[f], expected) << drive.lane << " frame " << f;
    }
}

}  // namespace
}  // namespace egomap::test
