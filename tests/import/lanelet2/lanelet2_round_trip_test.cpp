// A Lanelet2 map through egomap-import and back into egomap, as a user runs them: drives
// along the exact centres of the lanelets of a crossing (each way, through the junction)
// are matched to their lanelets' lanes (through egomap_ids.csv) in every frame, and the
// written tables, none of them empty, read back without a message.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>

#include "import/lanelet2/osm_fixtures.h"
#include "import/map_check.h"

namespace egomap::test {
namespace {

struct Pose {
    double x, y, heading;
    std::string lanelet;  // the source id of the lane it must be matched to
};

struct Drive {
    const char* name;
    std::string osm;
    std::vector<Pose> poses;
};

std::vector<Drive> drives() {
    std::vector<Drive> list;
    Drive east{"eastbound through the crossing", crossing(), {}};
    for (double x = -49.5; x < 50; x += 1)
        east.poses.push_back({x, -1.75, 0, x < -10 ? "relation/5000" : x < 10 ? "relation/5001" : "relation/5002"});
    list.push_back(east);
    Drive west{"westbound through the crossing", crossing(), {}};
    for (double x = 49.5; x > -50; x -= 1)
        west.poses.push_back({x, 1.75, kPi, x > 10 ? "relation/5102" : x > -10 ? "relation/5101" : "relation/5100"});
    list.push_back(west);
    Drive north{"northbound through the crossing", crossing(), {}};
    for (double y = -49.5; y < 50; y += 1)
        north.poses.push_back({1.75, y, kPi / 2,
                               y < -10  ? "relation/6000"
                               : y < 10 ? "relation/6001"
                                        : "relation/6002"});
    list.push_back(north);
    return list;
}

// egomap_ids.csv as (table, egomap id) -> source id.
std::map<std::pair<std::string, std::string>, std::string> idMap(const std::string& path) {
    std::map<std::pair<std::string, std::string>, std::string> ids;
    std::istringstream in(readFile(path));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        const std::size_t a = line.find(','), b = line.find(',', a + 1);
        ids[{line.substr(0, a), line.substr(a + 1, b - a - 1)}] = line.substr(b + 1);
    }
    return ids;
}

std::string cell(const std::string& row, int column) {
    std::size_t start = 0;
    for (int i = 0; i < column; ++i) start = row.find(',', start) + 1;
    return row.substr(start, row.find(',', start) - start);
}

TEST(Lanelet2RoundTrip, DriveAlongALaneletIsMatchedToItsLaneInEveryFrame) {
    for (const Drive& drive : drives()) {
        SCOPED_TRACE(drive.name);
        TempDir dir;
        const std::string input = dir.write("map.osm", drive.osm);
        const RunResult imported = runProgram({EGOMAP_IMPORT_BINARY, input, dir.file("map")});
        ASSERT_EQ(imported.status, 0) << imported.err;
        const MapCheck check = checkImportedMap(dir.file("map"));
        EXPECT_EQ(check.problem, "");

        std::string objState = kObjStateHeader;
        for (std::size_t i = 0; i < drive.poses.size(); ++i) {
            const Pose& p = drive.poses[i];
            objState += std::to_string(i * 0.1) + "," + std::to_string(i) + ",1," + number(p.x) + "," + number(p.y) +
                        "," + number(p.heading) + ",0,0,0\n";
        }
        dir.write("data/ObjState.csv", objState);
        const RunResult run = runEgomap({dir.file("map"), dir.file("data"), "0", "0"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");  // every table read without a message
        EXPECT_EQ(run.out.find("Warning"), std::string::npos);

        const auto ids = idMap(dir.file("map/egomap_ids.csv"));
        std::istringstream rows(readFile(dir.file("data/EgoMap.csv")));
        std::string row;
        std::getline(rows, row);
        std::size_t frame = 0;
        std::string lastFrame;
        while (std::getline(rows, row)) {
            if (cell(row, 1) == lastFrame) continue;  // a further row of the same frame (another light)
            lastFrame = cell(row, 1);
            ASSERT_LT(frame, drive.poses.size());
            const auto found = ids.find({"lane", cell(row, 6)});
            EXPECT_TRUE(found != ids.end() && found->second == drive.poses[frame].lanelet)
                << "frame " << frame << " matched lane " << cell(row, 6);
            ++frame;
        }
        EXPECT_EQ(frame, drive.poses.size());
    }
}

}  // namespace
}  // namespace egomap::test
