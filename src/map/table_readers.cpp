// The eight map table readers: one common reader driven by a description of each table.
#include "egomap/map/table_readers.h"

#include <cstddef>
#include <string_view>

#include "egomap/map/csv_text.h"
#include "egomap/map/list_cells.h"
#include "egomap/map/number_parsing.h"
#include "egomap/map/table_names.h"
#include "map/reader_texts.h"

namespace egomap {

namespace {

// What a failed cell conversion is reported as: the name of the standard conversion.
enum class Failure { none, stoi, stod };

const char* describe(Failure failure) { return failure == Failure::stoi ? "stoi" : "stod"; }

// Cell converters, one per kind of column, each storing into the record field Field.
template <class T>
struct MemberOf;
template <class Record, class Value>
struct MemberOf<Value Record::*> {
    using RecordType = Record;
};
template <auto Field>
using RecordOf = typename MemberOf<decltype(Field)>::RecordType;

// Where the row being converted comes from, for the messages of its cells.
struct RowSource {
    MessageSink& sink;
    const std::string& file;
    std::size_t line;
};

template <auto Field>
Failure integer(std::string_view cell, RecordOf<Field>& record, const RowSource&) {
    return parseInteger(cell, record.*Field) == NumberStatus::ok ? Failure::none : Failure::stoi;
}

template <auto Field>
Failure decimal(std::string_view cell, RecordOf<Field>& record, const RowSource&) {
    return parseDecimal(cell, record.*Field) == NumberStatus::ok ? Failure::none : Failure::stod;
}

// A decimal truncated toward zero; one outside the int range fails like an unreadable decimal.
template <auto Field>
Failure truncatedDecimal(std::string_view cell, RecordOf<Field>& record, const RowSource&) {
    return parseTruncatedDecimal(cell, record.*Field) == NumberStatus::ok ? Failure::none : Failure::stod;
}

template <auto Field>
Failure referenceList(std::string_view cell, RecordOf<Field>& record, const RowSource& source) {
    return parseRefCell(cell, record.*Field, source.sink, source.file, source.line) ? Failure::none : Failure::stoi;
}

template <auto Field>
Failure coordinateList(std::string_view cell, RecordOf<Field>& record, const RowSource&) {
    parseCoordsCell(cell, record.*Field);
    return Failure::none;
}

template <class Record>
using Converter = Failure (*)(std::string_view cell, Record& record, const RowSource& source);

// A table: the word its messages name it by, its required columns (egomap/map/table_names.h),
// in the order they are looked up in the header and converted in a row, and the converter of
// each column.
template <class Record, std::size_t N>
struct Table {
    const char* word;
    const char* const (&columns)[N];
    Converter<Record> convert[N];
};

template <class Record, std::size_t N>
std::vector<Record> readTable(const std::string& path, const Table<Record, N>& table, MessageSink& sink) {
    std::vector<Record> records;
    std::string content;
    if (!readWholeFile(path, content)) {
        sink.write({message_code::kTableNotOpened, Severity::warning,
                    std::string(reader_text::kNotOpened) + table.word + "信息csv文件: " + path, path, 0});
        return records;
    }
    LineCursor lines(content);
    std::string_view line;
    if (!lines.next(line)) {
        sink.write({message_code::kTableEmpty, Severity::warning,
                    std::string(table.word) + "信息csv文件为空或无法读取表头。", path, 0});
        return records;
    }

    const std::vector<std::string> names = headerNames(line);
    std::size_t positions[N];
    std::size_t lastPosition = 0;
    for (std::size_t c = 0; c < N; ++c) {
        std::size_t found = names.size();
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == table.columns[c]) found = i;  // a later duplicate wins
        }
        if (found == names.size()) {
            sink.write({message_code::kMissingColumn, Severity::error,
                        std::string(table.word) + std::string(reader_text::kMissingColumn) + table.columns[c] +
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
        Failure failure = Failure::none;
        const RowSource source{sink, path, lines.lineNumber()};
        for (std::size_t c = 0; c < N && failure == Failure::none; ++c) {
            failure = table.convert[c](cells[positions[c]], record, source);
        }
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

const Table<InterInfo, 5> kIntersections{
    "路口",
    kIntersectionColumns,
    {integer<&InterInfo::inter_id>, integer<&InterInfo::inter_type>, integer<&InterInfo::inter_in_shape>,
     referenceList<&InterInfo::inter_ref_link>, coordinateList<&InterInfo::inter_coords>}};

const Table<CrosswalkInfo, 2> kCrosswalks{
    "人行横道", kCrosswalkColumns, {integer<&CrosswalkInfo::cross_id>, coordinateList<&CrosswalkInfo::cross_coords>}};

const Table<TrafficlightInfo, 6> kTrafficlights{
    "交通信号灯",
    kTrafficlightColumns,
    {integer<&TrafficlightInfo::trafficlight_id>, integer<&TrafficlightInfo::trafficlight_ref_link>,
     referenceList<&TrafficlightInfo::trafficlight_ref_lane>, integer<&TrafficlightInfo::trafficlight_type>,
     referenceList<&TrafficlightInfo::trafficlight_head>, coordinateList<&TrafficlightInfo::trafficlight_coords>}};

const Table<RoadInfo, 8> kRoads{
    "道路",
    kLinkColumns,
    {integer<&RoadInfo::link_id>, integer<&RoadInfo::link_fc>, integer<&RoadInfo::link_type>,
     truncatedDecimal<&RoadInfo::link_speed_max>, truncatedDecimal<&RoadInfo::link_speed_min>,
     integer<&RoadInfo::link_direction>, integer<&RoadInfo::link_lanenum>, coordinateList<&RoadInfo::link_coords>}};

const Table<LaneInfo, 9> kLanes{
    "车道",
    kLaneColumns,
    {integer<&LaneInfo::lane_id>, decimal<&LaneInfo::lane_length>, integer<&LaneInfo::lane_type>,
     decimal<&LaneInfo::lane_width>, integer<&LaneInfo::lane_turn>, integer<&LaneInfo::lane_ref_link>,
     integer<&LaneInfo::lane_speed_max>, integer<&LaneInfo::lane_speed_min>, coordinateList<&LaneInfo::lane_coords>}};

const Table<SignalInfo, 5> kSignals{
    "交通标牌",
    kSignColumns,
    {integer<&SignalInfo::sign_id>, integer<&SignalInfo::sign_type>, integer<&SignalInfo::sign_type1>,
     integer<&SignalInfo::sign_ref_link>, coordinateList<&SignalInfo::sign_coords>}};

const Table<StoplineInfo, 6> kStopLines{
    "停止线",
    kStoplineColumns,
    {integer<&StoplineInfo::stopline_id>, integer<&StoplineInfo::stopline_ref_link>,
     referenceList<&StoplineInfo::stopline_ref_lane>, integer<&StoplineInfo::stopline_color>,
     integer<&StoplineInfo::stopline_type>, coordinateList<&StoplineInfo::stopline_coords>}};

const Table<ArrowInfo, 4> kArrows{
    "箭头",
    kArrowColumns,
    {integer<&ArrowInfo::arrow_id>, integer<&ArrowInfo::arrow_ref_lane>, referenceList<&ArrowInfo::arrow_direction>,
     coordinateList<&ArrowInfo::arrow_coords>}};

}  // namespace

std::vector<InterInfo> readIntersectionsFromCSV(const std::string& path, MessageSink& sink) {
    return readTable(path, kIntersections, sink);
}
std::vector<CrosswalkInfo> readCrosswalksFromCSV(const std::string& path, MessageSink& sink) {
    return readTable(path, kCrosswalks, sink);
}
std::vector<TrafficlightInfo> readTrafficlightsFromCSV(const std::string& path, MessageSink& sink) {
    return readTable(path, kTrafficlights, sink);
}
std::vector<RoadInfo> readRoadsFromCSV(const std::string& path, MessageSink& sink) {
    return readTable(path, kRoads, sink);
}
std::vector<LaneInfo> readLanesFromCSV(const std::string& path, MessageSink& sink) {
    return readTable(path, kLanes, sink);
}
std::vector<SignalInfo> readSignalsFromCSV(const std::string& path, MessageSink& sink) {
    return readTable(path, kSignals, sink);
}
std::vector<StoplineInfo> readStopLinesFromCSV(const std::string& path, MessageSink& sink) {
    return readTable(path, kStopLines, sink);
}
std::vector<ArrowInfo> readArrowsFromCSV(const std::string& path, MessageSink& sink) {
    return readTable(path, kArrows, sink);
}

}  // namespace egomap
