// lane_at <hd_lane.csv> <x> <y>: how many lanes the table holds and which one is at (x, y).
#include <cstdlib>
#include <iostream>

#include "map/table_readers.h"
#include "query/queries.h"

int main(int argc, char** argv) {
    if (argc != 4) return 1;
    const auto lanes = readLanesFromCSV(argv[1]);
    const Point at(std::atof(argv[2]), std::atof(argv[3]), 0.0);
    const auto found = getLane(argv[1], at);
    std::cout << lanes.size() << " lanes; lane at (" << argv[2] << ", " << argv[3]
              << "): " << (found.empty() ? -1 : found.front().lane_id) << "\n";
    return 0;
}
