#include "map_tables.h"

#include <sys/stat.h>

#include <set>
#include <string_view>

#include "map/csv_text.h"
#include "map/table_readers.h"

namespace check {

namespace {

constexpr std::string_view kTooShort = "字段数量不足，跳过行: ";
constexpr std::string_view kParseError = "解析错误，跳过行: ";

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// What the file holds around the reader's work: its lines, its header, its line ends.
void describeFile(TableRead& table) {
    struct stat info;
    table.exists = ::stat(table.path.c_str(), &info) == 0;
    std::string content;
    if (!readWholeFile(table.path, content)) return;
    table.byteOrderMark = content.compare(0, 3, "\xEF\xBB\xBF") == 0;
    LineCursor cursor(content);
    std::string_view line;
    if (!cursor.next(line)) return;
    table.hasHeader = true;
    table.headerLine = std::string(line);
    table.crlf = !line.empty() && line.back() == '\r';
    while (cursor.next(line)) ++table.rows;
}

// Every data line that the reader did not reject holds one record, in order. A table the
// reader could not use at all (no file, no header, a missing column) holds none.
void findRecordLines(TableRead& table, std::size_t recordCount) {
    if (recordCount == 0) return;
    std::set<std::size_t> rejected;
    for (const ReaderMessage& m : table.messages) {
        if (m.line > 0 && (startsWith(m.text, kTooShort) || startsWith(m.text, kParseError))) rejected.insert(m.line);
    }
    for (std::size_t line = 2; line < table.rows + 2 && table.recordLines.size() < recordCount; ++line) {
        if (rejected.count(line) == 0) table.recordLines.push_back(line);
    }
    // Should the lines not add up (they do unless the file changed while being read), the
    // records still get a line each.
    while (table.recordLines.size() < recordCount) table.recordLines.push_back(0);
}

template <typename Record>
void readOne(const std::string& mapDir, TableId id, std::vector<Record> (*read)(const std::string&),
             std::vector<Record>& records, CheckedMap& map) {
    TableRead& table = map.tables[static_cast<std::size_t>(id)];
    table.id = id;
    table.path = mapDir + "/" + describeTable(id).fileName;
    describeFile(table);
    records = readWithMessages(read, table.path, table.messages);
    findRecordLines(table, records.size());
}

}  // namespace

CheckedMap readCheckedMap(const std::string& mapDir) {
    CheckedMap map;
    readOne(mapDir, TableId::link, readRoadsFromCSV, map.links, map);
    readOne(mapDir, TableId::lane, readLanesFromCSV, map.lanes, map);
    readOne(mapDir, TableId::inters, readIntersectionsFromCSV, map.inters, map);
    readOne(mapDir, TableId::crosswalks, readCrosswalksFromCSV, map.crosswalks, map);
    readOne(mapDir, TableId::stopline, readStopLinesFromCSV, map.stoplines, map);
    readOne(mapDir, TableId::trafficlight, readTrafficlightsFromCSV, map.trafficlights, map);
    readOne(mapDir, TableId::sign, readSignalsFromCSV, map.signs, map);
    readOne(mapDir, TableId::arrow, readArrowsFromCSV, map.arrows, map);
    return map;
}

}  // namespace check
