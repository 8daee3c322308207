// The check's report: as text for people (one finding per entry, the run's own message
// indented below it, a summary table and the verdict) and as one JSON document for pipelines.
#pragma once

#include <iosfwd>
#include <string>

#include "check.h"

namespace check {

void writeTextReport(std::ostream& out, const CheckReport& report);

// {"map_dir", "data_dir", "x_offset", "y_offset", "findings": [{"file", "line", "severity",
//  "code", "message", "reader_message"}], "tables": [{"file", "present", "rows", "records",
//  "lost", "errors", "warnings"}], "recording": {...} or null, "errors", "warnings",
//  "status", "verdict"}; see man/egomap-check.1.
void writeJsonReport(std::ostream& out, const CheckReport& report);

// text as a JSON string, quotes included; bytes that are not UTF-8 become U+FFFD.
std::string jsonString(const std::string& text);

}  // namespace check
