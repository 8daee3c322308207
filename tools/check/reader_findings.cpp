/*
 * Turns what a table's reader reported into findings in plain words. readerFindings takes the
 * messages in order and hands each to translate, which chooses the wording by message code. For a
 * rejected row, failedCell converts the row's cells again to learn which one failed; for a missing
 * column, the header line is searched for a stray carriage return or byte-order mark. After the
 * loop, the table's own flags add what no message covered. The reader's own text travels along in
 * translated findings, so the report can show both.
 */
#include "reader_findings.h"

#include <string_view>

#include "egomap/map/csv_text.h"
#include "egomap/map/list_cells.h"
#include "egomap/map/number_parsing.h"

namespace check {

using namespace egomap;  // the check is written in the run's terms

namespace {

namespace code = egomap::message_code;

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The command that mends a map of ids beyond 32 bits, for the table's own map folder.
std::string importerHint(const TableRead& table) {
    // A table at "maps/city/lanes.csv" gives the folder "maps/city"; a path without a slash gives
    // ".", the current folder.
    const std::size_t slash = table.path.rfind('/');
    const std::string mapDir = slash == std::string::npos ? "." : table.path.substr(0, slash);
    std::string mended = mapDir;  // beside it, not inside: "maps/city/" gives "maps/city-32bit"
    while (mended.size() > 1 && mended.back() == '/') mended.pop_back();
    return "; egomap-import " + mapDir + " " + mended +
           "-32bit writes the map with its ids renumbered into 32 "
           "bits (egomap_ids.csv maps them back)";
}

std::string rowsWord(std::size_t n) { return std::to_string(n) + (n == 1 ? " row" : " rows"); }

// Where the header puts each required column (a later duplicate wins), as the reader finds them.
bool columnPositions(const TableDescription& table, std::string_view header, std::vector<std::size_t>& positions) {
    const std::vector<std::string> names = headerNames(header);
    for (const RequiredColumn& column : table.columns) {
        // names.size() stands for "not found", since no real index can reach it. The inner loop
        // has no break, which is what lets a later duplicate win.
        std::size_t found = names.size();
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == column.name) found = i;
        }
        // On false, positions may already hold the columns found so far, so a caller must not use
        // it.
        if (found == names.size()) return false;
        // Pushed in the order of table.columns, so positions[c] belongs to table.columns[c];
        // failedCell relies on this pairing.
        positions.push_back(found);
    }
    return true;
}

// The first required cell of a rejected row whose conversion fails, as the reader converts.
struct FailedCell {
    // Null means that no failing cell was found. Otherwise it points into the table description,
    // which must outlive this struct.
    const RequiredColumn* column = nullptr;
    std::string cell;
    NumberStatus status = NumberStatus::ok;
};

// Keeps only the status of the conversion and drops the value. The kind of the column decides
// which parser runs, so a cell is judged by its own column's rules.
NumberStatus convert(CellKind kind, std::string_view cell) {
    int i = 0;
    double d = 0.0;
    switch (kind) {
        case CellKind::integer:
            return parseInteger(cell, i);
        case CellKind::decimal:
            return parseDecimal(cell, d);
        case CellKind::truncatedDecimal:
            return parseTruncatedDecimal(cell, i);
        case CellKind::referenceList: {
            std::vector<int> ids;
            MessageLog quiet;  // its element messages are the reader's, reported already
            // parseRefCell only says yes or no, so a list that fails is given as out of range.
            // rejectedRow depends on this when it words list cells.
            return parseRefCell(cell, ids, quiet) ? NumberStatus::ok : NumberStatus::out_of_range;
        }
        case CellKind::coordinateList:
            // Coordinate lists are not converted here, so one is never named as the failing cell.
            return NumberStatus::ok;
    }
    return NumberStatus::ok;
}

// Goes through the columns in the order of the description, not of the file, and stops at the
// first failure; with two bad cells only the earlier described column is named. An empty result
// means the cause was not found: a required column is missing from the header, the row is too
// short, or each cell converts.
FailedCell failedCell(const TableDescription& table, std::string_view header, std::string_view row) {
    FailedCell failed;
    std::vector<std::size_t> positions;
    if (!columnPositions(table, header, positions)) return failed;
    RowCells cells;
    cells.split(row);
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        // The row ends before this column. The search gives up instead of reading past the last
        // cell.
        if (positions[c] >= cells.size()) return failed;
        const NumberStatus status = convert(table.columns[c].kind, cells[positions[c]]);
        if (status != NumberStatus::ok) {
            failed.column = &table.columns[c];
            // Copied into a string because cells is local and the row's text belongs to the
            // caller, while the result lives on after both.
            failed.cell = std::string(cells[positions[c]]);
            failed.status = status;
            return failed;
        }
    }
    return failed;
}

