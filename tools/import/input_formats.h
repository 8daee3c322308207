// The input formats egomap-import reads, chosen by the input file's extension. A format is
// one function from the file to an imported map; adding one is one line in input_formats.cpp.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "import_options.h"
#include "import_report.h"
#include "imported_map.h"

namespace egomap::import {

// The input as a whole cannot be imported (not XML, not this format, cut off, unreadable):
// the message names the file and, where there is one, the parser's position.
struct InputRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the file and hands its records to the sink; elements it cannot take are reported and
// left out. Throws InputRefused before it hands over any record.
using ImportFunction = void (*)(const std::string& path, const ImportOptions& options, ImportReport& report,
                                RecordSink& sink);

struct InputFormat {
    const char* extension;  // ".xodr", with the dot, lower case
    const char* name;       // "OpenDRIVE"
    ImportFunction run;
};

const std::vector<InputFormat>& inputFormats();
// The format of a file by its extension (any case), or nullptr.
const InputFormat* formatOfFile(const std::string& path);

}  // namespace egomap::import
