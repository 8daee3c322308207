#include "map_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>

#include "egomap/map/schema.h"
#include "import_leftovers.h"
#include "table_cells.h"

namespace egomap::import {

namespace fs = std::filesystem;

namespace {

// These overloads, with pointsOf and appendRow, let the templates below handle the record types
// alike. A new record type needs one of each.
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
// The fallback for the other record types. The plain overloads above win over it, so a record type
// with floating-point fields of its own needs an overload to have them checked.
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
// so a table never stands in memory as a whole. close() flushes it to the disk.
class ChunkedFile {
public:
    explicit ChunkedFile(const std::string& path)
        : path_(path), fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
        if (fd_ < 0) throw WriteFailure("cannot create " + path + ": " + std::strerror(errno));
    }
    ChunkedFile(const ChunkedFile&) = delete;
    ChunkedFile& operator=(const ChunkedFile&) = delete;
    ~ChunkedFile() {
        if (fd_ >= 0) ::close(fd_);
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
        const int fd = fd_;
        fd_ = -1;
        flushAndClose(fd, path_);
    }

private:
    static constexpr std::size_t kChunk = std::size_t{1} << 20;
    void flush() {
        write(buffer_);
        buffer_.clear();
    }
    void write(const std::string& text) {
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw WriteFailure("cannot write " + path_ + ": " + std::strerror(n < 0 ? errno : ENOSPC));
            done += static_cast<std::size_t>(n);
        }
    }
    std::string path_;
    int fd_;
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
    // hardware_concurrency may return 0 when the count is unknown; the clamp makes that 1 and
    // never goes above 4.
    const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
    // With 4 workers and 5000 records, one round is enough: this thread forms records 0 to 2047
    // and two tasks form those from 2048 and from 4096. The next begin would be 8192, past the
    // end.
    for (std::size_t begin = 0; begin < records.size(); begin += workers * kBlock) {
        // If an append throws, the destructors of these futures wait for their tasks, so no thread
        // goes on reading records after the function has left.
        std::vector<std::future<std::string>> blocks;
        for (std::size_t b = begin + kBlock; b < records.size() && b < begin + workers * kBlock; b += kBlock)
            blocks.push_back(std::async(std::launch::async, formBlock, b));
        // The calling thread forms the first block while the tasks run. Taking the futures in the
        // order they were started keeps the rows in record order.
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

// Rows of egomap_ids.csv with a group cell added to each (empty but for the rows given). A
// line break inside quotes is part of a source id, not a row's end.
std::string withGroups(const std::string& rows, const std::vector<std::pair<std::size_t, std::string>>& groups) {
    std::string out;
    out.reserve(rows.size() + rows.size() / 8);
    std::size_t row = 0;
    auto next = groups.begin();
    bool quoted = false;
    for (const char c : rows) {
        if (c == '"') quoted = !quoted;
        if (c == '\n' && !quoted) {
            out += ',';
            if (next != groups.end() && next->first == row) appendText(out, (next++)->second);
            ++row;
        }
        out += c;
    }
    return out;
}

// The first thing about the record no table may hold but a repeated id, or empty.
template <class Record>
std::string problemOf(Table table, const Sourced<Record>& r) {
    // The record's name is built only for a message.
    const auto name = [&] { return std::string(layoutOf(table).table) + " " + r.source_id; };
    const int id = idOf(r.record);
    // Checked before the coordinates, so a record with several problems is reported by its id.
    if (id <= 0) return name() + ": id " + std::to_string(id) + " is not positive";
    if (!numbersFinite(r.record)) return name() + ": a number is not finite";
    if (pointsOf(r.record).size() < fewestPoints(table)) return name() + ": too few points";
    for (const Point& p : pointsOf(r.record))
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return name() + ": a coordinate is not finite";
    return "";
}

// An id the table's records share, or empty.
std::string repeatedId(Table table, std::vector<int> ids) {
    // Sorting brings equal ids together, so the smallest repeated id is the one reported. The list
    // is taken by value because it is reordered.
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
            // The return leaves only this table's pass. Later tables are still visited but stop at
            // their first record, so the first problem found is kept.
            if (!problem.empty()) return;
            problem = problemOf(table, r);
            ids.push_back(idOf(r.record));
        }
        // Guarded because a problem in the last record ends the loop without reaching the test
        // above.
        if (problem.empty()) problem = repeatedId(table, std::move(ids));
    });
    return problem;
}

std::vector<std::string> existingMapFiles(const std::string& map_dir) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const std::string& name : mapFileNames())
        if (fs::exists(fs::symlink_status(fs::path(map_dir) / name, ec))) found.push_back(name);
    return found;
}

// A table's file in the new folder and what the writer knows of the rows written to it.
struct MapWriter::TableFile {
    ChunkedFile file;
    std::vector<int> ids;  // checked for repeats at the end
    std::string id_rows;   // its rows of egomap_ids.csv, written at the end in table order
    std::vector<std::pair<std::size_t, std::string>> groups;  // by row, the rows that have one
    std::size_t count = 0;

    explicit TableFile(const std::string& path) : file(path) {}
};

MapWriter::MapWriter(std::string map_dir) : map_dir_(std::move(map_dir)) {}

MapWriter::~MapWriter() {
    if (swapped_) return;  // the map folder holds the new map; the old one is named where it stays
    tables_.clear();       // closes the files
    lane_graph_.reset();
    if (!staging_.empty()) removeMapFolder(staging_);
    removeEmptyFolders(made_);
}

