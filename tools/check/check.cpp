/*
 * Checks a map folder and, when a data folder is given, a recording and its offsets, and gathers
 * the result in a CheckReport. runCheck drives it: first the texts of the offsets, then the map
 * with its readers', consistency and lane graph findings, then the recording and how well the
 * offsets fit it. Each step appends to one list of findings; the errors and warnings are counted
 * from it at the end, and exitStatus and verdict rest on these counts alone. The records other
 * than the lanes are freed before the recording is read, so whatever needs them must run earlier.
 */
#include "check.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "consistency.h"
#include "folders.h"
#include "map_tables.h"
#include "reader_findings.h"
#include "recording.h"

namespace check {

using namespace egomap;  // the check is written in the run's terms

namespace {

std::string number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

std::string offsetsText(double x, double y) { return offsetNumber(x) + " " + offsetNumber(y); }

std::string percent(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", 100.0 * share);
    return text;
}

// Below 1e9 the value is written as a whole number. Beyond that %.0f would spell out all the
// digits, and one such as 1e300 would be cut off by the buffer; NaN fails the comparison and also
// takes the %.6g form.
std::string coordinate(double value) {
    char text[64];
    std::snprintf(text, sizeof text, std::fabs(value) < 1e9 ? "%.0f" : "%.6g", value);
    return text;
}

// "; the suggestion is ambiguous: the offsets 0.000 150.000 (100.0 %) fit as well" when
// other shifts fit about as well; else nothing.
std::string ambiguityText(const OffsetCheck& o) {
    if (!o.ambiguous()) return "";
    std::string text = "; the suggestion is ambiguous: the offsets";
    // Starts at 1, so asGood[0] is not listed. i == 1 is tested before the last place so that a
    // lone alternative gets no " and ": two entries give " A", four give " A, B and C".
    for (std::size_t i = 1; i < o.asGood.size(); ++i) {
        const ShiftFit& f = o.asGood[i];
        text += (i == 1                     ? " "
                 : i + 1 == o.asGood.size() ? " and "
                                            : ", ") +
                offsetsText(f.x, f.y) + " (" + percent(f.share) + ")";
    }
    return text + " fit as well (a map of repeating blocks?): confirm them against the origin of the map's frame";
}

// The numbers are two corners, x and y in turn: 0 and 2 span x, 1 and 3 span y.
std::string boxText(const double box[4]) {
    return "x " + coordinate(box[0]) + " to " + coordinate(box[2]) + ", y " + coordinate(box[1]) + " to " +
           coordinate(box[3]);
}

// Reads one offset into value and records what is wrong with its text. usable is only ever cleared
// here, never set, so both offsets can share one flag without the second call undoing what the
// first one found.
void offsetTextFinding(const char* name, const std::string& text, double& value, std::vector<Finding>& out,
                       bool& usable) {
    switch (readOffset(text, value)) {
        case OffsetText::number:
            if (!std::isfinite(value)) {
                usable = false;
                out.emplace_back("", 0, Severity::error, "offset-not-finite",
                                 std::string(name) + " '" + text + "' is read as " + number(value) +
                                     ": no ego row can come near a lane",
                                 "");
            }
            return;
        case OffsetText::trailingText:
            out.emplace_back("", 0, Severity::warning, "offset-trailing-text",
                             std::string(name) + " '" + text + "' is read as " + number(value) +
                                 ": the run takes the number at its start and ignores the rest",
                             "");
            return;
        case OffsetText::notANumber:
            usable = false;
            out.emplace_back("", 0, Severity::error, "offset-not-a-number",
                             std::string(name) + " '" + text + "' is not a number: the run stops at once", "");
            return;
    }
}

bool fileExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// A folder with none of the tables: the wrong folder, or the two folders swapped.
void noTables(const CheckedMap& map, const std::string& mapDir, std::vector<Finding>& out) {
    if (std::any_of(map.tables.begin(), map.tables.end(), [](const TableRead& t) { return t.exists; })) return;
    std::string message = "the folder holds none of the eight map tables (hd_link.csv, hd_lane.csv, ...)";
    if (fileExists(mapDir + "/ObjState.csv"))
        message += "; it holds an ObjState.csv: are MAP_DIR and DATA_DIR swapped?";
    out.emplace_back(mapDir, 0, Severity::error, "no-map-tables", message, "");
}

// The tables egomap_ids.csv names a record of, by their names there; nothing when the folder
// holds no egomap_ids.csv (a map not written by egomap-import).
std::optional<std::set<std::string>> tablesInIdMap(const std::string& mapDir) {
    std::ifstream in(mapDir + "/egomap_ids.csv", std::ios::binary);
    // A missing file and one without records must stay apart: nothing says that the map was not
    // imported, while an empty set says that the import named no record of any table.
    if (!in) return std::nullopt;
    std::set<std::string> tables;
    std::string line;
    std::getline(in, line);  // table,egomap_id,source_id
    while (std::getline(in, line)) tables.insert(line.substr(0, line.find(',')));
    return tables;
}

// A table egomap-import wrote with a header and no rows because its source holds nothing of
// that kind is what the source gives, not a fault: a note. It is one when egomap_ids.csv
// names no record of the table either (a table emptied after the import stays a warning).
void noteTablesEmptyAtTheSource(const CheckedMap& map, const std::string& mapDir, std::vector<Finding>& findings) {
    const std::optional<std::set<std::string>> imported = tablesInIdMap(mapDir);
    if (!imported) return;
    for (Finding& f : findings) {
        if (f.code != "table-empty") continue;
        // Three things must agree before an empty table is excused: the finding is on this table's
        // file, its message is the reader's one for no records, and the id map does not name the
        // table.
        for (const TableRead& t : map.tables) {
            const TableDescription& desc = describeTable(t.id);
            if (t.path != f.file || f.readerMessage != desc.noRecordsMessage || imported->count(desc.idMapName) != 0)
                continue;
            // The finding is changed in place. tableSummaries and the final count go by the
            // severity, so this has to happen before either of them.
            f.severity = Severity::note;
            f.text += ": egomap-import found no " + std::string(desc.feature) + "s" +
                      " in its source (egomap_ids.csv names none)";
        }
    }
}

template <typename Record>
void release(std::vector<Record>& records) {
    // Swapping with an empty temporary gives the memory back; clear() would leave the capacity
    // allocated.
    std::vector<Record>().swap(records);
}

void releaseAllButLanes(CheckedMap& map) {
    release(map.links);
    release(map.inters);
    release(map.crosswalks);
    release(map.stoplines);
    release(map.trafficlights);
    release(map.signs);
    release(map.arrows);
}

// Adds at most one finding, chosen in this order: a table without records, enough rows near a lane
// but a better shift known, too few rows near a lane. When enough rows are near a lane and no
// shift is suggested, it adds nothing.
void offsetFindings(bool noLinks, bool noLanes, const Recording& rec, const OffsetCheck& o, std::vector<Finding>& out) {
    if (rec.ego.empty()) return;
    const std::string rows = std::to_string(o.egoRows) + " ego rows";
    // Without links or lanes no shift could help, so the empty table is named and the offsets are
    // not judged.
    if (noLinks || noLanes) {
        out.emplace_back(rec.path, 0, Severity::error, "no-ego-frame-matched",
                         std::string("the ") + (noLinks ? "link" : "lane") +
                             " table yields no records: the run writes no EgoMap.csv row for any of the " + rows,
                         "");
        return;
    }
    if (o.share >= kGoodShare) {
        // A good share alone does not prove the offsets: a drive shifted sideways by one lane, say
        // 3.5 m, can still lie within 10 m of some lane. Only a suggested shift makes it a finding
        // here.
        if (!o.suggested) return;
        // The error is the given offset minus the suggested one: 103 given and 100 suggested is
        // off by 3.000.
        out.emplace_back(rec.path, 0, Severity::error, "offsets-shifted",
                         percent(o.share) + " of the " + rows + " lie within 10 m of a lane after the offsets " +
                             offsetsText(o.xOffset, o.yOffset) + ", but only " + percent(o.centred) +
                             " within 2 m of a lane centre running their way; with the offsets " +
                             offsetsText(o.suggestedX, o.suggestedY) + " instead, " + percent(o.suggestedCentred) +
                             " would be: the offsets look off by " +
                             offsetsText(o.xOffset - o.suggestedX, o.yOffset - o.suggestedY) + " m" +
                             (o.alongUncertain ? " (the drive runs one way, so the shift along it is uncertain)" : "") +
                             ambiguityText(o),
                         "");
        return;
    }
    std::string message = o.matched == 0 ? "no ego row lies within 10 m of a lane after the offsets " +
                                               offsetsText(o.xOffset, o.yOffset) + ": the run would match no ego frame"
                                         : "only " + percent(o.share) + " of the " + rows +
                                               " lie within 10 m of a lane after the offsets " +
                                               offsetsText(o.xOffset, o.yOffset) + " (at least 90 % expected)";
    if (o.disjoint) {
        message += "; the drive lies at " + boxText(o.egoBox) + ", the map's lanes at " + boxText(o.mapBox);
    }
    if (o.suggested) {
        message += "; with the offsets " + offsetsText(o.suggestedX, o.suggestedY) + " instead, " +
                   percent(o.suggestedShare) + " would";
        if (o.disjoint) message += " (found from the middles of the drive and the map: confirm them)";
        if (o.alongUncertain) message += " (the drive runs one way, so the shift along it is uncertain)";
        message += ambiguityText(o);
    } else {
        message += o.disjoint ? "; no shift near the middle of the map fits the drive: check the offsets against the "
                                "origin of the map's frame"
                              : "; no shift of the drive brings more of it onto lanes";
    }
    // With no row matched the code is the same as for an empty table above, as in both cases the
    // run matches no ego frame.
    out.emplace_back(rec.path, 0, Severity::error, o.matched == 0 ? "no-ego-frame-matched" : "offsets-wrong", message,
                     "");
}

// The readers' and the consistency findings, table by table, line by line; on one line the
// reader's findings first.
std::vector<Finding> sortedMapFindings(const CheckedMap& map) {
    std::vector<Finding> findings;
    for (const TableRead& table : map.tables) {
        std::vector<Finding> f = readerFindings(table);
        findings.insert(findings.end(), f.begin(), f.end());
    }
    // These must be appended after the readers' findings: the sort below is stable, and this order
    // alone keeps the readers' findings first where table and line are equal.
    std::vector<Finding> consistency = consistencyFindings(map);
    findings.insert(findings.end(), consistency.begin(), consistency.end());
    auto tableOf = [&map](const Finding& f) {
        for (std::size_t i = 0; i < map.tables.size(); ++i) {
            if (map.tables[i].path == f.file) return i;
        }
        // A finding on a file that is none of the tables gets an index past the last table and so
        // sorts behind all of them.
        return map.tables.size();
    };
    std::stable_sort(findings.begin(), findings.end(), [&](const Finding& a, const Finding& b) {
        const std::size_t ta = tableOf(a), tb = tableOf(b);
        return ta != tb ? ta < tb : a.line < b.line;
    });
    return findings;
}

std::vector<TableSummary> tableSummaries(const CheckedMap& map, const std::vector<Finding>& findings) {
    std::vector<TableSummary> summaries;
    for (const TableRead& t : map.tables) {
        TableSummary s{describeTable(t.id).fileName, t.exists, t.rows, t.records(), t.lostRows(), 0, 0};
        // Findings are assigned by path, so one on a file that is none of the tables shows up in
        // no summary.
        for (const Finding& f : findings) {
            if (f.file == t.path) count(f.severity, s.errors, s.warnings);
        }
        summaries.push_back(s);
    }
    return summaries;
}

}  // namespace

std::string offsetNumber(double value) {
    char text[64];
    std::snprintf(text, sizeof text, std::fabs(value) < 1e9 ? "%.3f" : "%.6g", value);
    return text;
}

// stod skips leading blanks and stops at the first character that cannot belong to the number;
// used tells where. "12.5 " is a number and "12.5m" has trailing text. "abc" throws, as does
// "1e999" for being out of range, and both count as not a number; value then keeps what the caller
// put in.
OffsetText readOffset(const std::string& text, double& value) {
    std::size_t used = 0;
    try {
        value = std::stod(text, &used);  // as the run reads it
    } catch (const std::exception&) {
        return OffsetText::notANumber;
    }
    // isspace is defined only for EOF and values that fit an unsigned char. The parameter type
    // converts plain chars, which can be negative for bytes outside ASCII.
    const bool onlyBlanks = std::all_of(text.begin() + static_cast<std::ptrdiff_t>(used), text.end(),
                                        [](unsigned char c) { return std::isspace(c) != 0; });
    return onlyBlanks ? OffsetText::number : OffsetText::trailingText;
}

// Errors outrank warnings: 2 errors and 5 warnings give 3, the 5 warnings alone give 1.
int exitStatus(const CheckReport& report) {
    if (report.errors > 0) return 3;
    return report.warnings > 0 ? 1 : 0;
}

std::string verdict(const CheckReport& report) {
    const std::string counts = std::to_string(report.errors) + (report.errors == 1 ? " error, " : " errors, ") +
                               std::to_string(report.warnings) + (report.warnings == 1 ? " warning" : " warnings");
    switch (exitStatus(report)) {
        case 0:
            return "nothing found: ready for a long run";
        case 1:
            return counts + ": the run will work, but look at the warnings first";
        default:
            return counts + ": fix the errors before a long run";
    }
}

CheckReport runCheck(const CheckRequest& request) {
    CheckReport report;
    report.request = request;
    std::vector<Finding>& out = report.findings;

    double x = 0, y = 0;
    bool offsetsUsable = true;
    if (request.dataDir) {
        offsetTextFinding("X_OFFSET", request.xOffsetText, x, out, offsetsUsable);
        offsetTextFinding("Y_OFFSET", request.yOffsetText, y, out, offsetsUsable);
    }

    CheckedMap map = readCheckedMap(request.mapDir);
    noTables(map, request.mapDir, out);
    std::vector<Finding> mapFindings = sortedMapFindings(map);
    noteTablesEmptyAtTheSource(map, request.mapDir, mapFindings);
    LaneGraphCheck graph = checkLaneGraph(map, request.mapDir);
    report.laneGraph = graph.summary;
    // The lane graph's findings join before the summaries are made, so that those on a table's
    // file count for that table. They are not sorted in but follow the other map findings.
    mapFindings.insert(mapFindings.end(), graph.findings.begin(), graph.findings.end());
    report.tables = tableSummaries(map, mapFindings);
    out.insert(out.end(), mapFindings.begin(), mapFindings.end());
    const std::vector<Finding> leftovers = importLeftoverFindings(request.mapDir);
    out.insert(out.end(), leftovers.begin(), leftovers.end());
    // The recording needs the lanes alone (and whether there are links): a check holds no
    // more than a run does.
    const bool noLinks = map.links.empty();
    // noLinks has to be taken before this call: afterwards map.links is empty for every map.
    releaseAllButLanes(map);

    if (request.dataDir) {
        const std::vector<Finding> folder = dataFolderFindings(*request.dataDir);
        out.insert(out.end(), folder.begin(), folder.end());
        const Recording rec = readRecording(*request.dataDir);
        out.insert(out.end(), rec.findings.begin(), rec.findings.end());
        RecordingSummary summary{rec.path, rec.rows, rec.ego.size(), rec.complete, false, {}};
        // Offsets marked unusable have their finding already, and without ego rows there is
        // nothing to fit. In both cases the summary keeps offsetsChecked false.
        if (offsetsUsable && !rec.ego.empty()) {
            summary.offsets = checkOffsets(map.lanes, rec.ego, x, y);
            // Counts as checked only when both tables gave records. Otherwise offsetFindings
            // reports the empty table instead of a fit.
            summary.offsetsChecked = !map.lanes.empty() && !noLinks;
            offsetFindings(noLinks, map.lanes.empty(), rec, summary.offsets, out);
        }
        report.recording = summary;
    }
    for (const Finding& f : out) count(f.severity, report.errors, report.warnings);
    return report;
}

}  // namespace check
