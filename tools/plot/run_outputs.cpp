/*
 * Turns the CSV files of a run back into ego frames, sets of named ids and lane exports. Table
 * opens a file, finds the needed columns by their header names and hands out one row of cells at a
 * time. The two readers convert those cells to numbers and give a row that fails to skip(), so a
 * bad row costs only itself. They must look at problem() before asking for rows and end with
 * finish(), which puts the count of skipped rows in the note. Repeats and groups are found by
 * comparing a row with the last stored item, so the row order of the file matters.
 */
#include "run_outputs.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>

namespace egomap {

std::vector<std::string> splitCells(const std::string& line) {
    std::vector<std::string> cells;
    std::string::size_type start = 0;
    while (true) {
        const auto comma = line.find(',', start);
        // At the last cell comma is npos, so the count is huge and substr stops at the end of the
        // line. "a,,b" gives "a", "" and "b", and an empty line gives one empty cell.
        cells.push_back(line.substr(start, comma - start));
        if (comma == std::string::npos) return cells;
        start = comma + 1;
    }
}

namespace {

// The whole cell must be one finite number: "", "12x", "nan" and "1e999" are refused. value is
// overwritten even on failure, so callers must go by the result.
bool toDouble(const std::string& cell, double& value) {
    char* end = nullptr;
    // strtod sets errno on overflow but does not clear it, so an old error would otherwise fail a
    // good cell.
    errno = 0;
    value = std::strtod(cell.c_str(), &end);
    return end != cell.c_str() && *end == '\0' && errno == 0 && std::isfinite(value);
}

bool toInt(const std::string& cell, int& value) {
    double d = 0;
    // The range is tested before the cast, because casting a double outside the range of int is
    // undefined.
    if (!toDouble(cell, d) || d < -2147483648.0 || d > 2147483647.0) return false;
    value = static_cast<int>(d);
    // "3.0" passes as 3, while "3.5" is cut to 3, differs from d and is refused.
    return value == d;
}

// A table of named columns: reads the header and gives each needed column's position.
class Table {
public:
    Table(const std::string& path, const std::vector<std::string>& needed) : file_(path) {
        std::string header;
        if (!file_ || !std::getline(file_, header)) {
            problem_ = {false, "cannot read " + path};
            return;
        }
        std::map<std::string, std::size_t> positions;
        const std::vector<std::string> names = splitCells(header);
        for (std::size_t i = 0; i < names.size(); ++i) positions[names[i]] = i;
        for (const std::string& name : needed) {
            const auto found = positions.find(name);
            if (found == positions.end()) {
                problem_ = {false, path + " has no column " + name};
                return;
            }
            // Positions are stored in the order of needed, not of the file, so c[0], c[1] and so
            // on in the readers follow their own lists of names.
            columns_.push_back(found->second);
        }
        path_ = path;
    }

    const OutputProblem& problem() const { return problem_; }

    // The needed cells of the next row, in the order they were named; false at the end.
    bool next(std::vector<std::string>& cells) {
        std::string line;
        while (std::getline(file_, line)) {
            const std::vector<std::string> all = splitCells(line);
            cells.clear();
            for (std::size_t column : columns_) {
                // A row too short for a needed column leaves cells incomplete, so it is counted as
                // skipped and the loop reads on.
                if (column >= all.size()) break;
                cells.push_back(all[column]);
            }
            if (cells.size() == columns_.size()) return true;
            ++skipped_;
        }
        return false;
    }

    void skip() { ++skipped_; }

    OutputProblem finish() {
        if (skipped_ > 0) problem_.note = "skipped " + std::to_string(skipped_) + " unreadable rows of " + path_;
        return problem_;
    }

private:
    std::ifstream file_;
    std::string path_;
    std::vector<std::size_t> columns_;
    OutputProblem problem_;
    long skipped_ = 0;
};

}  // namespace

OutputProblem readEgoPath(const std::string& path, EgoPath& out) {
    Table table(path, {"simFrame", "posX", "posY", "lane_id", "trafficlight_id", "stopline_id", "sign_id"});
    if (!table.problem().readable) return table.problem();
    std::vector<std::string> c;
    while (table.next(c)) {
        EgoFrame frame{};
        int light = 0, stopline = 0, sign = 0;
        if (!toDouble(c[0], frame.simFrame) || !toDouble(c[1], frame.position.x) || !toDouble(c[2], frame.position.y) ||
            !toInt(c[3], frame.laneId) || !toInt(c[4], light) || !toInt(c[5], stopline) || !toInt(c[6], sign)) {
            table.skip();
            continue;
        }
        // A frame with several traffic lights writes one row per light at the same position.
        const bool sameFrame = !out.frames.empty() && out.frames.back().simFrame == frame.simFrame &&
                               out.frames.back().position.x == frame.position.x &&
                               out.frames.back().position.y == frame.position.y;
        // A repeated row adds no frame, so the lane id of the first row stands, but its feature
        // ids are still collected below.
        if (!sameFrame) out.frames.push_back(frame);
        if (light != -1) out.trafficlights.insert(light);
        if (stopline != -1) out.stoplines.insert(stopline);
        if (sign != -1) out.signs.insert(sign);
    }
    return table.finish();
}

OutputProblem readLaneExports(const std::string& path, std::vector<LaneExport>& exports) {
    Table table(path, {"simFrame", "lane_id", "centerLine_x", "centerLine_y", "lane_left_x", "lane_left_y",
                       "lane_right_x", "lane_right_y"});
    if (!table.problem().readable) return table.problem();
    std::vector<std::string> c;
    while (table.next(c)) {
        double frame = 0;
        int laneId = 0;
        Vec2 centre{}, left{}, right{};
        if (!toDouble(c[0], frame) || !toInt(c[1], laneId) || !toDouble(c[2], centre.x) || !toDouble(c[3], centre.y) ||
            !toDouble(c[4], left.x) || !toDouble(c[5], left.y) || !toDouble(c[6], right.x) ||
            !toDouble(c[7], right.y)) {
            table.skip();
            continue;
        }
        // Rows of frame 10 for lanes 3, 3 and 4 give two exports, the first with two points. The
        // three lists of an export grow together, so one index names the same row in each.
        if (exports.empty() || exports.back().simFrame != frame || exports.back().laneId != laneId)
            exports.push_back({frame, laneId, {}, {}, {}});
        exports.back().centre.push_back(centre);
        exports.back().left.push_back(left);
        exports.back().right.push_back(right);
    }
    return table.finish();
}

}  // namespace egomap
