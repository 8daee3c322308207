// The check of the map folder before a batch starts: a folder with none of the map tables
// would give every recording header-only outputs, and is most often the data folder given
// in its place.
#pragma once

#include <string>

// Empty when mapDir holds at least one map table; otherwise the one line that says what is
// wrong (which tables were looked for, and whether the folder looks like a recording).
std::string mapFolderProblem(const std::string& mapDir);
