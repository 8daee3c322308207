// egomap-import INPUT MAP_DIR [--tolerance M] [--max-step M] [--lane-types LIST] [--force]
//               [--origin LAT,LON]
// Turns a road network file (OpenDRIVE .xodr, ...) into the eight map tables egomap reads.
#include <iostream>
#include <string>
#include <vector>

#include "import_command.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "--version")) {
        std::cout << (args[0] == "--help" ? egomap::import::importHelpText()
                                          : egomap::import::importVersionLine() + "\n");
        return 0;
    }
    return egomap::import::runImportCommand(args, std::cerr);
}
