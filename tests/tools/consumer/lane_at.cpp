// lane_at <hd_lane.csv> <x> <y>: how many lanes the table holds and which one is nearest (x, y).
#include <cstdlib>
#include <iostream>

#include "geometry/polyline.h"
#include "map/table_readers.h"

int main(int argc, char** argv) {
    if (argc != 4) return 1;
    const auto lanes = readLanesFromCSV(argv[1]);
    const Point at(std::atof(argv[2]), std::atof(argv[3]), 0.0);
    int nearest = -1;
    double best = 1e300;
    for (const LaneInfo& lane : lanes) {
        const double d = computeBazierDistanceToCurve(at, lane.lane_coords);
        if (d < best) best = d, nearest = lane.lane_id;
    }
    std::cout << lanes.size() << " lanes; lane at (" << argv[2] << ", " << argv[3] << "): " << nearest << "\n";
    return 0;
}
