// The I/O floor of a run: egomap_floor <csv_data_path> <EgoMap rows>
// Reads ObjState.csv with the same reader and settings as egomap, prints and flushes the same
// frame lines, and writes the given number of 36-column EgoMap.csv rows (the header too),
// formatted by the same writer, one per ego frame and the rest after the input; it does no
// map work. A whole run cannot be faster than this.
#include <libfccp/csv.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "input/objstate_input.h"  // the reader library, with its warnings quieted as egomap quiets them
#include "output/frame.h"

using namespace egomap;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "Usage: " << argv[0] << " <csv_data_path> <EgoMap rows>\n";
        return 1;
    }
    const std::string dataDir = argv[1];
    long long rows = std::atoll(argv[2]);
    std::vector<std::string> names;
    for (int i = 0; i < 36; ++i) names.push_back("column" + std::to_string(i));

    io::CSVReader<9> reader(dataDir + "/ObjState.csv");
    reader.read_header(io::ignore_extra_column, "simTime", "simFrame", "playerId", "posX", "posY", "posH", "speedX",
                       "speedY", "speedH");
    EgoMapWriter egoMap(dataDir + "/EgoMapFloor.csv", names);
    ObjStateRow r;
    auto writeRow = [&] {
        // The cell types of a real row: integers and doubles in the same columns.
        egoMap.write_row(r.simTime, r.simFrame, r.playerId, r.posX, r.posY, r.posH, 1234, 1, 3.5, 0, 567, 2, 1, 60, 0,
                         100010, 200020, 300030, 1, 30, 3001, r.posX + 1.25, r.posY - 2.5, r.posX + 4.75, r.posY - 2.5,
                         400030, 2, 30, 3, r.posX + 20.125, r.posY + 3.5, 500040, 12, 30, r.posX - 3.0, r.posY + 4.0);
    };
    while (reader.read_row(r.simTime, r.simFrame, r.playerId, r.posX, r.posY, r.posH, r.speedX, r.speedY, r.speedH)) {
        std::cout << "simFrame" << r.simFrame << std::endl;
        if (r.playerId != 1) continue;
        if (rows-- > 0) writeRow();
    }
    for (; rows > 0; --rows) writeRow();
    egoMap.close();
    return 0;
}
