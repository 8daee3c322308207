// egomap-import INPUT MAP_DIR [options]: the command, callable in-process (tests, fuzzing).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace egomap::import {

inline constexpr int kImported = 0;
inline constexpr int kRefused = 2;  // a usage error, an input refused, a map that cannot be written

// Runs the command on its arguments (without the program name); messages and the summary go
// to `err`. Returns the exit status.
int runImportCommand(const std::vector<std::string>& args, std::ostream& err);

// What egomap-import --help prints: the usage, the options, the formats, the exit statuses;
// every line ends with a line end.
std::string importHelpText();
// What egomap-import --version prints: "egomap-import <version>", without a line end.
std::string importVersionLine();

}  // namespace egomap::import
