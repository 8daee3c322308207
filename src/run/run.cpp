#include "egomap/driver/run.h"

#include <algorithm>
#include <exception>
#include <future>
#include <iostream>
#include <stdexcept>
#include <string>

#include "egomap/cache/fast_lookup.h"
#include "egomap/driver/command_words.h"
#include "egomap/driver/thread_count.h"
#include "egomap/map/records.h"
#include "egomap/query/frame_lookup.h"
#include "input/objstate_input.h"
#include "output/csv_writer.h"
#include "output/ego_annotation.h"
#include "output/frame.h"
#include "output/lane_export.h"
#include "run/parallel_run.h"

namespace egomap {

namespace {

// Exit status of a run that stopped on bad input or a failed output.
constexpr int kFailed = 2;

template <class Writer>
Writer openWriter(const std::string& path, const std::vector<std::string>& names) {
    try {
        return Writer(path, names);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(std::string(e.what()) + ": " + path);
    }
}

// A table's writer: on the context's stream for it, or on the file at path.
template <class Writer>
Writer openTable(std::ostream* stream, const std::string& path, const std::vector<std::string>& names) {
    if (stream != nullptr) return Writer(*stream, path, names);
    return openWriter<Writer>(path, names);
}

// The frame loop on this thread alone: each row read, its frame line written, and an ego
// frame looked up (lookUp(ego)) and written, before the next row is read.
template <typename LookUp>
void runFramesInOrder(ObjStateReader& reader, const RunRequest& request, RunContext& context, EgoMapWriter& egoMap,
                      LaneMapWriter& laneMap, LookUp lookUp) {
    LaneExportState laneExport;
    ObjStateRow row;
    while (readObjStateRow(reader, row)) {
        context.out << "simFrame" << row.simFrame << std::endl;
        if (row.playerId != 1) continue;
        row.posX += request.xOffset;
        row.posY += request.yOffset;
        writeEgoFrame(row, lookUp(Point(row.posX, row.posY, row.posH)), egoMap, laneMap, laneExport, context.out);
    }
}

// ObjState.csv opened and its header read, for the frame loop on this thread...
struct RowByRow {
    explicit RowByRow(const std::string& path) : reader(path) { readObjStateHeader(reader); }
    ObjStateReader reader;
};

// ...and for the loop on threads, which cuts the lines itself.
struct LineByLine {
    explicit LineByLine(const std::string& path) : reader(path) {}
    ObjStateLineReader reader;
};

// The run itself: the input opened as Input, then both outputs, frameLoop(reader, egoMap,
// laneMap), the outputs closed; input and output errors are thrown.
template <typename Input, typename FrameLoop>
int runChecked(const RunRequest& request, RunContext& context, FrameLoop frameLoop) {
    // Frame lines that never reached the output stream are a failure too (a full disk, a
    // closed descriptor); a stream that was already failing is not this run's doing.
    const bool outWasGood = context.out.good();

    Input input(request.dataDir + "/ObjState.csv");
    auto& reader = input.reader;

    EgoMapWriter egoMap =
        openTable<EgoMapWriter>(context.egoMap, request.dataDir + "/EgoMap.csv", columnNames(kEgoMapColumns));
    LaneMapWriter laneMap =
        openTable<LaneMapWriter>(context.laneMap, request.dataDir + "/LaneMap.csv", columnNames(kLaneMapColumns));

    frameLoop(reader, egoMap, laneMap);

    // The LaneMap writer goes first, then the EgoMap writer; a failed close is an error.
    laneMap.close();
    egoMap.close();
    context.out.flush();
    if (outWasGood && !context.out.good()) throw std::runtime_error("Unable to write standard output");
    return 0;
}

// The run over the map folder: the fast path, on threads when more than one is asked for
// (taking the tables `shared` holds where their files are unchanged), or the reference path.
int runChecked(const RunRequest& request, RunContext& context, MapLookup lookup, SharedMapTables* shared = nullptr) {
    const unsigned threads = request.threads != 0 ? std::min(request.threads, kMostThreads) : threadsFromEnvironment();
    const MapPaths map = mapPathsIn(request.mapDir);
    if (lookup == MapLookup::fast && threads > 1) {
        // On threads the tables are read while the recording and the outputs are opened.
        FastMapLookup fast(map, shared);
        std::future<void> tables = readTablesAhead(fast, threads);
        return runChecked<LineByLine>(
            request, context, [&](ObjStateLineReader& reader, EgoMapWriter& egoMap, LaneMapWriter& laneMap) {
                runFramesInParallel(reader, request, fast, context, egoMap, laneMap, threads, tables);
            });
    }
    return runChecked<RowByRow>(request, context,
                                [&](ObjStateReader& reader, EgoMapWriter& egoMap, LaneMapWriter& laneMap) {
                                    FastMapLookup fast(map, shared);
                                    runFramesInOrder(reader, request, context, egoMap, laneMap, [&](const Point& ego) {
                                        return lookup == MapLookup::fast ? fast.lookUp(ego, context.messages)
                                                                         : lookUpFrame(map, ego, context.messages);
                                    });
                                });
}

void report(RunContext& context, const std::string& text) {
    context.messages.write({message_code::kRunStopped, Severity::error, text, {}, 0});
}

// The command line: usage and offsets, then the run.
int runWords(int argc, char** argv, RunContext& context, MapLookup lookup) {
    const std::string program = argc > 0 ? argv[0] : "egomap";
    // Only as the one argument: with two to four words the usage stands, with more the run.
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "--version")) {
        context.out << (std::string(argv[1]) == "--help" ? helpText(program) : versionLine() + "\n") << std::flush;
        if (!context.out.good()) throw std::runtime_error("Unable to write standard output");
        return 0;
    }
    if (argc < 5) {
        report(context, usageLine(program));
        return 1;
    }
    RunRequest request;
    request.mapDir = argv[1];
    request.dataDir = argv[2];
    if (!parseOffset(argv[3], request.xOffset)) {
        report(context, std::string("Invalid X_OFFSET: \"") + argv[3] + "\" is not a number in the range of a double");
        return kFailed;
    }
    if (!parseOffset(argv[4], request.yOffset)) {
        report(context, std::string("Invalid Y_OFFSET: \"") + argv[4] + "\" is not a number in the range of a double");
        return kFailed;
    }
    return runChecked(request, context, lookup);
}

}  // namespace

