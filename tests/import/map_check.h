// Checks a map folder written by egomap-import the way egomap will read it: every table read
// back by the readers without a message, ids positive, unique and in 32 bits, no number that
// is not finite, egomap_ids.csv one row per record. Shared by the tests and the fuzz harness.
#pragma once

#include <cstddef>
#include <string>

namespace egomap::test {

struct MapCheck {
    std::string problem;      // empty when the folder is a good map
    std::size_t records = 0;  // all eight tables together
};

MapCheck checkImportedMap(const std::string& map_dir);

// Whether a folder holds any file whose name marks an unfinished write (".tmp"), or an
// import's new folder or lock stands beside it.
bool hasTemporaryFiles(const std::string& dir);

}  // namespace egomap::test
