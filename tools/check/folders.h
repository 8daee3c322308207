// What the run needs of the two folders beyond their files: a data folder it can write its
// two outputs into, and a map folder that no interrupted egomap-import has left things beside.
#pragma once

#include <string>
#include <vector>

#include "finding.h"

namespace check {

// Errors when the run could not write EgoMap.csv and LaneMap.csv into the folder: the file
// system read-only or the folder not ours to write (data-folder-not-writable), no room for a
// small probe (data-folder-full), an output that exists but cannot be replaced
// (output-not-writable). The probe is an unnamed file (O_TMPFILE) that never shows in the
// folder and is gone when closed.
std::vector<Finding> dataFolderFindings(const std::string& dataDir);

// Warnings for what an interrupted egomap-import left beside the map folder (its new map's
// folder) or in it (an earlier version's temporary tables): import-leftover.
std::vector<Finding> importLeftoverFindings(const std::string& mapDir);

}  // namespace check
