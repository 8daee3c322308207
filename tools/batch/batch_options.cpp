#include "batch_options.h"

#include <getopt.h>

#include <cstdlib>
#include <thread>

#include "egomap/driver/command_words.h"
#include "egomap/driver/thread_count.h"

namespace {

enum LongOption { kProcesses = 1000, kAllowEmpty, kHelp };

// A count such as "8": digits only, not zero.
bool parseJobs(const std::string& text, unsigned& jobs) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    jobs = static_cast<unsigned>(std::stoul(text));
    return jobs > 0;
}

}  // namespace

std::string batchUsage() {
    return "Usage: egomap-batch [-j N] [-x X_OFFSET] [-y Y_OFFSET] [--processes] [-e EGOMAP] [--allow-empty]"
           " <mapCsv_path> [<csv_data_path>...]\n"
           "  -j N           recordings run at the same time (default: the number of cores)\n"
           "  -x, -y         offsets handed to every run (default 0)\n"
           "  --processes    run each recording as its own egomap process (default: all in this one,\n"
           "                 the map read once)\n"
           "  -e EGOMAP      the egomap program of --processes, which it implies (default: beside this\n"
           "                 program, then PATH)\n"
           "  --allow-empty  count a recording whose EgoMap.csv got no row as succeeded\n"
           "  without csv_data_path arguments the folders are read from standard input, one per line\n";
}

ParseResult parseBatchOptions(int argc, char** argv, BatchOptions& options, std::string& error) {
    static const option longOptions[] = {{"processes", no_argument, nullptr, kProcesses},
                                         {"allow-empty", no_argument, nullptr, kAllowEmpty},
                                         {"help", no_argument, nullptr, kHelp},
                                         {nullptr, 0, nullptr, 0}};
    options.jobs = egomap::processorsAvailable();
    ::opterr = 0;  // our own messages
    ::optind = 1;
    int option;
    // "+": options end at the first folder, as they did for the script's getopts.
    while ((option = ::getopt_long(argc, argv, "+j:x:y:e:h", longOptions, nullptr)) != -1) {
        switch (option) {
            case 'j':
                if (!parseJobs(::optarg, options.jobs)) {
                    error = "-j needs a positive number";
                    return ParseResult::usageError;
                }
                break;
            case 'x':
            case 'y':
                if (!egomap::parseOffset(::optarg, option == 'x' ? options.xOffsetValue : options.yOffsetValue)) {
                    error = std::string("-") + static_cast<char>(option) + " needs a number, not '" + ::optarg + "'";
                    return ParseResult::usageError;
                }
                (option == 'x' ? options.xOffset : options.yOffset) = ::optarg;
                break;
            case 'e':
                options.egomap = ::optarg;
                options.processes = true;
                break;
            case kProcesses:
                options.processes = true;
                break;
            case kAllowEmpty:
                options.allowEmpty = true;
                break;
            case 'h':
            case kHelp:
                return ParseResult::help;
            default:
                error = ::optopt != 0 && std::string("jxye").find(static_cast<char>(::optopt)) != std::string::npos
                            ? std::string("-") + static_cast<char>(::optopt) + " needs a value"
                            : std::string("unknown option ") + argv[::optind - 1];
                return ParseResult::usageError;
        }
    }
    if (::optind >= argc) return ParseResult::usageError;
    options.mapDir = argv[::optind];
    for (int i = ::optind + 1; i < argc; ++i) options.folders.emplace_back(argv[i]);
    return ParseResult::run;
}
