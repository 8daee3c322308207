// Helpers shared by the fuzz harnesses: a scratch folder that lives for the whole fuzz
// process, files written from fuzz bytes, and the cut of one input into several files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "support/capture_stream.h"

namespace egomap::fuzz {

// A folder made once per process (on /dev/shm when there is one) and removed at exit.
const std::string& scratchDir();

void writeFile(const std::string& path, const std::string& bytes);
void removeFile(const std::string& path);

// Cuts an input into sections at every line that holds only "%%": "a\n%%\nb" gives "a\n" and
// "b", and two such lines in a row enclose an empty section. The seed corpora are written in
// this form, so one input can carry several files.
std::vector<std::string> splitSections(const uint8_t* data, size_t size);

// Writes sections 1 to 7 of an input into the tables a run reads (kRunTables, in that order)
// in folder; the table of a section the input lacks is removed.
void writeMapTables(const std::vector<std::string>& sections, const std::string& folder);

// A map folder and a data folder inside the scratch folder, made once.
struct RunFolders {
    std::string map;
    std::string data;
};
const RunFolders& runFolders();

}  // namespace egomap::fuzz
