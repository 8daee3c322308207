// poses_at <map folder> <x> <y> <heading> [<x> <y> <heading> ...]: the EgoMap.csv values a run
// writes for each pose (lane, link, nearest light and how many lights lie within reach),
// looked up on several threads on the map loaded once.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "egomap/cache/fast_lookup.h"
#include "egomap/driver/pose_lookups.h"
#include "egomap/map/table_names.h"

int main(int argc, char** argv) {
    if (argc < 5 || (argc - 2) % 3 != 0) return 1;
    std::vector<double> x, y, heading;
    for (int i = 2; i < argc; i += 3) {
        x.push_back(std::atof(argv[i]));
        y.push_back(std::atof(argv[i + 1]));
        heading.push_back(std::atof(argv[i + 2]));
    }
    const auto map = egomap::loadMap(egomap::mapPathsIn(argv[1]));
    const egomap::PoseArrays poses{x.data(), y.data(), heading.data(), x.size()};
    std::vector<egomap::PoseColumns> columns(x.size());
    egomap::lookUpPoses(*map, poses, 4, [&](std::size_t i, const egomap::PoseColumns& c) { columns[i] = c; });
    for (const egomap::PoseColumns& c : columns) {
        std::printf("lane %d link %d speed %d light %d of %zu\n", c.frame.lane.id, c.frame.link.id,
                    c.frame.link.speedMax, c.nearest.id, c.lights);
    }
    return 0;
}
