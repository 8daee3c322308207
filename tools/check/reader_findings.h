// The readers' problems as findings: every message a reader gave, with its line, said in
// plain English (which cell failed, ids beyond 32 bits, Windows line ends, byte-order marks).
#pragma once

#include <vector>

#include "finding.h"
#include "map_tables.h"

namespace check {

std::vector<Finding> readerFindings(const TableRead& table);

}  // namespace check