// Id columns end in "_id" or name a reference ("lane_ref_link"); trafficlight_head and
// arrow_direction are lists of codes, not ids.
bool holdsIds(const RequiredColumn& column) {
    const std::string_view name = column.name;
    // The size test comes first so that substr never starts before the text. "lane_id" passes by
    // its ending, "lane_ref_link" by "_ref_", and a bare "_id" does not pass.
    return (name.size() > 3 && name.substr(name.size() - 3) == "_id") || contains(name, "_ref_");
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Starts with a general parse-error finding and narrows it by the cell that failed. The message's
// subject is taken as the text of the rejected row, which failedCell splits by the table's header.
Finding rejectedRow(const TableDescription& desc, const TableRead& table, const egomap::Message& m) {
    Finding f{table.path, m.line, Severity::error, "parse-error", "", m.text};
    const FailedCell failed = failedCell(desc, table.headerLine, messageSubject(m));
    // No single cell can be blamed, so the finding speaks of the row as a whole and keeps the code
    // parse-error.
    if (failed.column == nullptr) {
        f.text = "a cell of this " + std::string(desc.feature) + " row cannot be read; the run skips the row";
        return f;
    }
    const std::string column = failed.column->name;
    // Only id columns get this code and the importer's command, because renumbering helps ids and
    // not other values that are too large.
    if (failed.status == NumberStatus::out_of_range && holdsIds(*failed.column)) {
        f.code = "id-beyond-32-bits";
        f.text = (failed.column->kind == CellKind::referenceList ? "an id in " + column + " " : column + " ") +
                 quoted(failed.cell) + " does not fit in 32 bits; the run skips the row" + importerHint(table);
        return f;
    }
    // Out of range but not an id: the code stays parse-error and no command is offered.
    if (failed.status == NumberStatus::out_of_range) {
        f.text = (failed.column->kind == CellKind::referenceList ? "a value in " + column + " " : column + " ") +
                 quoted(failed.cell) + " is out of range; the run skips the row";
        return f;
    }
    // List cells do not get here, as convert gives them only ok or out_of_range. "Not a number"
    // therefore covers the two decimal kinds.
    const char* what = failed.column->kind == CellKind::integer ? "is not an integer" : "is not a number";
    f.text = column + " " + quoted(failed.cell) + " " + what + "; the run skips the row";
    return f;
}

// What a carriage return or a byte-order mark in the header does to the table.
std::string lineEndAdvice(const TableRead& table) {
    // The doubled backslash is C++ escaping; the user sees s/\r$//, which strips a carriage return
    // at the end of each line.
    return "convert with: sed -i 's/\\r$//' " + table.path + " (or dos2unix)";
}
std::string markAdvice(const TableRead& table) {
    // The leading 1 limits the command to the first line, the only place where the mark stands.
    return "remove it with: sed -i '1s/^\\xEF\\xBB\\xBF//' " + table.path;
}

Finding missingColumn(const TableRead& table, const egomap::Message& m) {
    const std::string column = messageSubject(m);
    const std::string lost = "uses none of its " + rowsWord(table.rows);
    Finding f{table.path, 1, Severity::error, "missing-column", "", m.text};
    const std::vector<std::string> names = headerNames(table.headerLine);
    // The carriage return sticks to the last name only: a missing "length" is explained when the
    // last name reads "length\r". Any other missing column falls through to the next tests.
    if (table.crlf && !names.empty() && names.back() == column + "\r") {
        f.code = "crlf-line-ends";
        f.text =
            "the table has Windows line ends (CR LF): its last column name keeps the carriage return, so "
            "the run finds no column " +
            column + " and " + lost + "; " + lineEndAdvice(table);
    } else if (table.byteOrderMark && !names.empty() && names.front() == "\xEF\xBB\xBF" + column) {
        // The mark sticks to the first name only, so just the first column can be lost this way.
        f.code = "byte-order-mark";
        f.text =
            "the table starts with a byte-order mark, which becomes part of its first column name, so the "
            "run finds no column " +
            column + " and " + lost + "; " + markAdvice(table);
    } else {
        // Neither cause fits this column, so it is reported as simply absent and the code stays
        // missing-column.
        f.text = "the table has no column " + column + ": the run " + lost;
    }
    return f;
}

// The tests run from top to bottom and the first that fits returns, so a special case has to stand
// before its general one.
Finding translate(const TableDescription& desc, const TableRead& table, const egomap::Message& m) {
    if (m.code == code::kTableNotOpened) {
        if (!table.exists) {
            const char* use = desc.readByRun ? "the run reads no " : "only the arrow query reads ";
            return {table.path,
                    0,
                    Severity::warning,
                    "table-missing",
                    std::string("the table is missing; ") + use + desc.feature + "s",
                    m.text};
        }
        return {table.path, 0, Severity::error, "table-unreadable", "the table cannot be opened", m.text};
    }
    // Must come before the plain kTableEmpty test below, which would otherwise call a folder an
    // empty file.
    if (m.code == code::kTableEmpty && table.folder) {
        return {table.path,
                0,
                Severity::warning,
                "table-empty",
                "this is a folder, not a file: the run reads it as an empty table",
                m.text};
    }
    if (m.code == code::kTableEmpty) {
        return {table.path, 0, Severity::warning, "table-empty", "the file is empty: no header, no rows", m.text};
    }
    if (m.code == code::kMissingColumn) return missingColumn(table, m);
    if (m.code == code::kRowTooShort) {
        // An empty subject means that the skipped row had no text at all, which deserves its own
        // wording.
        const bool blank = messageSubject(m).empty();
        return {table.path,
                m.line,
                Severity::error,
                "row-too-short",
                blank ? std::string("blank line; the run skips it as a row with too few cells")
                      : "the row has fewer cells than the header needs; the run skips it",
                m.text};
    }
    if (m.code == code::kParseError) return rejectedRow(desc, table, m);
    if (m.code == code::kInvalidRef) {
        return {table.path,
                m.line,
                Severity::warning,
                "invalid-ref",
                "an id list holds " + quoted(messageSubject(m)) +
                    ", which is not a number; the run leaves it out and keeps the row",
                m.text};
    }
    // A message code not handled above still becomes an error, so a new kind of reader message is
    // not dropped; its text is kept as the reader's message.
    return {table.path, m.line, Severity::error, "reader-message", "the reader reports a problem", m.text};
}

}  // namespace

