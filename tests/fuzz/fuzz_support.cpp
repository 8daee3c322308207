/*
 * Turns the bytes of one fuzz input into files: splitSections cuts it, and writeFile and
 * writeMapTables put the pieces below scratchDir. Folders are made on first use and serve later
 * inputs too, so each input must overwrite or remove what the last one left. Setup and write
 * errors abort the process.
 */
#include "fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <sstream>
#include <string_view>

#include "egomap/map/table_names.h"

namespace fs = std::filesystem;

namespace egomap::fuzz {

namespace {

std::string makeScratchDir() {
    std::error_code ec;
    // With ec, a failed test of /dev/shm yields false instead of an exception, and the usual
    // temporary folder is taken.
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "egomap-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern needs a writable buffer and afterwards holds
    // the real name.
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    return pattern;
}

struct Scratch {
    std::string path = makeScratchDir();
    ~Scratch() {
        std::error_code ec;
        // The overload with ec reports errors without throwing, as an exception leaving a
        // destructor would end the process.
        fs::remove_all(path, ec);
    }
};

}  // namespace

const std::string& scratchDir() {
    static Scratch scratch;
    return scratch.path;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open sets the stream's error state too, so this one test covers it.
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::abort();
    }
}

void removeFile(const std::string& path) { ::unlink(path.c_str()); }

std::vector<std::string> splitSections(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Starting with one section makes sections[0] valid even for an empty input.
    std::vector<std::string> sections(1);
    for (size_t pos = 0; pos < text.size();) {
        const size_t feed = text.find('\n', pos);
        const size_t end = feed == std::string_view::npos ? text.size() : feed + 1;
        const std::string_view line = text.substr(pos, end - pos);
        if (line == "%%\n" || line == "%%")
            sections.emplace_back();
        else
            sections.back().append(line);
        pos = end;
    }
    return sections;
}

void writeMapTables(const std::vector<std::string>& sections, const std::string& folder) {
    for (size_t i = 0; i < std::size(kRunTables); ++i) {
        const std::string path = folder + "/" + kRunTables[i];
        // Section 0 belongs to the harness, hence i + 1: three sections fill tables 0 and 1.
        if (i + 1 < sections.size())
            writeFile(path, sections[i + 1]);
        else
            removeFile(path);
    }
}

const RunFolders& runFolders() {
    static const RunFolders folders = [] {
        RunFolders f{scratchDir() + "/map", scratchDir() + "/data"};
        if (!fs::create_directories(f.map) || !fs::create_directories(f.data)) std::abort();
        return f;
    }();
    return folders;
}

}  // namespace egomap::fuzz
