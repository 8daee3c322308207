// The whole run of egomap: command line, frame loop and both outputs.
#pragma once

// Runs egomap on the command line words and returns the exit status: 0 after the whole
// input, 1 for too few arguments, 2 when a bad offset, an input error or an output error
// stopped the run (its message is on standard error).
//
// The map lookups of a frame come from the fast path by default: tables kept while their
// files stay the same, queries run on index candidates. The reference path reads every table
// again in every frame; both give the same bytes, on every output and stream.
enum class MapLookup { fast, reference };
int runEgomap(int argc, char** argv, MapLookup lookup = MapLookup::fast);
