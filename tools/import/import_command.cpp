/*
 * Runs the egomap-import command from its arguments to an exit status, writing all messages to the
 * stream it is given. The arguments become an Invocation; a folder as input goes to the mending
 * path, and a file goes to the reader chosen for its format. Both paths take the output lock
 * first, clear leftovers and check for an existing map under it, then let the reader push records
 * into a MapWriter and commit. The lock is created before the writer and so outlives it. Each
 * expected exception ends in one message and kRefused, and counts and summary are written after a
 * successful commit.
 */
#include "import_command.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "csv_map/csv_map_mend.h"
#include "egomap/driver/command_words.h"
#include "egomap/driver/thread_count.h"
#include "folder_commit.h"
#include "input_formats.h"
#include "map_writer.h"

namespace egomap::import {

namespace {

// The paths are kept as typed and the options keep their defaults unless a flag changes them, so
// later code need not know which flags were given, except through format_option.
struct Invocation {
    std::string input;
    std::string map_dir;
    ImportOptions options;
    std::string format_option;  // the first option given that only a road network file takes
};

// Built from the registered formats, so the usage text, the help and the unknown-format message
// name the same ones.
std::string formatList() {
    std::string list;
    for (const InputFormat& f : inputFormats()) {
        if (!list.empty()) list += ", ";
        list += std::string(f.extension) + " (" + f.name + ")";
    }
    return list;
}

// Meant for errors in how the command was called; refusals that concern the folders or their
// contents are written without it.
void writeUsage(std::ostream& err) {
    err << "usage: egomap-import INPUT MAP_DIR [--tolerance M] [--max-step M] [--lane-types LIST] [--force]"
           " [--origin LAT,LON]\n"
        << "       egomap-import MAP_DIR_IN MAP_DIR_OUT [--force]\n"
        << "input formats by extension: " << formatList() << '\n';
}

// A whole decimal number, finite, or nothing.
std::optional<double> number(const std::string& text) {
    // from_chars ignores the locale and skips no spaces. "5m" fails because parsing stops before
    // the end, "1e999" because it is out of range, and "inf" parses but is not finite.
    double value = 0;
    const char* end = text.data() + text.size();
    const auto res = std::from_chars(text.data(), end, value);
    if (res.ec != std::errc() || res.ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Empty parts are kept so that callers can reject them: "a,,b" gives "a", "", "b", and an empty
// text gives one empty part.
std::vector<std::string> splitAtCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // For the last part comma is npos; npos minus start still exceeds what is left, so substr
        // takes the rest of the text.
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

// The smallest tolerance and step taken: below them a road of a few kilometres would need
// millions of vertices, which is not a map any more.
constexpr double kFinestTolerance = 1e-4;
constexpr double kShortestStep = 0.01;

// Parses the arguments; on a usage error writes it and returns nothing.
std::optional<Invocation> parseArguments(const std::vector<std::string>& args, std::ostream& err) {
    Invocation inv;
    std::vector<std::string> positional;
    // Writes the message and the usage and yields nullopt, which converts to the function's
    // result, so "return fail(...)" ends the parsing in one step.
    auto fail = [&err](const std::string& what) {
        err << "egomap-import: " << what << '\n';
        writeUsage(err);
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        // "--tolerance=0.05" is "--tolerance 0.05": the name, and the value after the first "=".
        const std::size_t equals = args[i].rfind("--", 0) == 0 ? args[i].find('=') : std::string::npos;
        // With no "=" the position is npos and this is the whole argument. "--origin=35.9,139.9"
        // splits into "--origin" and "35.9,139.9", while a folder named "maps/a=b" lacks the
        // leading dashes and stays whole.
        const std::string arg = args[i].substr(0, equals);
        const std::optional<std::string> attached =
            equals == std::string::npos ? std::nullopt : std::optional<std::string>(args[i].substr(equals + 1));
        // An empty value counts too: "--force=" is refused like "--force=yes".
        if (attached && (arg == "--force" || arg == "--help" || arg == "--version"))
            return fail(arg + " takes no value");
        if (arg == "--force") {
            inv.options.force = true;
            continue;
        }
        // The parser prints neither help nor version, so meeting one of these among its arguments
        // is a usage error.
        if (arg == "--help" || arg == "-h" || arg == "--version")
            return fail(arg + " stands alone, as the one argument");
        const bool takes_value =
            arg == "--tolerance" || arg == "--max-step" || arg == "--lane-types" || arg == "--origin";
        if (!takes_value) {
            // A lone "-" passes as a positional argument; anything longer that starts with a dash
            // and is not a known option is refused, so a mistyped flag is not taken for a path.
            if (arg.size() > 1 && arg[0] == '-') return fail("unknown option " + args[i]);
            positional.push_back(arg);
            continue;
        }
        // A separate value is the next argument whatever it looks like, so "--origin -35.9,139.9"
        // works although the value begins with a dash.
        if (!attached && i + 1 >= args.size()) return fail(arg + " needs a value");
        // The first such option is remembered so that the mending path can name it when it
        // refuses.
        if (inv.format_option.empty()) inv.format_option = arg;
        // Advancing i here keeps the loop from reading the value again as a positional argument.
        const std::string value = attached ? *attached : args[++i];
        if (arg == "--tolerance") {
            const auto v = number(value);
            // The lower bound also turns away zero and negative values, which sampleCurve would
            // answer with no curve at all.
            if (!v || *v < kFinestTolerance) return fail("--tolerance needs metres, at least 0.0001: " + value);
            inv.options.sampling.tolerance = *v;
        } else if (arg == "--max-step") {
            const auto v = number(value);
            if (!v || *v < kShortestStep) return fail("--max-step needs metres, at least 0.01: " + value);
            inv.options.sampling.max_step = *v;
        } else if (arg == "--lane-types") {
            // A list replaces the default names and those of an earlier --lane-types; it does not
            // add to them.
            inv.options.lane_types.clear();
            for (const std::string& type : splitAtCommas(value)) {
                // A doubled or trailing comma, or an empty value, is taken as a mistake and not as
                // a type without a name.
                if (type.empty()) return fail("--lane-types needs a comma-separated list: " + value);
                if (type == "all")
                    inv.options.all_lane_types = true;
                else
                    inv.options.lane_types.push_back(type);
            }
        } else {  // --origin
            // Both numbers stay empty unless there are exactly two parts, so "35.9" and "1,2,3"
            // get the same message as a part that is not a number.
            const std::vector<std::string> parts = splitAtCommas(value);
            const auto lat = parts.size() == 2 ? number(parts[0]) : std::nullopt;
            const auto lon = parts.size() == 2 ? number(parts[1]) : std::nullopt;
            if (!lat || !lon) return fail("--origin needs LAT,LON in degrees: " + value);
            // The limits themselves are allowed: 90 passes and 90.1 is refused. The longitude
            // check works the same way with 180.
            if (!(std::fabs(*lat) <= 90))
                return fail("--origin latitude " + parts[0] + " is outside -90 to 90 degrees");
            if (!(std::fabs(*lon) <= 180))
                return fail("--origin longitude " + parts[1] + " is outside -180 to 180 degrees");
            inv.options.origin = GeoOrigin{*lat, *lon};
        }
    }
    // Checked after the loop because options may stand before, between or after the two paths.
    if (positional.size() != 2) return fail("needs INPUT and MAP_DIR");
    inv.input = positional[0];
    inv.map_dir = positional[1];
    return inv;
}

// Just 1 takes the singular, so 0 reads "0 others".
std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

// counts() and allTables() are matched by index, so the writer must count in the order of
// allTables().
void writeCounts(std::ostream& err, const MapWriter& writer, const std::string& map_dir) {
    err << "written to " << map_dir << ':';
    const char* sep = " ";
    const auto counts = writer.counts();
    for (std::size_t i = 0; i < kTableCount; ++i) {
        err << sep << layoutOf(allTables()[i]).file << ' ' << counts[i];
        sep = ", ";
    }
    err << '\n';
}

}  // namespace

// The format list is filled in when called. The defaults 0.02 and 5 are plain text here and match
// those of SamplingLimits, so the two have to be changed together.
std::string importHelpText() {
    return "usage: egomap-import INPUT MAP_DIR [--tolerance M] [--max-step M] [--lane-types LIST] [--force]"
           " [--origin LAT,LON]\n"
           "       egomap-import MAP_DIR_IN MAP_DIR_OUT [--force]\n"
           "Turns a road network file into the eight map tables egomap reads, in the file's own x/y\n"
           "frame, and egomap_ids.csv (table,egomap_id,source_id) beside them.\n"
           "Given a folder of the eight tables instead, writes them mended: ids that do not fit in\n"
           "32 bits renumbered (references following), CR LF line ends and byte-order marks removed,\n"
           "rows the readers reject named and left out, egomap_ids.csv from the new ids to the old.\n"
           "\n"
           "input formats by extension: " +
           formatList() +
           "\n"
           "\n"
           "  --tolerance M     largest distance between a written line and its exact curve (0.02)\n"
           "  --max-step M      longest segment written (5)\n"
           "  --lane-types LIST lane types to import, comma-separated, or all\n"
           "  --force           replace the map MAP_DIR already holds (its other files are kept)\n"
           "  --origin LAT,LON  where x and y are 0, for formats in latitude and longitude\n"
           "  --help            print this help\n"
           "  --version         print the version\n"
           "An option's value may also follow it after \"=\" (--origin=35.9,139.9).\n"
           "\n"
           "Exit status: 0 imported (elements that could not be taken are named on standard error),\n"
           "2 a usage error, an input refused, another import into MAP_DIR running, or a map that\n"
           "cannot be written (the message says what MAP_DIR holds: its old map or the new one).\n"
           "\n"
           "Documentation: man egomap-import, and the README of the egomap sources.\n";
}

// Cuts the leading "egomap" off the shared version line and puts the tool's own name there, so the
// line must start with that word.
std::string importVersionLine() { return "egomap-import" + versionLine().substr(std::string("egomap").size()); }

namespace {

// With --force the folder is not even looked at. Otherwise one file is named and the rest counted:
// three existing tables read as the first "and 2 others". It is called under the lock, so no other
// import can add tables after the check.
bool refusedOutput(const Invocation& inv, std::ostream& err) {
    if (inv.options.force) return false;
    const std::vector<std::string> existing = existingMapFiles(inv.map_dir);
    if (existing.empty()) return false;
    err << "egomap-import: " << inv.map_dir << " already holds " << existing.front()
        << (existing.size() > 1 ? " and " + plural(existing.size() - 1, "other", "others") : "")
        << "; give --force to replace them\n";
    return true;
}

// The lock on MAP_DIR, held to the end of the command, with the leftovers of interrupted
// imports cleared and the existing tables looked at under it; null (and the reason written)
// when the command is refused.
std::unique_ptr<ImportLock> lockOutput(const Invocation& inv, std::ostream& err) {
    // Declared outside the try so that the lock outlives it and can be handed to the caller.
    std::unique_ptr<ImportLock> lock;
    try {
        const MapPlace place = placeOfMap(inv.map_dir);
        lock = std::make_unique<ImportLock>(place);
        // Leftovers are cleared before the check for an existing map, so this happens even when
        // the import is then refused for want of --force.
        for (const std::string& line : tidyLeftovers(place)) err << "egomap-import: " << line << '\n';
    } catch (const LockRefused& refused) {
        // This message already says that nothing was written; a WriteFailure carries that
        // separately in its state, which is added below.
        err << "egomap-import: " << refused.what() << '\n';
        return nullptr;
    } catch (const WriteFailure& failure) {
        err << "egomap-import: " << failure.what() << "; " << failure.state << '\n';
        return nullptr;
    }
    // Returning null destroys the lock, which removes the lock file and any parent folders made
    // for it that are still empty.
    if (refusedOutput(inv, err)) return nullptr;
    return lock;
}

// egomap-import MAP_DIR_IN MAP_DIR_OUT: the tables of a map folder, mended.
int runMendCommand(const Invocation& inv, std::ostream& err) {
    namespace fs = std::filesystem;
    // Sampling, lane types and origin have no meaning for finished tables, so they are refused
    // rather than silently ignored. --force is not recorded there and stays allowed.
    if (!inv.format_option.empty()) {
        err << "egomap-import: " << inv.format_option
            << " is for road network files; a folder of map tables is mended as it is\n";
        writeUsage(err);
        return kRefused;
    }
    // This and the next check come before the lock, so a wrong input folder is refused without
    // creating anything beside the output.
    if (!holdsMapTables(inv.input)) {
        err << "egomap-import: " << inv.input << " holds none of the eight map tables\n";
        return kRefused;
    }
    std::error_code ec;
    // Compares the folders themselves and not their spelling, so a link to the input folder or a
    // path with ".." is recognised. An output folder that does not exist yet gives false and the
    // command goes on.
    if (fs::equivalent(inv.input, inv.map_dir, ec)) {
        err << "egomap-import: MAP_DIR_OUT is MAP_DIR_IN; write the mended map to another folder\n";
        return kRefused;
    }
    const std::unique_ptr<ImportLock> lock = lockOutput(inv, err);
    if (!lock) return kRefused;
    const auto started = std::chrono::steady_clock::now();
    ImportReport report(err);
    MapWriter writer(inv.map_dir);
    try {
        // The writer is the sink that receives the mended records. An exception from here skips
        // commit(), so the output folder is not replaced by a partial map.
        mendCsvMap(inv.input, report, writer);
        writer.commit();
    } catch (const std::bad_alloc&) {
        err << "egomap-import: " << inv.input << ": not enough memory to mend it\n";
        return kRefused;
    } catch (const std::length_error& e) {
        err << "egomap-import: " << inv.input << ": " << e.what() << '\n';
        return kRefused;
    } catch (const InvalidRecord& problem) {
        err << "egomap-import: " << inv.input << ": internal error, nothing written: " << problem.what() << '\n';
        return kRefused;
    } catch (const WriteFailure& failure) {
        // The state tells the user what the folder holds now, which depends on how far the commit
        // had got.
        err << "egomap-import: " << failure.what() << "; " << failure.state << '\n';
        return kRefused;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Rounded to milliseconds: 1.23456 s becomes 1235 / 1000 and prints as 1.235.
    err << "mended " << inv.input << " (map tables) in " << std::round(seconds * 1000) / 1000 << " s\n";
    writeCounts(err, writer, inv.map_dir);
    report.writeSummary();
    return kImported;
}

}  // namespace

// The order matters: arguments first, then the kind of input, then the lock, so usage errors and
// unknown formats touch nothing on disk.
int runImportCommand(const std::vector<std::string>& args, std::ostream& err) {
    std::optional<Invocation> inv = parseArguments(args, err);
    if (!inv) return kRefused;
    std::error_code ec;
    // Asked before the format lookup, so a folder whose name ends like a road network file is
    // still treated as a map. A path that does not exist gives false and goes on to that lookup.
    if (std::filesystem::is_directory(inv->input, ec)) return runMendCommand(*inv, err);
    const InputFormat* format = formatOfFile(inv->input);
    if (!format) {
        err << "egomap-import: " << inv->input << ": unknown input format; the formats are: " << formatList() << '\n';
        return kRefused;
    }
    // Held to the end: a second import into the same folder is refused, and the existing
    // tables are looked at under it.
    const std::unique_ptr<ImportLock> lock = lockOutput(*inv, err);
    if (!lock) return kRefused;

    try {
        // An unset or empty variable leaves the thread option at its default; a value that cannot
        // be used throws and ends the command here, before any input is read.
        if (const char* threads = std::getenv("EGOMAP_THREADS"); threads && *threads)
            inv->options.threads = threadsFromEnvironment();
    } catch (const std::runtime_error& e) {
        err << "egomap-import: " << e.what() << '\n';
        return kRefused;
    }
    const auto started = std::chrono::steady_clock::now();
    ImportReport report(err);
    // The writer's new folder goes with it unless the import gets as far as commit().
    MapWriter writer(inv->map_dir);
    try {
        // The reader gets the options, reports what it skips and pushes records into the writer;
        // commit() is reached just when it returns normally.
        format->run(inv->input, inv->options, report, writer);
        writer.commit();
    } catch (const InputRefused& refused) {
        // Printed without the input path in front, unlike the memory and length errors below,
        // whose texts do not say which file they concern.
        err << "egomap-import: " << refused.what() << '\n';
        return kRefused;
    } catch (const std::bad_alloc&) {
        err << "egomap-import: " << inv->input << ": not enough memory to import it\n";
        return kRefused;
    } catch (const std::length_error& e) {
        err << "egomap-import: " << inv->input << ": " << e.what() << '\n';
        return kRefused;
    } catch (const InvalidRecord& problem) {
        // A record the writer rejects points to an error in the reader and not in the user's file,
        // hence the different wording.
        err << "egomap-import: " << inv->input << ": internal error, nothing written: " << problem.what() << '\n';
        return kRefused;
    } catch (const WriteFailure& failure) {
        err << "egomap-import: " << failure.what() << "; " << failure.state << '\n';
        return kRefused;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    err << "imported " << inv->input << " (" << format->name << ") in " << std::round(seconds * 1000) / 1000 << " s\n";
    // Counts and summary follow the commit, so a failed import never claims that tables were
    // written.
    writeCounts(err, writer, inv->map_dir);
    report.writeSummary();
    return kImported;
}

}  // namespace egomap::import
