// Helpers shared by the tests: temporary folders, whole-file text, and running the binary.
#pragma once

#include <string>
#include <vector>

#include "support/capture_stream.h"

namespace egomap_test {

// A fresh folder under the system's temporary directory, removed with its content.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes text to name (relative to the folder), creating subfolders; returns the full path.
    std::string write(const std::string& name, const std::string& text) const;

private:
    std::string path_;
};

std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

struct RunResult {
    int status = -1;  // exit status, or -1 when the process did not exit normally
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs the built egomap with the given arguments (argv[0] is the binary path).
RunResult runEgomap(const std::vector<std::string>& args);
// Runs any program; args[0] is the path of the program.
RunResult runProgram(const std::vector<std::string>& args);

}  // namespace egomap_test
