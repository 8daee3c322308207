// The whole run of egomap: command line, frame loop and both outputs.
#pragma once

#include <iosfwd>
#include <string>

#include "egomap/cache/fast_lookup.h"
#include "egomap/map/message_sink.h"

namespace egomap {

// The map lookups of a frame come from the fast path by default: tables kept while their
// files stay the same, queries run on index candidates. The reference path reads every table
// again in every frame; both give the same bytes, on every output and stream.
enum class MapLookup { fast, reference };

// Where a run writes. Two runs with contexts of their own, on two threads, do not touch each
// other's output.
struct RunContext {
    std::ostream& out;      // the frame lines ("simFrame<n>") and the lane export's warnings, flushed one by one
    MessageSink& messages;  // the readers' and queries' messages, and the run's own error lines
    // Where the two tables go instead of EgoMap.csv and LaneMap.csv in the data folder, which
    // the run then leaves untouched; none: the files.
    std::ostream* egoMap = nullptr;
    std::ostream* laneMap = nullptr;
    // On threads, `out` is flushed before each ego frame looks at the tables, so that whoever
    // reads it may change a table in step with the frames. True: once for each batch of rows
    // instead, for a stream nothing answers in step (the process's standard output); the
    // bytes and their order with the messages stay the same. One thread flushes every line.
    bool flushByBatch = false;
};

// What the four command-line words give.
struct RunRequest {
    std::string mapDir;
    std::string dataDir;
    double xOffset = 0;
    double yOffset = 0;
    // Threads that look up and format frames; 0: EGOMAP_THREADS when set, else the number of
    // processors the process may run on; more than 1024 are taken as 1024. 1 is the
    // sequential run; the reference path always is.
    unsigned threads = 0;
};

// Annotates the recording in request.dataDir with the map in request.mapDir; returns the exit
// status: 0 after the whole input, 2 when an input error or an output error stopped the run
// (its message went to context.messages).
int runRecording(const RunRequest& request, RunContext& context, MapLookup lookup = MapLookup::fast);

// The same, on the fast path, taking the tables that `shared` holds for the map where their
// files are unchanged (the runs of a batch on one map, on any threads); the outputs, the
// frame lines and the messages are those of runRecording.
int runRecording(const RunRequest& request, RunContext& context, SharedMapTables& shared);

// The same over a map loaded already (loadMap), used as loaded: its tables are not read
// again, whatever becomes of their files, and request.mapDir and request.threads are not
// used (the frames are looked up in order on the calling thread). Any number of runs may
// share one loaded map, on any threads.
int runRecording(const RunRequest& request, RunContext& context, const LoadedMap& map);

// Runs egomap on the command line words and returns the exit status: 0 after the whole
// input, 1 for too few arguments, 2 when a bad offset, an input error or an output error
// stopped the run (its message went to context.messages).
int runEgomap(int argc, char** argv, RunContext& context, MapLookup lookup = MapLookup::fast);

// The command: frame lines on standard output, messages on standard error.
int runEgomap(int argc, char** argv, MapLookup lookup = MapLookup::fast);

}  // namespace egomap