// Findings come out in the order of the messages, followed by those drawn from the table's flags.
std::vector<Finding> readerFindings(const TableRead& table) {
    const TableDescription& desc = describeTable(table.id);
    std::vector<Finding> findings;
    // These remember whether a missing column was already blamed on line ends or on the mark, so
    // that the same cause is not reported again after the loop.
    bool lineEndsNamed = false, markNamed = false;
    for (const egomap::Message& m : table.messages) {
        findings.push_back(translate(desc, table, m));
        // What a run never reads it cannot lose.
        if (!desc.readByRun && findings.back().severity == Severity::error) {
            // Only errors are lowered and given the extra text; findings that were warnings from
            // the start keep their wording.
            findings.back().severity = Severity::warning;
            findings.back().text += " (a run does not read this table; egomap-plot and the arrow query do)";
        }
        lineEndsNamed = lineEndsNamed || findings.back().code == "crlf-line-ends";
        markNamed = markNamed || findings.back().code == "byte-order-mark";
    }
    // Line ends and marks that cost no column still change what the run reads.
    if (table.crlf && !lineEndsNamed) {
        findings.emplace_back(table.path, 1, Severity::warning, "crlf-line-ends",
                              "the table has Windows line ends (CR LF): the run keeps a carriage return at the end "
                              "of the last cell of every row; " +
                                  lineEndAdvice(table),
                              "");
    }
    if (table.byteOrderMark && !markNamed) {
        findings.emplace_back(table.path, 1, Severity::warning, "byte-order-mark",
                              "the table starts with a byte-order mark, which the run keeps as part of its first "
                              "column name; " +
                                  markAdvice(table),
                              "");
    }
    // Only without messages, because a table whose reader did speak has its findings from the loop
    // already.
    if (table.hasHeader && table.rows == 0 && table.messages.empty()) {
        findings.emplace_back(table.path, 0, Severity::warning, "table-empty", "the table has a header and no rows",
                              desc.noRecordsMessage);
    }
    return findings;
}

}  // namespace check
