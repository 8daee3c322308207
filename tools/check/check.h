// The whole check of a map folder and, optionally, a recording with its offsets: every
// finding in a fixed order, the per-table summary, the offset check and the exit status.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "finding.h"
#include "lane_graph_findings.h"
#include "offset_check.h"
#include "tables.h"

namespace check {

struct CheckRequest {
    std::string mapDir;
    std::optional<std::string> dataDir;
    std::string xOffsetText = "0", yOffsetText = "0";  // as given; "0" when not given
};

struct TableSummary {
    std::string file;  // the table's file name
    bool present = false;
    std::size_t rows = 0, records = 0, lost = 0, warnings = 0, errors = 0;
};

struct RecordingSummary {
    std::string path;
    std::size_t rows = 0, egoRows = 0;
    bool complete = false;
    bool offsetsChecked = false;
    OffsetCheck offsets;
};

struct CheckReport {
    CheckRequest request;
    std::vector<Finding> findings;
    std::vector<TableSummary> tables;
    LaneGraphSummary laneGraph;
    std::optional<RecordingSummary> recording;
    std::size_t errors = 0, warnings = 0;
};

// Statuses: 0 nothing found, 1 warnings only, 3 errors (2, usage and unreadable folders, is
// the command's).
int exitStatus(const CheckReport& report);
std::string verdict(const CheckReport& report);

// How the run reads an offset (std::stod): ok, or why not.
enum class OffsetText { number, trailingText, notANumber };
OffsetText readOffset(const std::string& text, double& value);

// An offset as the reports write it: three decimals, or six significant digits when huge.
std::string offsetNumber(double value);

CheckReport runCheck(const CheckRequest& request);

}  // namespace check
