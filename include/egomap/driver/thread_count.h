// How many threads a run looks up and formats its frames on.
#pragma once

namespace egomap {

// The most threads a run takes.
constexpr unsigned kMostThreads = 1024;

// The number of processors this process may run on (its affinity mask, which a Slurm task
// or a container may narrow), at least 1.
unsigned processorsAvailable();

// The thread count of a run: EGOMAP_THREADS when it is set and not empty (a whole number
// from 1 to kMostThreads; 1 is the sequential run), else processorsAvailable(). Throws a
// runtime error naming the variable for any other value.
unsigned threadsFromEnvironment();

}  // namespace egomap
