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
#include <unordered_set>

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

// One data row per record, the cells in the readers' column order.
void appendRow(std::string& out, const RoadInfo& r) {
    for (int v :
         {r.link_id, r.link_fc, r.link_type, r.link_speed_max, r.link_speed_min, r.link_direction, r.link_lanenum}) {
        appendNumber(out, v);
        out += ',';
    }
    appendPointList(out, r.link_coords);
}

void appendRow(std::string& out, const LaneInfo& r) {
    appendNumber(out, r.lane_id);
    out += ',';
    appendNumber(out, r.lane_length);
    out += ',';
    appendNumber(out, r.lane_type);
    out += ',';
    appendNumber(out, r.lane_width);
    out += ',';
    for (int v : {r.lane_turn, r.lane_ref_link, r.lane_speed_max, r.lane_speed_min}) {
        appendNumber(out, v);
        out += ',';
    }
    appendPointList(out, r.lane_coords);
}

void appendRow(std::string& out, const InterInfo& r) {
    for (int v : {r.inter_id, r.inter_type, r.inter_in_shape}) {
        appendNumber(out, v);
        out += ',';
    }
    appendIdList(out, r.inter_ref_link);
    out += ',';
    appendPointList(out, r.inter_coords);
}

void appendRow(std::string& out, const CrosswalkInfo& r) {
    appendNumber(out, r.cross_id);
    out += ',';
    appendPointList(out, r.cross_coords);
}

void appendRow(std::string& out, const StoplineInfo& r) {
    appendNumber(out, r.stopline_id);
    out += ',';
    appendNumber(out, r.stopline_ref_link);
    out += ',';
    appendIdList(out, r.stopline_ref_lane);
    out += ',';
    appendNumber(out, r.stopline_color);
    out += ',';
    appendNumber(out, r.stopline_type);
    out += ',';
    appendPointList(out, r.stopline_coords);
}

void appendRow(std::string& out, const TrafficlightInfo& r) {
    appendNumber(out, r.trafficlight_id);
    out += ',';
    appendNumber(out, r.trafficlight_ref_link);
    out += ',';
    appendIdList(out, r.trafficlight_ref_lane);
    out += ',';
    appendNumber(out, r.trafficlight_type);
    out += ',';
    appendIdList(out, r.trafficlight_head);
    out += ',';
    appendPointList(out, r.trafficlight_coords);
}

void appendRow(std::string& out, const SignalInfo& r) {
    for (int v : {r.sign_id, r.sign_type, r.sign_type1, r.sign_ref_link}) {
        appendNumber(out, v);
        out += ',';
    }
    appendPointList(out, r.sign_coords);
}

void appendRow(std::string& out, const ArrowInfo& r) {
    appendNumber(out, r.arrow_id);
    out += ',';
    appendNumber(out, r.arrow_ref_lane);
    out += ',';
    appendIdList(out, r.arrow_direction);
    out += ',';
    appendPointList(out, r.arrow_coords);
}

// A file written in chunks: rows gather in a buffer that goes to the file when it is full,
// so a table never stands in memory as a whole.
class ChunkedFile {
public:
    explicit ChunkedFile(const std::string& path)
        : path_(path), out_(path, std::ios::out | std::ios::trunc | std::ios::binary) {
        if (!out_) throw WriteFailure("cannot create " + path + ": " + std::strerror(errno));
    }
    std::string& text() { return buffer_; }
    void rowDone() {
        buffer_ += '\n';
        if (buffer_.size() >= kChunk) flush();
    }
    // Whole rows, each ending in a line feed.
    void append(const std::string& rows) {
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
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
        if (!out_) throw WriteFailure("cannot write " + path_);
    }
    std::string path_;
    std::ofstream out_;
    std::string buffer_;
};

