// The whole run of egomap: command line, frame loop and both outputs.
#pragma once

// Runs egomap on the command line words and returns the exit status: 0 after the whole
// input, 1 for too few arguments, 2 when a bad offset, an input error or an output error
// stopped the run (its message is on standard error).
int runEgomap(int argc, char** argv);
