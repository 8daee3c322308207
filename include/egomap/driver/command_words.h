// What the command prints about itself: the usage line, the help and the version.
#pragma once

#include <string>

namespace egomap {

// "Usage: <program> <mapCsv_path> <csv_data_path> <X_OFFSET> <Y_OFFSET>", without a line end.
std::string usageLine(const std::string& program);

// The usage line, what the arguments and the outputs are, and where the documentation is;
// every line ends with a line end.
std::string helpText(const std::string& program);

// "egomap <version>", the project's version, without a line end.
std::string versionLine();

// An offset word as the run takes it: as std::stod takes it (leading blanks, the longest
// numeric prefix). False for text without a number or a value out of range, which stop the run.
bool parseOffset(const char* text, double& value);

}  // namespace egomap