template <class Record>
void writeTable(const std::string& path, Table table, const std::vector<Sourced<Record>>& records) {
    ChunkedFile file(path);
    const char* sep = "";
    for (const char* column : layoutOf(table).columns) {
        file.text() += sep;
        file.text() += column;
        sep = ",";
    }
    file.rowDone();
    // Rows are formed on a few threads, a block of records each, and written in their order:
    // the same bytes as one by one, and never more than a few blocks in memory.
    constexpr std::size_t kBlock = 2048;
    const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
    auto formBlock = [&records](std::size_t begin) {
        std::string text;
        const std::size_t end = std::min(records.size(), begin + kBlock);
        for (std::size_t i = begin; i < end; ++i) {
            appendRow(text, records[i].record);
            text += '\n';
        }
        return text;
    };
    for (std::size_t begin = 0; begin < records.size(); begin += workers * kBlock) {
        std::vector<std::future<std::string>> blocks;
        for (std::size_t b = begin + kBlock; b < records.size() && b < begin + workers * kBlock; b += kBlock)
            blocks.push_back(std::async(std::launch::async, formBlock, b));
        file.append(formBlock(begin));
        for (std::future<std::string>& block : blocks) file.append(block.get());
    }
    file.close();
}

void writeIdMap(const std::string& path, const ImportedMap& map) {
    ChunkedFile file(path);
    file.text() += "table,egomap_id,source_id";
    file.rowDone();
    forEachTable(map, [&file](Table table, const auto& records) {
        for (const auto& r : records) {
            std::string& out = file.text();
            out += layoutOf(table).table;
            out += ',';
            appendNumber(out, idOf(r.record));
            out += ',';
            appendText(out, r.source_id);
            file.rowDone();
        }
    });
    file.close();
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

}  // namespace

std::string findInvalidRecord(const ImportedMap& map) {
    std::string problem;
    forEachTable(map, [&problem](Table table, const auto& records) {
        std::unordered_set<int> ids;
        for (const auto& r : records) {
            if (!problem.empty()) return;
            // The record's name is built only for a message.
            const auto name = [&] { return std::string(layoutOf(table).table) + " " + r.source_id; };
            const int id = idOf(r.record);
            if (id <= 0)
                problem = name() + ": id " + std::to_string(id) + " is not positive";
            else if (!ids.insert(id).second)
                problem = name() + ": id " + std::to_string(id) + " is used twice";
            else if (!numbersFinite(r.record))
                problem = name() + ": a number is not finite";
            else if (pointsOf(r.record).size() < fewestPoints(table))
                problem = name() + ": too few points";
            else {
                for (const Point& p : pointsOf(r.record))
                    if (!std::isfinite(p.x) || !std::isfinite(p.y)) problem = name() + ": a coordinate is not finite";
            }
        }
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

void writeMap(const ImportedMap& map, const std::string& map_dir) {
    std::error_code ec;
    fs::create_directories(map_dir, ec);
    if (!fs::is_directory(map_dir))
        throw WriteFailure("cannot create the map folder " + map_dir + (ec ? ": " + ec.message() : ""));

    std::vector<std::pair<std::string, std::string>> files;  // temporary path, final path
    auto cleanUp = [&files] {
        std::error_code ignored;
        for (const auto& f : files) fs::remove(f.first, ignored);
    };
    try {
        forEachTable(map, [&](Table t, const auto& records) {
            const std::string final_path = (fs::path(map_dir) / layoutOf(t).file).string();
            files.emplace_back(temporaryPath(final_path), final_path);
            writeTable(files.back().first, t, records);
        });
        const std::string ids_path = (fs::path(map_dir) / kIdMapFile).string();
        files.emplace_back(temporaryPath(ids_path), ids_path);
        writeIdMap(files.back().first, map);
    } catch (...) {
        cleanUp();
        throw;
    }
    for (const auto& [temporary, final_path] : files) {
        if (std::rename(temporary.c_str(), final_path.c_str()) != 0) {
            const std::string reason = std::strerror(errno);
            cleanUp();
            throw WriteFailure("cannot rename " + temporary + " to " + final_path + ": " + reason);
        }
    }
}

}  // namespace egomap::import
