// egomap-import on arbitrary bytes written to a file of the given name: it never crashes; a
// refused input (status 2) leaves no map folder at all; an import (status 0) leaves a map
// that egomap reads without a message, with unique positive ids, no number that is not
// finite, and one egomap_ids.csv row per record; never a temporary file left behind.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "import/map_check.h"
#include "import_command.h"

namespace egomap::fuzz {

inline int fuzzImport(const uint8_t* data, size_t size, const std::string& inputName) {
    const std::string input = scratchDir() + "/" + inputName;
    const std::string map = scratchDir() + "/imported";
    std::error_code ec;
    std::filesystem::remove_all(map, ec);
    writeFile(input, std::string(reinterpret_cast<const char*>(data), size));

    std::ostringstream err;
    const int status = egomap::import::runImportCommand({input, map}, err);
    if (status == 2) {
        if (std::filesystem::exists(map)) std::abort();  // a refused input touches nothing
        return 0;
    }
    if (status != 0) std::abort();
    if (egomap::test::hasTemporaryFiles(map)) std::abort();
    const egomap::test::MapCheck check = egomap::test::checkImportedMap(map);
    if (!check.problem.empty()) {
        std::fprintf(stderr, "imported map not well formed: %s\n", check.problem.c_str());
        std::abort();
    }
    return 0;
}

}  // namespace egomap::fuzz
