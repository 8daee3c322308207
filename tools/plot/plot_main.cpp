// egomap-plot <mapCsv_path> <csv_data_path> <out.svg>
// egomap-plot --html <mapCsv_path> <csv_data_path> <out.html>
// A look at a run: the SVG picture of the whole run, or the HTML viewer of it frame by frame.
#include <functional>
#include <iostream>
#include <string>

#include "html_viewer.h"
#include "map_folder.h"
#include "map_tables.h"
#include "run_outputs.h"
#include "svg_picture.h"
#include "whole_file.h"

using namespace egomap;

namespace {

constexpr int kUsage = 1;
constexpr int kFailed = 2;

void usage(std::ostream& out, const char* program) {
    out << "Usage: " << program << " <mapCsv_path> <csv_data_path> <out.svg>\n"
        << "       " << program << " --html <mapCsv_path> <csv_data_path> <out.html>\n";
}

// The output written whole or not at all (an earlier file stays when the write fails).
int writeWhole(const std::string& outPath, const std::function<void(std::ostream&)>& write) {
    const std::string failure = writeWholeFile(outPath, write);
    if (failure.empty()) return 0;
    std::cerr << "egomap-plot: " << failure << std::endl;
    return kFailed;
}

void noteProblems(std::initializer_list<OutputProblem> problems) {
    for (const OutputProblem& p : problems)
        if (!p.note.empty()) std::cerr << "egomap-plot: " << p.note << std::endl;
}

// Whether the folders can make a picture: a map folder with none of the map tables, or a data
// folder without ObjState.csv (the two swapped, most often), would give an empty one.
bool foldersFit(const std::string& mapDir, const std::string& dataDir) {
    for (const std::string& problem : {mapFolderProblem(mapDir), dataFolderProblem(dataDir)}) {
        if (problem.empty()) continue;
        std::cerr << "egomap-plot: " << problem << std::endl;
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* program = argc > 0 ? argv[0] : "egomap-plot";
    if (argc == 5 && std::string(argv[1]) == "--html") {
        if (!foldersFit(argv[2], argv[3])) return kFailed;
        const MapTables map = readMap(argv[2]);
        const std::string dataDir = argv[3];
        return writeWhole(argv[4], [&](std::ostream& out) { writeHtmlViewer(out, map, dataDir); });
    }
    if (argc == 2 && std::string(argv[1]) == "--help") {
        usage(std::cout, program);
        std::cout << "The SVG draws the whole run; the HTML viewer shows it frame by frame. See egomap-plot(1).\n";
        return 0;
    }
    if (argc != 4 || argv[1][0] == '-') {
        usage(std::cerr, program);
        return kUsage;
    }
    if (!foldersFit(argv[1], argv[2])) return kFailed;
    const MapTables map = readMap(argv[1]);
    EgoPath path;
    std::vector<LaneExport> exports;
    noteProblems({readEgoPath(std::string(argv[2]) + "/EgoMap.csv", path),
                  readLaneExports(std::string(argv[2]) + "/LaneMap.csv", exports)});
    return writeWhole(argv[3], [&](std::ostream& out) { writeSvgPicture(out, map, path, exports); });
}
