// The frame loop of the fast path on a pool of threads, with the bytes of the sequential loop.
//
// One thread reads the recording ahead, in batches of lines; the pool splits and parses the
// batches, looks them up and formats them (frame lines, EgoMap rows, the lane rows
// each frame would export); the run's own thread writes the two streams strictly in input
// order: every frame line and message where the sequential loop writes it, flushed before
// each ego frame looks at the tables; it decides which rows go to the files, and one more
// thread writes them there, in order. The tables are read at the start; at each ego frame's
// turn, once the lines before it and its own are out, the writer brings them up to date as
// the sequential loop does; a table read again makes the batches looked up ahead in the old
// tables stale, and their frames are looked up again on the run's own thread. Only the lane
// export depends on the frames before, and the writer decides it in order. A row that does
// not parse, or a line the reader rejects, ends the output after the rows before it. A
// bounded number of batches is in flight, their buffers used again, so memory does not grow
// with the recording.
#pragma once

#include <future>

#include "egomap/cache/fast_lookup.h"
#include "egomap/driver/run.h"
#include "input/objstate_input.h"
#include "output/frame.h"

namespace egomap {

// Runs the frame loop over the rows of `reader` after its header, on `threads` threads
// (at least 2) for the lookups, the run's own among them. A reader error stops it after
// the output of every row before the bad one and is thrown again here. `tablesAhead`, when
// valid, is the read of readTablesAhead: the reading of the recording starts before it ends.
void runFramesInParallel(ObjStateLineReader& reader, const RunRequest& request, FastMapLookup& fast,
                         RunContext& context, EgoMapWriter& egoMap, LaneMapWriter& laneMap, unsigned threads,
                         std::future<void>& tablesAhead);

// Brings the tables up to date (fast.current()) on a thread of its own, so that they are read
// while the recording and the outputs are opened, all at once and the rows of large ones on
// up to `threads` threads; nothing is written, the messages are kept for the frames. Wait for
// it before anything else uses `fast`. No future when no thread could be started: the run
// then reads the tables itself.
std::future<void> readTablesAhead(FastMapLookup& fast, unsigned threads);

}  // namespace egomap
