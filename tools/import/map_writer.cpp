#include "map_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "egomap/map/schema.h"
#include "table_cells.h"

namespace egomap::import {

namespace fs = std::filesystem;

namespace {

int idOf(const RoadInfo& r) { return r.link_id; }
int idOf(const LaneInfo& r) { return r.lane_id; }
int idOf(const InterInfo& r) { return r.inter_id; }
int idOf(const CrosswalkInfo& r) { return r.cross_id; }
int idOf(const StoplineInfo& r) { return r.stopline_id; }
int idOf(const TrafficlightInfo& r) { return r.trafficlight_id; }
int idOf(const SignalInfo& r) { return r.sign_id; }
int idOf(const ArrowInfo& r) { return r.arrow_id; }

const std::vector<Point>& pointsOf(const RoadInfo& r) { return r.link_coords; }
const std::vector<Point>& pointsOf(const LaneInfo& r) { return r.lane_coords; }
const std::vector<Point>& pointsOf(const InterInfo& r) { return r.inter_coords; }
const std::vector<Point>& pointsOf(const CrosswalkInfo& r) { return r.cross_coords; }
const std::vector<Point>& pointsOf(const StoplineInfo& r) { return r.stopline_coords; }
const std::vector<Point>& pointsOf(const TrafficlightInfo& r) { return r.trafficlight_coords; }
const std::vector<Point>& pointsOf(const SignalInfo& r) { return r.sign_coords; }
const std::vector<Point>& pointsOf(const ArrowInfo& r) { return r.arrow_coords; }

// Links, lanes and stop lines are lines; the others need one point at least.
std::size_t fewestPoints(Table table) {
    return table == Table::link || table == Table::lane || table == Table::stopline ? 2 : 1;
}

bool numbersFinite(const RoadInfo&) { return true; }
bool numbersFinite(const LaneInfo& r) { return std::isfinite(r.lane_length) && std::isfinite(r.lane_width); }
template <class Record>
bool numbersFinite(const Record&) {
    return true;
}

// One cell as the reader reads it back.
void appendCell(std::string& out, int value) { appendNumber(out, value); }
void appendCell(std::string& out, double value) { appendNumber(out, value); }
void appendCell(std::string& out, const std::vector<int>& ids) { appendIdList(out, ids); }
void appendCell(std::string& out, const std::vector<Point>& points) { appendPointList(out, points); }

// One data row per record, the cells in the readers' column order (the record's schema).
template <class Record>
void appendRow(std::string& out, const Record& r) {
    bool first = true;
    forEachColumn<Record>([&](const auto& column) {
        if (!first) out += ',';
        first = false;
        appendCell(out, r.*column.member);
    });
}

// A file written in chunks: rows gather in a buffer that goes to the file when it is full,
// so a table never stands in memory as a whole.
class ChunkedFile {
public:
    explicit ChunkedFile(const std::string& path)
        : path_(path), out_(path, std::ios::out | std::ios::trunc | std::ios::binary) {
        if (!out_) throw WriteFailure("cannot create " + path + ": " + std::strerror(errno));
    }
    // Whole rows, each ending in a line feed.
    void append(const std::string& rows) {
        if (rows.size() >= kChunk) {  // written as they are, not copied into the buffer first
            flush();
            write(rows);
            return;
        }
        buffer_ += rows;
        if (buffer_.size() >= kChunk) flush();
    }
    void close() {
        flush();
        out_.close();
        if (!out_) throw WriteFailure("cannot write " + path_);
    }

private:
    static constexpr std::size_t kChunk = std::size_t{1} << 20;
    void flush() {
        write(buffer_);
        buffer_.clear();
    }
    void write(const std::string& text) {
        out_.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out_) throw WriteFailure("cannot write " + path_);
    }
    std::string path_;
    std::ofstream out_;
    std::string buffer_;
};

// Appends the rows of the records, formed on a few threads a block of records each: the same
// bytes as one by one, and never more than a few blocks in memory.
template <class Record>
void appendRows(ChunkedFile& file, const std::vector<Sourced<Record>>& records) {
    constexpr std::size_t kBlock = 2048;
    auto formBlock = [&records](std::size_t begin) {
        std::string text;
        const std::size_t end = std::min(records.size(), begin + kBlock);
        for (std::size_t i = begin; i < end; ++i) {
            appendRow(text, records[i].record);
            text += '\n';
        }
        return text;
    };
    const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
    for (std::size_t begin = 0; begin < records.size(); begin += workers * kBlock) {
        std::vector<std::future<std::string>> blocks;
        for (std::size_t b = begin + kBlock; b < records.size() && b < begin + workers * kBlock; b += kBlock)
            blocks.push_back(std::async(std::launch::async, formBlock, b));
        file.append(formBlock(begin));
        for (std::future<std::string>& block : blocks) file.append(block.get());
    }
}

std::string headerRow(Table table) {
    std::string row;
    const char* sep = "";
    for (const char* column : layoutOf(table).columns) {
        row += sep;
        row += column;
        sep = ",";
    }
    return row + '\n';
}

std::vector<std::string> mapFileNames() {
    std::vector<std::string> names;
    for (Table t : allTables()) names.emplace_back(layoutOf(t).file);
    names.emplace_back(kIdMapFile);
    return names;
}

// The temporary file beside a final one; the process id keeps two imports apart.
std::string temporaryPath(const std::string& final_path) {
    return final_path + ".tmp" + std::to_string(static_cast<long>(getpid()));
}

// The first thing about the record no table may hold but a repeated id, or empty.
template <class Record>
std::string problemOf(Table table, const Sourced<Record>& r) {
    // The record's name is built only for a message.
    const auto name = [&] { return std::string(layoutOf(table).table) + " " + r.source_id; };
    const int id = idOf(r.record);
    if (id <= 0) return name() + ": id " + std::to_string(id) + " is not positive";
    if (!numbersFinite(r.record)) return name() + ": a number is not finite";
    if (pointsOf(r.record).size() < fewestPoints(table)) return name() + ": too few points";
    for (const Point& p : pointsOf(r.record))
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return name() + ": a coordinate is not finite";
    return "";
}

// An id the table's records share, or empty.
std::string repeatedId(Table table, std::vector<int> ids) {
    std::sort(ids.begin(), ids.end());
    const auto twice = std::adjacent_find(ids.begin(), ids.end());
    if (twice == ids.end()) return "";
    return std::string(layoutOf(table).table) + ": id " + std::to_string(*twice) + " is used twice";
}

}  // namespace

