#include "csv_map/csv_map_mend.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "compact_ids.h"
#include "egomap/map/csv_text.h"
#include "egomap/map/table_readers.h"
#include "map_writer.h"
#include "table_layout.h"

namespace egomap::import {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The readers' messages about a row, as they begin.
constexpr std::string_view kTooShort = "字段数量不足，跳过行: ";
constexpr std::string_view kParseError = "解析错误，跳过行: ";
constexpr std::string_view kParseErrorDetail = "错误信息: ";
constexpr std::string_view kInvalidRef = "Invalid ref value: ";

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string_view withoutCarriageReturn(std::string_view line) {
    return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

enum class IdUse { own, reference, referenceList };

struct IdColumn {
    const char* name;
    IdUse use;
    Table target;  // the table whose ids it holds
};

// The columns of each table that hold ids: its own first, then those of the records it refers
// to. trafficlight_head and arrow_direction are lists of codes, not ids: read as they are.
const std::vector<IdColumn>& idColumnsOf(Table table) {
    using U = IdUse;
    using T = Table;
    static const std::array<std::vector<IdColumn>, kTableCount> columns = {{
        {{"link_id", U::own, T::link}},
        {{"lane_id", U::own, T::lane}, {"lane_ref_link", U::reference, T::link}},
        {{"inter_id", U::own, T::intersection}, {"inter_ref_link", U::referenceList, T::link}},
        {{"cross_id", U::own, T::crosswalk}},
        {{"stopline_id", U::own, T::stopline},
         {"stopline_ref_link", U::reference, T::link},
         {"stopline_ref_lane", U::referenceList, T::lane}},
        {{"trafficlight_id", U::own, T::trafficlight},
         {"trafficlight_ref_link", U::reference, T::link},
         {"trafficlight_ref_lane", U::referenceList, T::lane}},
        {{"sign_id", U::own, T::sign}, {"sign_ref_link", U::reference, T::link}},
        {{"arrow_id", U::own, T::arrow}, {"arrow_ref_lane", U::reference, T::lane}},
    }};
    return columns[static_cast<std::size_t>(table)];
}

// An id as std::stoi reads its cell (leading white space, a sign, digits, the rest ignored)
// but without its range, in one spelling ("+007" and "7" are one id); empty without digits.
std::string idText(std::string_view cell) {
    std::size_t i = 0;
    while (i < cell.size() && std::isspace(static_cast<unsigned char>(cell[i])) != 0) ++i;
    bool negative = false;
    if (i < cell.size() && (cell[i] == '+' || cell[i] == '-')) negative = cell[i++] == '-';
    const std::size_t start = i;
    while (i < cell.size() && std::isdigit(static_cast<unsigned char>(cell[i])) != 0) ++i;
    std::string_view digits = cell.substr(start, i - start);
    if (digits.empty()) return "";
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    return (negative && digits != "0" ? "-" : "") + std::string(digits);
}

// The id's value when it fits in 32 bits.
std::optional<int> fitting(const std::string& id) {
    if (id.size() > 11) return std::nullopt;
    const long long value = std::stoll(id);
    if (value < INT_MIN || value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
}

// The ids of a reference list as the run's list parser splits it (one outer pair of brackets
// dropped, an element per comma, a comma at the end adding none); the elements that are no
// number, which the run leaves out, go to `dropped`.
std::vector<std::string> listIds(std::string_view cell, std::vector<std::string>& dropped) {
    if (cell.size() >= 2 && cell.front() == '[' && cell.back() == ']') cell = cell.substr(1, cell.size() - 2);
    std::vector<std::string> ids;
    std::size_t pos = 0;
    while (pos < cell.size()) {
        std::size_t end = cell.find(',', pos);
        if (end == std::string_view::npos) end = cell.size();
        const std::string_view element = cell.substr(pos, end - pos);
        pos = end + 1;
        std::string id = idText(element);
        if (id.empty()) {
            dropped.emplace_back(element);
        } else {
            ids.push_back(std::move(id));
        }
    }
    return ids;
}

// A row the run reads: where it is, and the ids of its id columns (one for the record's own
// and a single reference, each element for a list), in the order of idColumnsOf.
struct RowIds {
    std::size_t line = 0;
    std::vector<std::vector<std::string>> ids;
};

// Where a row is, as the report names it: "in/hd_lane.csv:12".
std::string rowName(const std::string& path, std::size_t line) { return path + ":" + std::to_string(line); }

// How one table's ids are written. They stay as they are when they all fit in 32 bits, are
// positive and unique; otherwise every record gets a new one, counted up from
// kFirstImportedId (clear of the queries' placeholder ids), and a repeated id refers to its
// first record. A reference to an id no record has keeps it when it fits and cannot be taken
// for one of the table's ids, and gets a fresh id of its own otherwise.
class TableIds {
public:
    TableIds(const std::vector<RowIds>& rows, const std::string& path, const char* table, ImportReport& report) {
        std::set<std::string> seen;
        std::string why;
        std::size_t beyond = 0;
        for (const RowIds& row : rows) {
            const std::string& id = row.ids[0][0];
            const std::optional<int> value = fitting(id);
            if (!value) ++beyond;
            if (why.empty() && value && *value <= 0) why = "id " + id + " is not positive";
            if (why.empty() && !seen.insert(id).second) why = "id " + id + " repeats";
        }
        if (beyond > 0)
            why = std::to_string(beyond) + " of " + std::to_string(rows.size()) + " ids do not fit in 32 bits";
        renumbered_ = !why.empty();
        if (renumbered_) {
            report.note(path + ": ids renumbered from " + std::to_string(kFirstImportedId) + " (" + why +
                        "); egomap_ids.csv maps them back");
        }
        std::int64_t highest = 0;
        std::unordered_map<std::string, std::size_t> firstLine;
        for (const RowIds& row : rows) {
            const std::string& id = row.ids[0][0];
            const int written = renumbered_ ? counter_.assign() : *fitting(id);
            ids_.push_back(written);
            highest = std::max<std::int64_t>(highest, written);
            const auto [first, fresh] = first_.try_emplace(id, written);
            if (fresh) {
                firstLine[id] = row.line;
            } else if (renumbered_) {
                report.flawed(table, rowName(path, row.line),
                              "id " + id + " repeats line " + std::to_string(firstLine[id]) + ": written as " +
                                  std::to_string(written) + ", references to it name the first");
            }
        }
        next_fresh_ = std::max<std::int64_t>(highest + 1, kFirstImportedId);
    }

    int recordId(std::size_t index) const { return ids_[index]; }

    // What a reference to `id` is written as; fresh is set when it got a fresh id.
    int reference(const std::string& id, bool& fresh) {
        fresh = false;
        if (const auto found = first_.find(id); found != first_.end()) return found->second;
        const std::optional<int> value = fitting(id);
        if (value && (!renumbered_ || *value < kFirstImportedId)) return *value;
        if (const auto known = dangling_.find(id); known != dangling_.end()) return known->second;
        if (next_fresh_ > INT_MAX) throw std::length_error("too many ids for 32 bits");
        fresh = true;
        const int written = static_cast<int>(next_fresh_++);
        dangling_.emplace(id, written);
        return written;
    }

private:
    bool renumbered_ = false;
    CompactIds counter_;
    std::vector<int> ids_;  // of the records, in their order
    std::unordered_map<std::string, int> first_, dangling_;
    std::int64_t next_fresh_ = kFirstImportedId;
};

// The records' id fields, from the written ids in the order of idColumnsOf.
using WrittenIds = std::vector<std::vector<int>>;
void setIds(RoadInfo& r, const WrittenIds& ids) { r.link_id = ids[0][0]; }
void setIds(LaneInfo& r, const WrittenIds& ids) {
    r.lane_id = ids[0][0];
    r.lane_ref_link = ids[1][0];
}
void setIds(InterInfo& r, const WrittenIds& ids) {
    r.inter_id = ids[0][0];
    r.inter_ref_link = ids[1];
}
void setIds(CrosswalkInfo& r, const WrittenIds& ids) { r.cross_id = ids[0][0]; }
void setIds(StoplineInfo& r, const WrittenIds& ids) {
    r.stopline_id = ids[0][0];
    r.stopline_ref_link = ids[1][0];
    r.stopline_ref_lane = ids[2];
}
void setIds(TrafficlightInfo& r, const WrittenIds& ids) {
    r.trafficlight_id = ids[0][0];
    r.trafficlight_ref_link = ids[1][0];
    r.trafficlight_ref_lane = ids[2];
}
void setIds(SignalInfo& r, const WrittenIds& ids) {
    r.sign_id = ids[0][0];
    r.sign_ref_link = ids[1][0];
}
void setIds(ArrowInfo& r, const WrittenIds& ids) {
    r.arrow_id = ids[0][0];
    r.arrow_ref_lane = ids[1][0];
}

// A record's place in an ImportedMap, to ask the writer about it alone.
std::vector<Sourced<RoadInfo>>& recordsOf(ImportedMap& m, const RoadInfo*) { return m.links; }
std::vector<Sourced<LaneInfo>>& recordsOf(ImportedMap& m, const LaneInfo*) { return m.lanes; }
std::vector<Sourced<InterInfo>>& recordsOf(ImportedMap& m, const InterInfo*) { return m.inters; }
std::vector<Sourced<CrosswalkInfo>>& recordsOf(ImportedMap& m, const CrosswalkInfo*) { return m.crosswalks; }
std::vector<Sourced<StoplineInfo>>& recordsOf(ImportedMap& m, const StoplineInfo*) { return m.stoplines; }
std::vector<Sourced<TrafficlightInfo>>& recordsOf(ImportedMap& m, const TrafficlightInfo*) { return m.trafficlights; }
std::vector<Sourced<SignalInfo>>& recordsOf(ImportedMap& m, const SignalInfo*) { return m.signs; }
std::vector<Sourced<ArrowInfo>>& recordsOf(ImportedMap& m, const ArrowInfo*) { return m.arrows; }

// What the writer would refuse in the record (too few points, a number that is not finite),
// asked with a stand-in id, which is chosen later; empty when it takes it.
template <class Record>
std::string writerProblem(const Record& record) {
    ImportedMap probe;
    Sourced<Record> one{record, "row"};
    setIds(one.record, WrittenIds{{1}, {1}, {1}});
    recordsOf(probe, &record).push_back(std::move(one));
    std::string problem = findInvalidRecord(probe);
    const std::size_t colon = problem.find(": ");
    return colon == std::string::npos ? problem : problem.substr(colon + 2);
}

// A table's text for the run's reader: its required columns alone, in order, each id cell 0
// (or an empty list), every other cell as the row has it, quoted.
struct ReaderText {
    std::string text;
    std::vector<std::size_t> lines;  // the input line of each row
};

// The temporary file the run's reader reads a table's text from.
class TemporaryTable {
public:
    explicit TemporaryTable(const std::string& text) {
        path_ = (fs::temp_directory_path() / ("egomap-import-" + std::to_string(::getpid()) + "-" +
                                              std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".csv"))
                    .string();
        std::ofstream out(path_, std::ios::binary);
        out << text;
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(path_, ignored);
            throw WriteFailure("cannot write the temporary table " + path_);
        }
    }
    ~TemporaryTable() {
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    TemporaryTable(const TemporaryTable&) = delete;
    TemporaryTable& operator=(const TemporaryTable&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Reads one table: its rows' ids taken out, the rest read by the run's own reader. Fills
// records (ids still to be set) and their rows' ids; reports every row left out.
template <class Record>
void readTable(const std::string& in_dir, Table table, std::vector<Record> (*read)(const std::string&, MessageSink&),
               std::vector<Record>& records, std::vector<RowIds>& kept, ImportReport& report) {
    const TableLayout& layout = layoutOf(table);
    const std::string path = in_dir + "/" + layout.file;  // joined as the run joins them
    const char* kind = layout.table;
    std::error_code ec;
    std::string content;
    if (!fs::is_regular_file(path, ec) || !readWholeFile(path, content)) {
        report.note(path + ": missing, written with its header alone");
        return;
    }
    if (startsWith(content, kByteOrderMark)) content.erase(0, kByteOrderMark.size());
    LineCursor lines(content);
    std::string_view line;
    if (!lines.next(line)) {
        report.note(path + ": empty, written with its header alone");
        return;
    }
    const std::vector<std::string> names = headerNames(withoutCarriageReturn(line));
    std::vector<std::size_t> positions;
    std::size_t lastPosition = 0;
    for (const char* column : layout.columns) {
        std::size_t found = names.size();
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == column) found = i;  // a later duplicate wins, as in the reader
        }
        if (found == names.size()) {
            report.note(path + ": no column " + column + ", so the run reads none of its rows; written with its " +
                        "header alone");
            return;
        }
        positions.push_back(found);
        lastPosition = std::max(lastPosition, found);
    }
    const std::vector<IdColumn>& idColumns = idColumnsOf(table);
    std::vector<std::size_t> idIndex;  // where each id column is among the required ones
    // What the reader gets in each required column's place: the cell, or a stand-in for ids.
    std::vector<const char*> standIn(layout.columns.size(), nullptr);
    for (const IdColumn& id : idColumns) {
        for (std::size_t c = 0; c < layout.columns.size(); ++c) {
            if (std::string_view(layout.columns[c]) != id.name) continue;
            idIndex.push_back(c);
            standIn[c] = id.use == IdUse::referenceList ? "[]" : "0";
        }
    }

    ReaderText forReader;
    for (std::size_t c = 0; c < layout.columns.size(); ++c)
        forReader.text += (c == 0 ? "" : ",") + std::string(layout.columns[c]);
    forReader.text += '\n';
    std::vector<RowIds> rows;
    RowCells cells;
    while (lines.next(line)) {
        line = withoutCarriageReturn(line);
        const std::string where = rowName(path, lines.lineNumber());
        cells.split(line);
        if (cells.size() <= lastPosition) {
            report.skipped(
                kind, where,
                line.empty() ? "blank line" : "the row has fewer cells than the header needs; the run skips it");
            continue;
        }
        RowIds row{lines.lineNumber(), {}};
        std::string problem;
        for (std::size_t k = 0; k < idColumns.size() && problem.empty(); ++k) {
            const std::string_view cell = cells[positions[idIndex[k]]];
            if (idColumns[k].use == IdUse::referenceList) {
                std::vector<std::string> dropped;
                row.ids.push_back(listIds(cell, dropped));
                for (const std::string& element : dropped) {
                    report.flawed(kind, where,
                                  std::string(idColumns[k].name) + " holds '" + element +
                                      "', which is not a number: left out, as the run leaves it out");
                }
                continue;
            }
            std::string id = idText(cell);
            if (id.empty()) problem = std::string(idColumns[k].name) + " '" + std::string(cell) + "' is not an integer";
            row.ids.push_back({std::move(id)});
        }
        if (!problem.empty()) {
            report.skipped(kind, where, problem + "; the run skips the row");
            continue;
        }
        for (std::size_t c = 0; c < layout.columns.size(); ++c) {
            if (c > 0) forReader.text += ',';
            if (standIn[c] != nullptr) {
                forReader.text += standIn[c];
            } else {
                forReader.text += '"';
                forReader.text += cells[positions[c]];
                forReader.text += '"';
            }
        }
        forReader.text += '\n';
        forReader.lines.push_back(row.line);
        rows.push_back(std::move(row));
    }

    // The reader's verdict on the other cells: rows it skips, list elements it leaves out.
    MessageLog messages;
    std::vector<Record> read_records;
    {
        const TemporaryTable file(forReader.text);
        read_records = read(file.path(), messages);
    }
    std::set<std::size_t> skippedRows;  // indexes into rows
    for (const Message& m : messages.messages) {
        if (m.line < 2 || m.line - 2 >= rows.size()) continue;
        const std::size_t index = m.line - 2;
        const std::string where = rowName(path, rows[index].line);
        const std::string_view text = m.text;
        if (startsWith(text, kTooShort) || startsWith(text, kParseError)) {
            const std::size_t detail = text.find(kParseErrorDetail);
            const std::string conversion =
                detail == std::string_view::npos ? "" : std::string(text.substr(detail + kParseErrorDetail.size()));
            skippedRows.insert(index);
            report.skipped(kind, where, "a cell cannot be read (" + conversion + "); the run skips the row");
        } else if (startsWith(text, kInvalidRef)) {
            report.flawed(kind, where,
                          "a code list holds '" + std::string(text.substr(kInvalidRef.size())) +
                              "', which is not a number: left out, as the run leaves it out");
        }
    }
    if (read_records.size() + skippedRows.size() != rows.size())
        throw InvalidRecord(path + ": the reader read " + std::to_string(read_records.size()) + " of " +
                            std::to_string(rows.size() - skippedRows.size()) + " rows");
    std::size_t next = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (skippedRows.count(i) != 0) continue;
        Record& record = read_records[next++];
        const std::string problem = writerProblem(record);
        if (!problem.empty()) {
            report.skipped(kind, rowName(path, rows[i].line), problem + ": the map writer takes no such record");
            continue;
        }
        records.push_back(std::move(record));
        kept.push_back(std::move(rows[i]));
    }
}

template <class Record>
void readInto(const std::string& in_dir, Table table, std::vector<Record> (*read)(const std::string&, MessageSink&),
              std::vector<Sourced<Record>>& out, std::vector<RowIds>& rows, ImportReport& report) {
    std::vector<Record> records;
    readTable(in_dir, table, read, records, rows, report);
    out.reserve(records.size());
    for (Record& r : records) out.push_back({std::move(r), ""});
}

}  // namespace

bool holdsMapTables(const std::string& dir) {
    std::error_code ec;
    for (Table t : allTables()) {
        if (fs::is_regular_file(dir + "/" + layoutOf(t).file, ec)) return true;
    }
    return false;
}

void mendCsvMap(const std::string& in_dir, ImportReport& report, RecordSink& sink) {
    ImportedMap map;
    std::array<std::vector<RowIds>, kTableCount> rows;
    const auto at = [](Table t) { return static_cast<std::size_t>(t); };
    readInto(in_dir, Table::link, &readRoadsFromCSV, map.links, rows[at(Table::link)], report);
    readInto(in_dir, Table::lane, &readLanesFromCSV, map.lanes, rows[at(Table::lane)], report);
    readInto(in_dir, Table::intersection, &readIntersectionsFromCSV, map.inters, rows[at(Table::intersection)], report);
    readInto(in_dir, Table::crosswalk, &readCrosswalksFromCSV, map.crosswalks, rows[at(Table::crosswalk)], report);
    readInto(in_dir, Table::stopline, &readStopLinesFromCSV, map.stoplines, rows[at(Table::stopline)], report);
    readInto(in_dir, Table::trafficlight, &readTrafficlightsFromCSV, map.trafficlights, rows[at(Table::trafficlight)],
             report);
    readInto(in_dir, Table::sign, &readSignalsFromCSV, map.signs, rows[at(Table::sign)], report);
    readInto(in_dir, Table::arrow, &readArrowsFromCSV, map.arrows, rows[at(Table::arrow)], report);

    std::vector<TableIds> ids;
    for (Table t : allTables()) {
        ids.emplace_back(rows[at(t)], in_dir + "/" + layoutOf(t).file, layoutOf(t).table, report);
    }
    forEachTable(map, [&](Table table, auto& records) {
        const std::vector<IdColumn>& columns = idColumnsOf(table);
        const std::string path = in_dir + "/" + layoutOf(table).file;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const RowIds& row = rows[at(table)][i];
            WrittenIds written(columns.size());
            written[0] = {ids[at(table)].recordId(i)};
            for (std::size_t k = 1; k < columns.size(); ++k) {
                for (const std::string& id : row.ids[k]) {
                    bool fresh = false;
                    written[k].push_back(ids[at(columns[k].target)].reference(id, fresh));
                    if (fresh) {
                        report.flawed(layoutOf(table).table, rowName(path, row.line),
                                      std::string(columns[k].name) + " " + id + " names no " +
                                          layoutOf(columns[k].target).table + ": written as " +
                                          std::to_string(written[k].back()) + ", clear of the table's ids");
                    }
                }
            }
            setIds(records[i].record, written);
            records[i].source_id = row.ids[0][0];
        }
    });
    sink.take(map);
}

}  // namespace egomap::import
