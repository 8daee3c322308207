// The eight map table readers: one common reader driven by a description of each table.
#include "egomap/map/table_readers.h"

#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "egomap/map/csv_text.h"
#include "egomap/map/list_cells.h"
#include "egomap/map/number_parsing.h"
#include "egomap/map/schema.h"
#include "egomap/map/table_names.h"
#include "map/reader_texts.h"

namespace egomap {

namespace {

// What a failed cell conversion is reported as: the name of the standard conversion.
enum class Failure { none, stoi, stod };

const char* describe(Failure failure) { return failure == Failure::stoi ? "stoi" : "stod"; }

// Where the row being converted comes from, for the messages of its cells.
struct RowSource {
    MessageSink& sink;
    const std::string& file;
    std::size_t line;
};

// Converts the cell into the column's member of the record, as its kind says.
template <class Record, class Value>
Failure convertCell(const Column<Record, Value>& column, std::string_view cell, Record& record,
                    const RowSource& source) {
    Value& value = record.*column.member;
    if constexpr (std::is_same_v<Value, int>) {
        if (column.kind == CellKind::integer)
            return parseInteger(cell, value) == NumberStatus::ok ? Failure::none : Failure::stoi;
        // A decimal truncated toward zero; one outside the int range fails like an unreadable decimal.
        return parseTruncatedDecimal(cell, value) == NumberStatus::ok ? Failure::none : Failure::stod;
    } else if constexpr (std::is_same_v<Value, double>) {
        return parseDecimal(cell, value) == NumberStatus::ok ? Failure::none : Failure::stod;
    } else if constexpr (std::is_same_v<Value, std::vector<int>>) {
        return parseRefCell(cell, value, source.sink, source.file, source.line) ? Failure::none : Failure::stoi;
    } else {
        parseCoordsCell(cell, value);
        return Failure::none;
    }
}

// Converts the cells of a row in column order, up to the first that fails.
template <class Record, std::size_t N>
Failure convertRow(const RowCells& cells, const std::size_t (&positions)[N], Record& record, const RowSource& source) {
    Failure failure = Failure::none;
    std::size_t c = 0;
    std::apply(
        [&](const auto&... column) {
            ((failure = convertCell(column, cells[positions[c++]], record, source), failure == Failure::none) && ...);
        },
        Schema<Record>::columns);
    return failure;
}

// The common reader: the table's columns (egomap/map/schema.h) looked up in the header in
// their order, then each row converted in that order.
template <class Record>
std::vector<Record> readTable(const std::string& path, MessageSink& sink) {
    constexpr std::size_t N = kColumnCount<Record>;
    constexpr auto kNames = columnNamesOf<Record>();
    const char* const word = Schema<Record>::word;
    std::vector<Record> records;
    std::string content;
    if (!readWholeFile(path, content)) {
        sink.write({message_code::kTableNotOpened, Severity::warning,
                    std::string(reader_text::kNotOpened) + word + "信息csv文件: " + path, path, 0});
        return records;
    }
    LineCursor lines(content);
    std::string_view line;
    if (!lines.next(line)) {
        sink.write({message_code::kTableEmpty, Severity::warning, std::string(word) + "信息csv文件为空或无法读取表头。",
                    path, 0});
        return records;
    }

    const std::vector<std::string> names = headerNames(line);
    std::size_t positions[N];
    std::size_t lastPosition = 0;
    for (std::size_t c = 0; c < N; ++c) {
        std::size_t found = names.size();
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == kNames[c]) found = i;  // a later duplicate wins
        }
        if (found == names.size()) {
            sink.write({message_code::kMissingColumn, Severity::error,
                        std::string(word) + std::string(reader_text::kMissingColumn) + kNames[c] +
                            std::string(reader_text::kMissingColumnEnd),
                        path, 0});
            return records;
        }
        positions[c] = found;
        if (found > lastPosition) lastPosition = found;
    }

    RowCells cells;
    while (lines.next(line)) {
        cells.split(line);
        if (cells.size() <= lastPosition) {
            sink.write({message_code::kRowTooShort, Severity::error,
                        std::string(reader_text::kRowTooShort) + std::string(line), path, lines.lineNumber()});
            continue;
        }
        Record record;
        const RowSource source{sink, path, lines.lineNumber()};
        const Failure failure = convertRow(cells, positions, record, source);
        if (failure != Failure::none) {
            sink.write({message_code::kParseError, Severity::error,
                        std::string(reader_text::kParseError) + std::string(line) +
                            std::string(reader_text::kParseErrorDetail) + describe(failure),
                        path, lines.lineNumber()});
            continue;
        }
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace

std::vector<InterInfo> readIntersectionsFromCSV(const std::string& path, MessageSink& sink) {
    return readTable<InterInfo>(path, sink);
}
std::vector<CrosswalkInfo> readCrosswalksFromCSV(const std::string& path, MessageSink& sink) {
    return readTable<CrosswalkInfo>(path, sink);
}
std::vector<TrafficlightInfo> readTrafficlightsFromCSV(const std::string& path, MessageSink& sink) {
    return readTable<TrafficlightInfo>(path, sink);
}
std::vector<RoadInfo> readRoadsFromCSV(const std::string& path, MessageSink& sink) {
    return readTable<RoadInfo>(path, sink);
}
std::vector<LaneInfo> readLanesFromCSV(const std::string& path, MessageSink& sink) {
    return readTable<LaneInfo>(path, sink);
}
std::vector<SignalInfo> readSignalsFromCSV(const std::string& path, MessageSink& sink) {
    return readTable<SignalInfo>(path, sink);
}
std::vector<StoplineInfo> readStopLinesFromCSV(const std::string& path, MessageSink& sink) {
    return readTable<StoplineInfo>(path, sink);
}
std::vector<ArrowInfo> readArrowsFromCSV(const std::string& path, MessageSink& sink) {
    return readTable<ArrowInfo>(path, sink);
}

}  // namespace egomap