int runRecording(const RunRequest& request, RunContext& context, MapLookup lookup) {
    try {
        return runChecked(request, context, lookup);
    } catch (const std::exception& e) {
        report(context, e.what());
        return kFailed;
    }
}

int runRecording(const RunRequest& request, RunContext& context, SharedMapTables& shared) {
    try {
        return runChecked(request, context, MapLookup::fast, &shared);
    } catch (const std::exception& e) {
        report(context, e.what());
        return kFailed;
    }
}

int runRecording(const RunRequest& request, RunContext& context, const LoadedMap& map) {
    try {
        return runChecked<RowByRow>(
            request, context, [&](ObjStateReader& reader, EgoMapWriter& egoMap, LaneMapWriter& laneMap) {
                LookupScratch scratch;
                runFramesInOrder(reader, request, context, egoMap, laneMap,
                                 [&](const Point& ego) { return lookUpLoaded(map, ego, scratch, context.messages); });
            });
    } catch (const std::exception& e) {
        report(context, e.what());
        return kFailed;
    }
}

int runEgomap(int argc, char** argv, RunContext& context, MapLookup lookup) {
    try {
        return runWords(argc, argv, context, lookup);
    } catch (const std::exception& e) {
        report(context, e.what());
        return kFailed;
    }
}

int runEgomap(int argc, char** argv, MapLookup lookup) {
    RunContext context{std::cout, standardErrorSink()};
    // Standard output goes to a file, a pipe or a terminal: whoever reads it reads it while
    // the run goes on, never in step with it.
    context.flushByBatch = true;
    return runEgomap(argc, argv, context, lookup);
}

}  // namespace egomap