std::string findInvalidRecord(const ImportedMap& map) {
    std::string problem;
    forEachTable(map, [&problem](Table table, const auto& records) {
        std::vector<int> ids;
        for (const auto& r : records) {
            if (!problem.empty()) return;
            problem = problemOf(table, r);
            ids.push_back(idOf(r.record));
        }
        if (problem.empty()) problem = repeatedId(table, std::move(ids));
    });
    return problem;
}

std::vector<std::string> existingMapFiles(const std::string& map_dir) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const std::string& name : mapFileNames())
        if (fs::exists(fs::path(map_dir) / name, ec)) found.push_back(name);
    return found;
}

// A table's temporary file and what the writer knows of the rows written to it.
struct MapWriter::TableFile {
    std::string temporary, final_path;
    ChunkedFile file;
    std::vector<int> ids;  // checked for repeats at the end
    std::string id_rows;   // its rows of egomap_ids.csv, written at the end in table order
    std::size_t count = 0;

    TableFile(const std::string& temporary_path, const std::string& final_file)
        : temporary(temporary_path), final_path(final_file), file(temporary_path) {}
};

MapWriter::MapWriter(std::string map_dir) : map_dir_(std::move(map_dir)) {}

MapWriter::~MapWriter() {
    if (committed_) return;
    std::error_code ignored;
    for (const auto& t : tables_) fs::remove(t->temporary, ignored);
    if (!ids_temporary_.empty()) fs::remove(ids_temporary_, ignored);
    if (made_folder_) fs::remove(map_dir_, ignored);  // only when empty: nothing else was in it
}

void MapWriter::open() {
    if (!tables_.empty()) return;
    std::error_code ec;
    made_folder_ = fs::create_directories(map_dir_, ec);
    if (!fs::is_directory(map_dir_))
        throw WriteFailure("cannot create the map folder " + map_dir_ + (ec ? ": " + ec.message() : ""));
    for (Table t : allTables()) {
        const std::string final_path = (fs::path(map_dir_) / layoutOf(t).file).string();
        tables_.push_back(std::make_unique<TableFile>(temporaryPath(final_path), final_path));
        tables_.back()->file.append(headerRow(t));
    }
}

void MapWriter::take(ImportedMap& batch) {
    write(batch);
    forEachTable(batch, [](Table, auto& records) { records.clear(); });
}

void MapWriter::write(const ImportedMap& batch) {
    open();
    forEachTable(batch, [this](Table table, const auto& records) {
        TableFile& t = *tables_[static_cast<std::size_t>(table)];
        for (const auto& r : records)
            if (std::string problem = problemOf(table, r); !problem.empty()) throw InvalidRecord(problem);
        for (const auto& r : records) t.ids.push_back(idOf(r.record));
        appendRows(t.file, records);
        for (const auto& r : records) {
            t.id_rows += layoutOf(table).table;
            t.id_rows += ',';
            appendNumber(t.id_rows, idOf(r.record));
            t.id_rows += ',';
            appendText(t.id_rows, r.source_id);
            t.id_rows += '\n';
        }
        t.count += records.size();
    });
}

std::array<std::size_t, kTableCount> MapWriter::counts() const {
    std::array<std::size_t, kTableCount> counts{};
    for (std::size_t i = 0; i < tables_.size(); ++i) counts[i] = tables_[i]->count;
    return counts;
}

void MapWriter::commit() {
    open();
    for (std::size_t i = 0; i < tables_.size(); ++i) {
        if (std::string problem = repeatedId(allTables()[i], std::move(tables_[i]->ids)); !problem.empty())
            throw InvalidRecord(problem);
    }
    for (const auto& t : tables_) t->file.close();
    const std::string ids_path = (fs::path(map_dir_) / kIdMapFile).string();
    ids_temporary_ = temporaryPath(ids_path);
    ChunkedFile ids(ids_temporary_);
    ids.append("table,egomap_id,source_id\n");
    for (const auto& t : tables_) {
        ids.append(t->id_rows);
        std::string().swap(t->id_rows);
    }
    ids.close();

    std::vector<std::pair<std::string, std::string>> files;  // temporary path, final path
    for (const auto& t : tables_) files.emplace_back(t->temporary, t->final_path);
    files.emplace_back(ids_temporary_, ids_path);
    for (const auto& [temporary, final_path] : files) {
        if (std::rename(temporary.c_str(), final_path.c_str()) != 0) {
            const std::string reason = std::strerror(errno);
            throw WriteFailure("cannot rename " + temporary + " to " + final_path + ": " + reason);
        }
    }
    committed_ = true;
}

void writeMap(const ImportedMap& map, const std::string& map_dir) {
    MapWriter writer(map_dir);
    writer.write(map);
    writer.commit();
}

}  // namespace egomap::import
