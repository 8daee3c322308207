#include "map_tables.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string_view>

#include "egomap/map/table_readers.h"

namespace check {

using namespace egomap;  // the check is written in the run's terms

namespace {

// What the file holds around the reader's work: its header, how many lines follow it (lines
// as the reader walks them: the text after the last line feed is a line if not empty), its
// line ends. Read in chunks, so that no second copy of a large table is held.
void describeFile(TableRead& table) {
    struct stat info;
    table.exists = ::stat(table.path.c_str(), &info) == 0;
    table.folder = table.exists && S_ISDIR(info.st_mode);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(table.path.c_str(), "rb"), &std::fclose);
    if (!file) return;
    char chunk[1 << 16];
    std::size_t got = 0, lines = 0;
    bool first = true, headerDone = false, lastWasLineFeed = true;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        const std::string_view text(chunk, got);
        if (first) table.byteOrderMark = text.substr(0, 3) == "\xEF\xBB\xBF";
        first = false;
        for (std::size_t pos = 0; pos < text.size();) {
            const std::size_t end = std::min(text.find('\n', pos), text.size());
            if (!headerDone) table.headerLine.append(text.substr(pos, end - pos));
            if (end < text.size()) {
                ++lines;
                headerDone = true;
            }
            pos = end + 1;
        }
        lastWasLineFeed = chunk[got - 1] == '\n';
    }
    if (!lastWasLineFeed) ++lines;  // a last line without its line feed
    table.hasHeader = lines > 0;
    if (!table.hasHeader) return;
    table.rows = lines - 1;
    table.crlf = !table.headerLine.empty() && table.headerLine.back() == '\r';
}

// Every data line that the reader did not reject holds one record, in order. A table the
// reader could not use at all (no file, no header, a missing column) holds none.
void findRecordLines(TableRead& table, std::size_t recordCount) {
    if (recordCount == 0) return;
    std::set<std::size_t> rejected;
    for (const egomap::Message& m : table.messages) {
        const bool rowLost =
            m.code == egomap::message_code::kRowTooShort || m.code == egomap::message_code::kParseError;
        if (m.line > 0 && rowLost) rejected.insert(m.line);
    }
    for (std::size_t line = 2; line < table.rows + 2 && table.recordLines.size() < recordCount; ++line) {
        if (rejected.count(line) == 0) table.recordLines.push_back(line);
    }
    // Should the lines not add up (they do unless the file changed while being read), the
    // records still get a line each.
    while (table.recordLines.size() < recordCount) table.recordLines.push_back(0);
}

template <typename Record>
void readOne(const std::string& mapDir, TableId id, std::vector<Record> (*read)(const std::string&, MessageSink&),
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
    readOne(mapDir, TableId::intersection, readIntersectionsFromCSV, map.inters, map);
    readOne(mapDir, TableId::crosswalk, readCrosswalksFromCSV, map.crosswalks, map);
    readOne(mapDir, TableId::stopline, readStopLinesFromCSV, map.stoplines, map);
    readOne(mapDir, TableId::trafficlight, readTrafficlightsFromCSV, map.trafficlights, map);
    readOne(mapDir, TableId::sign, readSignalsFromCSV, map.signs, map);
    readOne(mapDir, TableId::arrow, readArrowsFromCSV, map.arrows, map);
    return map;
}

}  // namespace check
