// The checks of the folders before a batch or a picture starts: a map folder with none of the
// map tables would give every recording header-only outputs, and a data folder without
// ObjState.csv no run; either is most often the other folder given in its place.
#pragma once

#include <string>

// Empty when mapDir holds at least one map table; otherwise the one line that says what is
// wrong (which tables were looked for, and whether the folder looks like a recording).
std::string mapFolderProblem(const std::string& mapDir);

// Empty when dataDir holds ObjState.csv; otherwise the one line that says what is wrong, and
// whether the folder looks like a map folder.
std::string dataFolderProblem(const std::string& dataDir);
