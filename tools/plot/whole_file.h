// Writing an output file whole or not at all: beside its place first, flushed to the disk,
// then moved there; a failure names the file and the system's reason.
#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace egomap {

// Writes what `write` puts on the stream into `path`. Returns empty when done, else the
// message ("cannot write PATH: No space left on device"); an earlier file at `path` then stays
// as it was and nothing else is left behind.
std::string writeWholeFile(const std::string& path, const std::function<void(std::ostream&)>& write);

}  // namespace egomap
