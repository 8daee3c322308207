// egomap-track MAP_DIR DATA_DIR X_OFFSET Y_OFFSET [options]: the lane the ego is in, frame by
// frame and consistent over time, and how far it is to what comes next, in EgoTrack.csv.
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "egomap/driver/command_words.h"
#include "track_run.h"

namespace {

const char kUsage[] =
    "usage: egomap-track MAP_DIR DATA_DIR X_OFFSET Y_OFFSET [--position-noise M] [--heading-noise DEG]\n"
    "                    [--lane-change-cost C] [--lag S]\n";

const char kHelp[] =
    "Tracks the ego vehicle (playerId 1) of DATA_DIR/ObjState.csv on the lane graph of MAP_DIR and\n"
    "writes DATA_DIR/EgoTrack.csv: one row per ego frame with the lane it is in, where on the lane\n"
    "(s, t, heading_error), lane changes, and the distance along the driven path to the next stop\n"
    "line, light, intersection and crosswalk (up to 300 m). The offsets are added to posX and posY\n"
    "as egomap adds them.\n\n"
    "  --position-noise M    spread of a pose about its lane's centre line (0.5)\n"
    "  --heading-noise DEG   spread of the heading about the lane's (11.5)\n"
    "  --lane-change-cost C  cost of a lane change against staying, in log-likelihood (40)\n"
    "  --lag S               seconds after which a frame's lane is decided (10)\n"
    "  --help, --version\n\n"
    "The lane graph is MAP_DIR/hd_lane_graph.csv when there is one, else inferred from the lanes.\n"
    "Exit status: 0 written, 2 a usage error, a recording that cannot be read or an output that\n"
    "cannot be written. See egomap-track(1).\n";

// The whole text must be a number: "12m" stops at the m and is refused, as are an empty text,
// zero, negative values, infinity and NaN. value is overwritten even when the answer is false.
bool positiveNumber(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end != nullptr && *end == '\0' && std::isfinite(value) && value > 0;
}

// Returns the exit status, so that main can report and leave in one statement.
int usageError(const std::string& why) {
    std::cerr << "egomap-track: " << why << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    egomap::track::TrackRequest request;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Acted on as soon as it is met, so words after it are not checked, while a mistake before
        // it is still reported first.
        if (arg == "--help" || arg == "--version") {
            std::cout << (arg == "--help" ? std::string(kUsage) + kHelp : egomap::versionLine() + "\n");
            return 0;
        }
        // Everything after a bare "--" is positional, which lets a directory name begin with two
        // dashes.
        if (arg == "--") {
            for (++i; i < argc; ++i) words.emplace_back(argv[i]);
            break;
        }
        // Only a leading "--" marks an option, so a negative offset such as -12.5 passes as a
        // positional word.
        if (arg.rfind("--", 0) != 0) {
            words.push_back(arg);
            continue;
        }
        std::string value;
        // Takes both "--lag=5" and "--lag 5"; in the second form the next word is consumed
        // whatever it looks like.
        const auto eq = arg.find('=');
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            return usageError(arg + " needs a value");
        }
        double number = 0;
        // The value is checked before the name, so an unknown option with a bad value is reported
        // for its value.
        if (!positiveNumber(value, number)) return usageError(arg + " takes a positive number, not \"" + value + "\"");
        // Degrees are turned into radians for the tracker: 11.5 becomes about 0.2.
        if (arg == "--position-noise")
            request.options.positionNoise = number;
        else if (arg == "--heading-noise")
            request.options.headingNoise = number * 3.141592653589793 / 180.0;
        else if (arg == "--lane-change-cost")
            request.options.laneChangeCost = number;
        else if (arg == "--lag")
            request.options.lagSeconds = number;
        else
            return usageError("unknown option " + arg);
    }
    // Options may stand between the positional words, so the count is checked only after the whole
    // command line is read.
    if (words.size() != 4) return usageError("needs MAP_DIR DATA_DIR X_OFFSET Y_OFFSET");
    request.mapDir = words[0];
    request.dataDir = words[1];
    if (!egomap::parseOffset(words[2].c_str(), request.xOffset))
        return usageError("Invalid X_OFFSET: \"" + words[2] + "\" is not a number in the range of a double");
    if (!egomap::parseOffset(words[3].c_str(), request.yOffset))
        return usageError("Invalid Y_OFFSET: \"" + words[3] + "\" is not a number in the range of a double");
    return egomap::track::runTrack(request, egomap::standardErrorSink());
}
