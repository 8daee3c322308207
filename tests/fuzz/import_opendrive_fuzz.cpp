// egomap-import on arbitrary bytes as an OpenDRIVE .xodr file, with the rules of import_fuzz.h.
// An input may take up to a minute (the importer's bound, checked by the timeout in
// import_opendrive_fuzz.options): a few kilobytes can still describe a million vertices.
#include "import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return egomap::fuzz::fuzzImport(data, size, "input.xodr");
}
