// egomap-check MAP_DIR [DATA_DIR [X_OFFSET Y_OFFSET]] [--json]: every problem of a map and a
// recording, once, before a long run. Writes nothing into either folder.
#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "check.h"
#include "report.h"

namespace {

// Also returned when the report cannot be written, so a script can tell "no complete report" from
// "errors found".
constexpr int kUsage = 2;

const char* const kUsageLine = " MAP_DIR [DATA_DIR [X_OFFSET Y_OFFSET]] [--json]";

void printHelp(const std::string& program) {
    std::cout << "Usage: " << program << kUsageLine << "\n\n"
              << "Checks a map folder and, with DATA_DIR, its ObjState.csv and the offsets, the way egomap\n"
              << "would read them, and reports every problem once with its file and line.\n"
              << "Without offsets the offsets are 0 0. --json writes one JSON document instead of text.\n"
              << "Exit status: 0 nothing found, 1 warnings only, 3 errors, 2 usage or an unreadable folder.\n"
              << "See egomap-check(1).\n";
}

// Empty when the folder can be read, else the system's reason ("Not a directory").
std::string unreadableFolder(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    // Nothing runs between opendir and strerror, so errno still holds the reason for the failure.
    if (dir == nullptr) return std::strerror(errno);
    ::closedir(dir);
    return "";
}

}  // namespace

// Sorts the arguments first, then tests the folders, and calls runCheck only when the given
// folders can be opened, so no report text reaches standard output before that.
int main(int argc, char** argv) {
    const std::string program = argc > 0 ? argv[0] : "egomap-check";
    std::vector<std::string> words;
    bool json = false, optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // Apart from -h itself, a single dash does not make an option, because -12.5 has to pass
        // as a negative offset: in "map data -12.5 3" all four words are kept.
        const bool option = !optionsDone && (word == "-h" || word.rfind("--", 0) == 0);
        if (!option) {
            words.push_back(word);
        } else if (word == "--") {
            optionsDone = true;  // what follows are folders and offsets, whatever they look like
        } else if (word == "--json") {
            json = true;
        } else if (word == "--help" || word == "-h") {
            // Help and version end the command at once, so the words after them are not looked at;
            // an unknown option before them has already ended it with status 2.
            printHelp(program);
            return 0;
        } else if (word == "--version") {
            std::cout << "egomap-check " << EGOMAP_VERSION << '\n';
            return 0;
        } else {
            std::cerr << program << ": unknown option " << word << "\nUsage: " << program << kUsageLine << '\n';
            return kUsage;
        }
    }
    // One, two or four words are valid; three would be an X_OFFSET without its Y_OFFSET.
    if (words.empty() || words.size() == 3 || words.size() > 4) {
        std::cerr << "Usage: " << program << kUsageLine << '\n';
        return kUsage;
    }

    check::CheckRequest request;
    request.mapDir = words[0];
    if (words.size() >= 2) request.dataDir = words[1];
    if (words.size() == 4) {
        request.xOffsetText = words[2];
        request.yOffsetText = words[3];
    }
    if (const std::string why = unreadableFolder(request.mapDir); !why.empty()) {
        std::cerr << program << ": MAP_DIR " << request.mapDir << " is not a folder that can be read: " << why << '\n';
        return kUsage;
    }
    if (request.dataDir) {
        if (const std::string why = unreadableFolder(*request.dataDir); !why.empty()) {
            std::cerr << program << ": DATA_DIR " << *request.dataDir << " is not a folder that can be read: " << why
                      << '\n';
            return kUsage;
        }
    }

    const check::CheckReport report = check::runCheck(request);
    if (json) {
        check::writeJsonReport(std::cout, report);
    } else {
        check::writeTextReport(std::cout, report);
    }
    // Output is buffered, so a full disk may show only at the flush. Testing the stream before it
    // could return the status of a report that was never written out.
    std::cout.flush();
    if (!std::cout.good()) {
        std::cerr << program << ": cannot write the report\n";
        return kUsage;
    }
    return check::exitStatus(report);
}
