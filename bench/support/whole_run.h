// Helpers of the whole-program benchmarks: synthetic cities generated once into a work
// folder, and child runs of egomap or the I/O floor program with their wall time and peak
// memory.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct City {
    std::string map, data;
    std::uint64_t tableBytes = 0;  // the seven tables a run reads
    double offsetX = 0, offsetY = 0;
};

// The city of a synthetic-city preset under work/<preset>, generated when not there yet;
// exits with a message for an unknown preset.
City prepareCity(const std::string& work, const std::string& preset);

// The arguments of an egomap run on the city, the binary first.
std::vector<std::string> egomapArguments(const City& city);

// The arguments of an egomap-check of the city, the binary first, with its offsets shifted
// by (shiftX, shiftY) metres.
std::vector<std::string> checkArguments(const City& city, double shiftX, double shiftY);

struct Child {
    double seconds = 0;
    long peakKiB = 0;
};

// Runs a program (args[0] is its path) with standard output and error going to the given
// files and the given variables added to the environment; wall time and peak resident
// memory. The child is spawned without a copy of this process's memory, so that its peak is
// its own. Exits with a message when the program fails: ends with another status than
// okStatus.
Child runChild(const std::vector<std::string>& args, const std::string& out, const std::string& err,
               const std::vector<std::pair<std::string, std::string>>& environment = {}, int okStatus = 0);

long long countLines(const std::string& path);
bool sameBytes(const std::string& a, const std::string& b);

}  // namespace bench
