/*
 * Decides whether a folder can serve as the map or the data folder, and puts the complaint into
 * one line. Both checks first ask whether the folder exists, then look for the files they need;
 * only when those are absent do they look for the other kind's files and append the swap hint. The
 * files are never opened, so a table with broken contents still passes.
 */
#include "map_folder.h"

#include <sys/stat.h>

#include <array>

#include "egomap/map/table_names.h"

namespace {

// The eight tables of a map folder: the seven a run reads, and the arrow table the picture
// draws.
const std::array<const char*, 8> kMapTables = {
    egomap::kLinkTable,     egomap::kLaneTable,         egomap::kIntersectionTable, egomap::kCrosswalkTable,
    egomap::kStoplineTable, egomap::kTrafficlightTable, egomap::kSignTable,         egomap::kArrowTable};

// stat follows symbolic links, so a link to a regular file counts; a folder of that name gives
// false.
bool isFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isFolder(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

const char* const kSwapHint = "are the map folder and a data folder swapped?";

}  // namespace

std::string mapFolderProblem(const std::string& mapDir) {
    if (!isFolder(mapDir)) return "map folder " + mapDir + " does not exist";
    // Filled while searching, so that the message can list each name tried; unused as soon as one
    // table is found.
    std::string names;
    for (const char* table : kMapTables) {
        // Joined as the run joins them: the folder, one slash, the name.
        if (isFile(mapDir + "/" + table)) return "";
        names += names.empty() ? table : std::string(", ") + table;
    }
    std::string problem = "map folder " + mapDir + " holds none of the map tables (looked for " + names + ")";
    if (isFile(mapDir + "/ObjState.csv")) {
        problem += std::string("; it holds ObjState.csv: ") + kSwapHint;
    }
    return problem;
}

std::string dataFolderProblem(const std::string& dataDir) {
    if (!isFolder(dataDir)) return "data folder " + dataDir + " does not exist";
    if (isFile(dataDir + "/ObjState.csv")) return "";
    std::string problem = "data folder " + dataDir + " holds no ObjState.csv";
    for (const char* table : kMapTables) {
        if (isFile(dataDir + "/" + table)) return problem + "; it holds " + table + ": " + kSwapHint;
    }
    return problem;
}
