/*
 * Turns the command line into a BatchOptions in one pass of getopt_long, which hands back options
 * and plain words in the order they stand. Plain words are collected on the side and split only
 * after the loop, the first becoming the map folder and the others the recordings. Offsets are
 * kept both as text and as numbers, because egomap processes and runs in this process take
 * different forms. The first bad option ends the parse, leaving whatever was already stored in the
 * options.
 */
#include "batch_options.h"

#include <getopt.h>

#include <cstdlib>
#include <thread>

#include "egomap/driver/command_words.h"
#include "egomap/driver/thread_count.h"

namespace {

// Starts at 1000 so that no long option shares a value with a letter such as 'j' or with the 1
// that getopt_long returns for a plain word.
enum LongOption { kProcesses = 1000, kAllowEmpty, kAllowUnmatched, kTrack, kHelp };

// A count such as "8": digits only, not zero.
bool parseJobs(const std::string& text, unsigned& jobs) {
    // Six digits at most keep std::stoul from throwing and the value within unsigned: 999999
    // passes, 1000000 does not. The digit test also refuses signs and blanks, which std::stoul
    // would take.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    jobs = static_cast<unsigned>(std::stoul(text));
    // Leading zeros are fine, so "08" gives 8, but "0" and "000" end here as false with jobs
    // already overwritten by 0.
    return jobs > 0;
}

}  // namespace

std::string batchUsage() {
    return "Usage: egomap-batch [-j N] [-x X_OFFSET] [-y Y_OFFSET] [--processes] [-e EGOMAP] [--allow-empty]"
           " [--allow-unmatched] [--track] <mapCsv_path> [<csv_data_path>...]\n"
           "  -j N           recordings run at the same time (default: the number of cores)\n"
           "  -x, -y         offsets handed to every run (default 0)\n"
           "  --processes    run each recording as its own egomap process (default: all in this one,\n"
           "                 the map read once)\n"
           "  -e EGOMAP      the egomap program of --processes, which it implies (default: beside this\n"
           "                 program, then PATH)\n"
           "  --allow-empty  count a recording whose EgoMap.csv got no row as succeeded\n"
           "  --allow-unmatched\n"
           "                 count a recording none of whose ego frames is on a lane as succeeded\n"
           "  --track        also track every recording as egomap-track does: EgoTrack.csv beside the\n"
           "                 run's files, its messages in egomap-track.log (with --processes, the\n"
           "                 egomap-track program beside this one, then PATH)\n"
           "  options may stand anywhere among the folders; -- ends them\n"
           "  without csv_data_path arguments the folders are read from standard input, one per line\n";
}

ParseResult parseBatchOptions(int argc, char** argv, BatchOptions& options, std::string& error) {
    // The null flag pointers make getopt_long return the last field of a row, which the switch
    // below relies on; the row of zeros ends the table.
    static const option longOptions[] = {{"processes", no_argument, nullptr, kProcesses},
                                         {"allow-empty", no_argument, nullptr, kAllowEmpty},
                                         {"allow-unmatched", no_argument, nullptr, kAllowUnmatched},
                                         {"track", no_argument, nullptr, kTrack},
                                         {"help", no_argument, nullptr, kHelp},
                                         {nullptr, 0, nullptr, 0}};
    // Set before the loop so that a -j replaces it; of several -j the last one counts.
    options.jobs = egomap::processorsAvailable();
    ::opterr = 0;  // our own messages
    ::optind = 1;
    int option;
    std::vector<std::string> words;  // the map folder and the recordings, in their order
    // "-": every word that is no option comes back as option 1, in its place, so that options
    // may stand anywhere among the folders, as in the other tools; "--" ends the options.
    while ((option = ::getopt_long(argc, argv, "-j:x:y:e:h", longOptions, nullptr)) != -1) {
        switch (option) {
            case 1:
                words.emplace_back(::optarg);
                break;
            case 'j':
                if (!parseJobs(::optarg, options.jobs)) {
                    error = "-j needs a positive number";
                    return ParseResult::usageError;
                }
                break;
            case 'x':
            case 'y':
                // The number is stored only for runs in this process; the word itself is kept
                // below, so that an egomap process gets it exactly as typed.
                if (!egomap::parseOffset(::optarg, option == 'x' ? options.xOffsetValue : options.yOffsetValue)) {
                    error = std::string("-") + static_cast<char>(option) + " needs a number, not '" + ::optarg + "'";
                    return ParseResult::usageError;
                }
                (option == 'x' ? options.xOffset : options.yOffset) = ::optarg;
                break;
            case 'e':
                options.egomap = ::optarg;
                // Nothing sets this back to false, so -e and --processes may come in either order
                // or together.
                options.processes = true;
                break;
            case kProcesses:
                options.processes = true;
                break;
            case kAllowEmpty:
                options.allowEmpty = true;
                break;
            case kAllowUnmatched:
                options.allowUnmatched = true;
                break;
            case kTrack:
                options.track = true;
                break;
            case 'h':
            case kHelp:
                // Returns at once: words after the help option are not looked at, while a bad
                // option before it has already ended the parse.
                return ParseResult::help;
            default:
                // A short option without its value leaves its letter in optopt, so a closing "-j"
                // gives "-j needs a value". An unknown long option leaves 0 there and is reported
                // by its word from argv.
                error = ::optopt != 0 && std::string("jxye").find(static_cast<char>(::optopt)) != std::string::npos
                            ? std::string("-") + static_cast<char>(::optopt) + " needs a value"
                            : std::string("unknown option ") + argv[::optind - 1];
                return ParseResult::usageError;
        }
    }
    // Only words after "--" are still left here: "map a -- -b" yields map and a in the loop and -b
    // from this line.
    for (int i = ::optind; i < argc; ++i) words.emplace_back(argv[i]);
    // Without a map folder error stays as the caller passed it, so an empty one makes the caller
    // print the usage alone.
    if (words.empty()) return ParseResult::usageError;
    options.mapDir = words.front();
    options.folders.assign(words.begin() + 1, words.end());
    return ParseResult::run;
}
