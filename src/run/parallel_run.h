// The frame loop of the fast path on a pool of threads, with the bytes of the sequential loop.
//
// One thread reads the recording ahead, in batches of rows; the pool looks up and formats
// the batches (frame lines, EgoMap rows, the lane rows each frame would export); the run's
// own thread writes them strictly in input order: every frame line, message and row, where
// and when the sequential loop writes it. The tables are read at the start; at each ego
// frame's turn, once the lines before it and its own are out, the writer brings them up to
// date as the sequential loop does; a table read again makes the batches looked up ahead in
// the old tables stale, and their frames are looked up again on the run's own thread. Only
// the lane export depends on the frames before, and the writer decides it in order. A
// bounded number of batches is in flight, so memory does not grow with the recording.
#pragma once

#include "egomap/cache/fast_lookup.h"
#include "egomap/driver/run.h"
#include "input/objstate_input.h"
#include "output/frame.h"

namespace egomap {

// Runs the frame loop over the rows of `reader` after its header, on `threads` threads
// (at least 2) for the lookups, the run's own among them. A reader error stops it after
// the output of every row before the bad one and is thrown again here.
void runFramesInParallel(ObjStateReader& reader, const RunRequest& request, FastMapLookup& fast, RunContext& context,
                         EgoMapWriter& egoMap, LaneMapWriter& laneMap, unsigned threads);

}  // namespace egomap