void MapWriter::open() {
    if (!staging_.empty()) return;
    place_ = placeOfMap(map_dir_);
    std::error_code ec;
    const fs::file_status status = fs::status(place_.path(), ec);
    map_existed_ = fs::is_directory(status);
    if (fs::exists(status) && !map_existed_)
        throw WriteFailure("cannot create the map folder " + map_dir_ + ": " + std::strerror(ENOTDIR));
    for (const std::string& name : mapFileNames()) {
        const fs::path file = fs::path(place_.path()) / name;
        if (map_existed_ && fs::exists(fs::status(file, ec)) && !fs::is_regular_file(fs::status(file, ec)))
            throw WriteFailure("cannot replace " + file.string() + ": it is not a file");
    }
    made_ = makeFolders(place_.parent);
    const std::string staging = place_.beside(stagingFolderName(place_.name, static_cast<long>(::getpid())));
    if (::mkdir(staging.c_str(), 0777) != 0) {
        const std::string why = std::strerror(errno);
        removeEmptyFolders(made_);
        throw WriteFailure("cannot create the folder " + staging + " for the new map: " + why);
    }
    staging_ = staging;
    if (map_existed_)  // the new folder gets the old one's permissions
        fs::permissions(staging_, fs::status(place_.path(), ec).permissions(), ec);
    for (Table t : allTables()) {
        tables_.push_back(std::make_unique<TableFile>(staging_ + "/" + layoutOf(t).file));
        tables_.back()->file.append(headerRow(t));
    }
}
void MapWriter::take(ImportedMap& batch) {
    write(batch);
    forEachTable(batch, [](Table, auto& records) { records.clear(); });
    batch.lane_graph.clear();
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
            if (!r.group.empty()) t.groups.emplace_back(t.count + (&r - records.data()), r.group);
            t.id_rows += layoutOf(table).table;
            t.id_rows += ',';
            appendNumber(t.id_rows, idOf(r.record));
            t.id_rows += ',';
            appendText(t.id_rows, r.source_id);
            t.id_rows += '\n';
        }
        t.count += records.size();
    });
    if (batch.lane_graph.empty()) return;
    // The lane graph's file only for a map that has one (a mended CSV map has none).
    if (!lane_graph_) {
        lane_graph_ = std::make_unique<TableFile>(staging_ + "/" + track::kLaneGraphTable);
        lane_graph_->file.append("lane_id,relation,other_lane_id\n");
    }
    std::string rows;
    for (const LaneRelation& r : batch.lane_graph) {
        appendNumber(rows, r.lane);
        rows += ',';
        rows += track::relationName(r.relation);
        rows += ',';
        appendNumber(rows, r.other);
        rows += '\n';
    }
    lane_graph_->file.append(rows);
    lane_graph_->count += batch.lane_graph.size();
}

std::array<std::size_t, kTableCount> MapWriter::counts() const {
    // Zero-filled, so the counts are 0 before the files are opened.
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
    const std::string untouched = "nothing written, " + map_dir_ + " as it was";
    try {
        for (const auto& t : tables_) t->file.close();
        if (lane_graph_) lane_graph_->file.close();
        ChunkedFile ids(staging_ + "/" + kIdMapFile);
        if (!reachStep(CommitStep::write_ids))
            throw WriteFailure("cannot write " + staging_ + "/" + kIdMapFile + ": " + std::strerror(errno));
        // A fourth column, the group, only in a map where some record has one.
        const bool grouped =
            std::any_of(tables_.begin(), tables_.end(), [](const auto& t) { return !t->groups.empty(); });
        ids.append(grouped ? "table,egomap_id,source_id,group\n" : "table,egomap_id,source_id\n");
        for (const auto& t : tables_) {
            ids.append(grouped ? withGroups(t->id_rows, t->groups) : t->id_rows);
            std::string().swap(t->id_rows);
        }
        ids.close();
        if (!reachStep(CommitStep::flush_folder))
            throw WriteFailure("cannot flush the folder " + staging_ + ": " + std::strerror(errno));
        flushFolder(staging_);
        swapIntoPlace(staging_, place_, map_existed_);
    } catch (const WriteFailure& failure) {
        throw WriteFailure(failure.what(), untouched);
    }
    swapped_ = true;
    // From here on the map folder holds the new map, whole; staging_ holds the old one.
    const std::string in_place = "the new map is in " + map_dir_;
    std::string problem;
    std::string state = in_place;
    const std::vector<std::string> stuck = moveKeptFiles(staging_, place_.path());
    if (!stuck.empty()) {
        problem = "cannot move " + stuck.front() + (stuck.size() > 1 ? " and others" : "") + " into the new map folder";
        state = in_place + "; the old map folder stays as " + staging_ + " with them";
    } else if (!reachStep(CommitStep::remove_old) || !removeMapFolder(staging_)) {
        problem = "cannot remove the old map in " + staging_ + ": " + std::strerror(errno);
        state = in_place + "; the old map stays in " + staging_;
    }
    try {
        if (!reachStep(CommitStep::flush_parent))
            throw WriteFailure("cannot flush the folder " + place_.parent + ": " + std::strerror(errno));
        flushFolder(place_.parent);
    } catch (const WriteFailure& failure) {
        if (problem.empty()) {
            problem = failure.what();
            state = in_place + ", not yet safe from a power cut";
        }
    }
    if (!problem.empty()) throw WriteFailure(problem, state);
    committed_ = true;
}

// If either step throws, the writer's destructor clears up its temporary files on the way out.
void writeMap(const ImportedMap& map, const std::string& map_dir) {
    MapWriter writer(map_dir);
    writer.write(map);
    writer.commit();
}

}  // namespace egomap::import
