// The eight map table readers: one common reader driven by a description of each table.
#include "egomap/map/table_readers.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string_view>
#include <system_error>
#include <thread>
#include <tuple>
#include <type_traits>
#include <vector>

#include "egomap/map/csv_text.h"
#include "egomap/map/list_cells.h"
#include "egomap/map/number_parsing.h"
#include "egomap/map/schema.h"
#include "egomap/map/table_names.h"
#include "map/reader_texts.h"
#include "map/table_reading.h"

namespace egomap {

namespace {

// What a failed cell conversion is reported as: the name of the standard conversion.
enum class Failure { none, stoi, stod };

// Failure::none would also come out as "stod", so this is meant to be called only after a
// conversion has failed, as readTable does.
const char* describe(Failure failure) { return failure == Failure::stoi ? "stoi" : "stod"; }

// Where the row being converted comes from, for the messages of its cells.
struct RowSource {
    // The sink and file are borrowed from readTable's parameters, so a RowSource must not outlive
    // that call; readTable builds a new one for each row it converts.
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

// Messages kept in order, for a piece of a table read on a thread of its own.
struct KeptMessages final : MessageSink {
    void write(const Message& message) override { messages.push_back(message); }
    std::vector<Message> messages;
};

template <class Record>
struct RowsRead {
    std::size_t firstLine = 0;  // of the piece's first line, counting the header as 1
    std::vector<Record> records;
    KeptMessages messages;
};

// A table's rows this small are read on one thread: threads would cost more than they save.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

// `text` cut into at most `threads` pieces of whole lines (each but the last ends after a
// line feed) of about the same size and at least kPieceBytes, in order.
std::vector<std::string_view> wholeLinePieces(std::string_view text, unsigned threads) {
    const std::size_t count = std::max<std::size_t>(1, std::min<std::size_t>(threads, text.size() / kPieceBytes));
    std::vector<std::string_view> pieces;
    std::size_t begin = 0;
    for (std::size_t i = 1; i < count && begin < text.size(); ++i) {
        std::size_t end = text.find('\n', std::max(begin, text.size() * i / count));
        end = end == std::string_view::npos ? text.size() : end + 1;
        pieces.push_back(text.substr(begin, end - begin));
        begin = end;
    }
    pieces.push_back(text.substr(begin));
    return pieces;
}

// The rows of one piece of a table, its first line numbered firstLine + 1 in the file.
template <class Record, std::size_t N>
void readRows(std::string_view text, std::size_t firstLine, const std::string& path, const std::size_t (&positions)[N],
              std::size_t lastPosition, std::vector<Record>& records, MessageSink& sink) {
    LineCursor lines(text);
    std::string_view line;
    RowCells cells;
    while (lines.next(line)) {
        const std::size_t lineNumber = firstLine + lines.lineNumber();
        cells.split(line);
        if (cells.size() <= lastPosition) {
            sink.write({message_code::kRowTooShort, Severity::error,
                        std::string(reader_text::kRowTooShort) + std::string(line), path, lineNumber});
            continue;
        }
        Record record;
        const RowSource source{sink, path, lineNumber};
        const Failure failure = convertRow(cells, positions, record, source);
        if (failure != Failure::none) {
            sink.write({message_code::kParseError, Severity::error,
                        std::string(reader_text::kParseError) + std::string(line) +
                            std::string(reader_text::kParseErrorDetail) + describe(failure),
                        path, lineNumber});
            continue;
        }
        records.push_back(std::move(record));
    }
}

// The common reader: the table's columns (egomap/map/schema.h) looked up in the header in
// their order, then each row converted in that order, the rows on up to `threads` threads.
template <class Record>
std::vector<Record> readTable(const std::string& path, MessageSink& sink, unsigned threads) {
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

    // The rows after the header, in pieces of whole lines on up to `threads` threads, each
    // piece's records and messages kept apart and joined in file order.
    const std::string_view rows = std::string_view(content).substr(lines.consumed());
    const std::vector<std::string_view> pieces = wholeLinePieces(rows, threads);
    std::vector<RowsRead<Record>> read(pieces.size());
    std::size_t firstLine = 1;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        read[i].firstLine = firstLine;
        if (i + 1 < pieces.size())
            firstLine += static_cast<std::size_t>(std::count(pieces[i].begin(), pieces[i].end(), '\n'));
    }
    auto readPiece = [&](std::size_t i) {
        readRows(pieces[i], read[i].firstLine, path, positions, lastPosition, read[i].records, read[i].messages);
    };
    std::vector<std::thread> helpers;
    std::size_t inlineFrom = 1;
    for (std::size_t i = 1; i < pieces.size(); ++i, ++inlineFrom) {
        try {
            helpers.emplace_back(readPiece, i);
        } catch (const std::system_error&) {
            break;  // the rest on this thread
        }
    }
    readPiece(0);
    for (std::size_t i = inlineFrom; i < pieces.size(); ++i) readPiece(i);
    for (std::thread& helper : helpers) helper.join();
    records = std::move(read[0].records);
    for (std::size_t i = 0; i < read.size(); ++i) {
        for (const Message& message : read[i].messages.messages) sink.write(message);
        if (i > 0) std::move(read[i].records.begin(), read[i].records.end(), std::back_inserter(records));
    }
    return records;
}

}  // namespace

std::vector<InterInfo> readIntersectionsFromCSV(const std::string& path, MessageSink& sink) {
    return readTable<InterInfo>(path, sink, 1);
}
std::vector<CrosswalkInfo> readCrosswalksFromCSV(const std::string& path, MessageSink& sink) {
    return readTable<CrosswalkInfo>(path, sink, 1);
}
std::vector<TrafficlightInfo> readTrafficlightsFromCSV(const std::string& path, MessageSink& sink) {
    return readTable<TrafficlightInfo>(path, sink, 1);
}
std::vector<RoadInfo> readRoadsFromCSV(const std::string& path, MessageSink& sink) {
    return readTable<RoadInfo>(path, sink, 1);
}
std::vector<LaneInfo> readLanesFromCSV(const std::string& path, MessageSink& sink) {
    return readTable<LaneInfo>(path, sink, 1);
}
std::vector<SignalInfo> readSignalsFromCSV(const std::string& path, MessageSink& sink) {
    return readTable<SignalInfo>(path, sink, 1);
}
std::vector<StoplineInfo> readStopLinesFromCSV(const std::string& path, MessageSink& sink) {
    return readTable<StoplineInfo>(path, sink, 1);
}
std::vector<ArrowInfo> readArrowsFromCSV(const std::string& path, MessageSink& sink) {
    return readTable<ArrowInfo>(path, sink, 1);
}

template <class Record>
std::vector<Record> readTableOnThreads(const std::string& path, MessageSink& sink, unsigned threads) {
    return readTable<Record>(path, sink, threads);
}

template std::vector<InterInfo> readTableOnThreads(const std::string&, MessageSink&, unsigned);
template std::vector<CrosswalkInfo> readTableOnThreads(const std::string&, MessageSink&, unsigned);
template std::vector<TrafficlightInfo> readTableOnThreads(const std::string&, MessageSink&, unsigned);
template std::vector<RoadInfo> readTableOnThreads(const std::string&, MessageSink&, unsigned);
template std::vector<LaneInfo> readTableOnThreads(const std::string&, MessageSink&, unsigned);
template std::vector<SignalInfo> readTableOnThreads(const std::string&, MessageSink&, unsigned);
template std::vector<StoplineInfo> readTableOnThreads(const std::string&, MessageSink&, unsigned);
template std::vector<ArrowInfo> readTableOnThreads(const std::string&, MessageSink&, unsigned);

}  // namespace egomap
