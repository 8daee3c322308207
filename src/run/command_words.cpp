/*
 * Builds the usage, help and version texts and converts the offset arguments. The text functions
 * return strings and print nothing, so the choice of stream stays with the caller. parseOffset
 * reports failure by its return value, not by an exception.
 */
#include "egomap/driver/command_words.h"

#include <exception>

namespace egomap {

std::string usageLine(const std::string& program) {
    return "Usage: " + program + " <mapCsv_path> <csv_data_path> <X_OFFSET> <Y_OFFSET>";
}

// Starts with usageLine, so both texts show the same synopsis; unlike that line, this text ends
// with a line end.
std::string helpText(const std::string& program) {
    return usageLine(program) +
           "\n"
           "Annotates every frame of the ego vehicle (playerId 1) of a recorded simulation with the\n"
           "road map around it.\n"
           "\n"
           "Arguments:\n"
           "  mapCsv_path    folder of the map tables (hd_link.csv, hd_lane.csv, ... hd_sign.csv)\n"
           "  csv_data_path  folder holding ObjState.csv; the outputs are written there\n"
           "  X_OFFSET       number added to posX of every ego row, read like strtod (2.5m is 2.5)\n"
           "  Y_OFFSET       number added to posY of every ego row, read the same way\n"
           "\n"
           "Outputs:\n"
           "  EgoMap.csv       the link, lane, intersection, crosswalk, stop line, traffic lights and\n"
           "                   sign around the ego, one row per traffic light within 90 m\n"
           "  LaneMap.csv      the centre and boundary points of every lane the ego enters\n"
           "  standard output  one line simFrame<n> per input row\n"
           "  standard error   problems with the map tables (the run goes on) and errors\n"
           "\n"
           "Exit status: 0 done, 1 too few arguments, 2 a bad offset, an unreadable ObjState.csv\n"
           "or an output that cannot be written.\n"
           "\n"
           "  --help     print this help\n"
           "  --version  print the version\n"
           "\n"
           "Documentation: man egomap, and the README of the egomap sources.\n";
}

// The std::string makes + join the texts, which two string literals cannot do.
std::string versionLine() { return std::string("egomap ") + EGOMAP_VERSION; }

// The text must not be null, as std::stod builds a std::string from it.
bool parseOffset(const char* text, double& value) {
    try {
        // Stops at the first character that does not fit: "2.5m" gives 2.5, while "abc", "" and
        // "1e999" throw.
        value = std::stod(text);
        return true;
    } catch (const std::exception&) {
        // The throw came before the assignment, so value is unchanged.
        return false;
    }
}

}  // namespace egomap
