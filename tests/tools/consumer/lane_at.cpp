// lane_at <hd_lane.csv> <x> <y>: how many lanes the table holds, which one the lane query
// matches at (x, y) heading along +x, and how far its centre line is.
#include <cstdio>
#include <cstdlib>

#include "egomap/geometry/polyline.h"
#include "egomap/map/table_readers.h"
#include "egomap/query/queries.h"

int main(int argc, char** argv) {
    if (argc != 4) return 1;
    const auto lanes = egomap::readLanesFromCSV(argv[1]);
    const egomap::Point at(std::atof(argv[2]), std::atof(argv[3]), 0.0);
    const auto found = egomap::getLane(argv[1], at);
    if (found.empty()) return 1;
    std::printf("%zu lanes; lane at (%s, %s): %d, %.2f m away\n", lanes.size(), argv[2], argv[3],
                found.front().lane_id, egomap::computeBazierDistanceToCurve(at, found.front().lane_coords));
    return 0;
}
