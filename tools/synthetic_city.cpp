/*
 * Lays out a grid of nodes joined by pairs of one-way links, derives the map's lanes, polygons,
 * lines and signs from it, writes them as CSV tables and then drives an ego along the lanes to
 * produce the recording. The layout is held in memory first, because the tables and the drive both
 * read it. One random generator is shared by reference, so adding, removing or moving a single
 * draw changes what follows. In hostile mode the table writer damages tables and rows, while the
 * drive moves some ego positions onto exact search distances.
 */
#include "synthetic_city.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "egomap/geometry/vec2.h"
#include "egomap/map/table_names.h"
#include "egomap/query/rules.h"

namespace egomap::synth {

namespace {

constexpr double kLaneWidth = 3.5;
constexpr double kPi = 3.141592653589793;

// splitmix64: a fixed generator, so the same seed gives the same city on every platform
// (the standard distributions may give other numbers with another library).
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits and scales them by 2^-53, which a double holds exactly, so the result
    // lies in [0, 1) and never reaches 1.
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    bool chance(double p) { return uniform() < p; }

private:
    std::uint64_t state_;
};

// A text file written through one buffer.
class Table {
public:
    Table(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
        if (!file_) throw std::runtime_error("cannot write " + path);
    }
    ~Table() { close(); }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    std::uint64_t close() {
        if (file_) {
            flush();
            std::fclose(file_);
            file_ = nullptr;
        }
        return written_;
    }
    // The only append that checks the buffer's size, flushing it past 1 MiB. A row built from
    // number, integer and raw must end with this call, or the whole file would gather in memory
    // until close.
    void text(const std::string& s) {
        buffer_ += s;
        if (buffer_.size() > (1u << 20)) flush();
    }
    void number(double v) {
        char cell[64];
        std::snprintf(cell, sizeof cell, "%.6f", v);
        buffer_ += cell;
    }
    void integer(long long v) { buffer_ += std::to_string(v); }
    void raw(char c) { buffer_ += c; }
    void line(const std::string& s) { text(s + "\n"); }

private:
    void flush() {
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
        written_ += buffer_.size();
        buffer_.clear();
    }
    std::FILE* file_;
    std::string buffer_;
    std::uint64_t written_ = 0;
};

std::string format(double v) {
    char cell[64];
    std::snprintf(cell, sizeof cell, "%.6f", v);
    return cell;
}

// Gives a quoted list such as "[[1.000000, 2.000000], [3.000000, 4.000000]]"; the quotes keep its
// commas inside one CSV cell. TableWriter's row damage searches for this exact shape, so the two
// must change together.
std::string coords(const std::vector<Vec2>& points) {
    std::string s = "\"[";
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i) s += ", ";
        s += "[" + format(points[i].x) + ", " + format(points[i].y) + "]";
    }
    return s + "]\"";
}

std::string refs(const std::vector<int>& ids) {
    std::string s = "\"[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i) s += ", ";
        s += std::to_string(ids[i]);
    }
    return s + "]\"";
}

// Hostile maps keep every coordinate a multiple of 1/64, so that sums and differences of
// coordinates and distances along the axes are exact and boundary cases stay on the boundary.
double snap(double v) { return std::round(v * 64.0) / 64.0; }

// One direction of a road. dir is a unit vector and right is dir turned clockwise, so dir (1, 0)
// gives right (0, -1). laneIds and lanes run in parallel, index 0 being the lane nearest the
// road's middle.
struct Link {
    int id;
    int from, to;  // node indices
    Vec2 start, dir, right;
    double length;
    std::vector<int> laneIds;
    std::vector<std::vector<Vec2>> lanes;  // centre lines
};

// What a table looks like on disk in a hostile map: most tables are fine, a few broken.
enum class TableForm { normal, missing, empty, headerOnly, missingColumn, crlf, reordered };

// Draws nothing when the map is not hostile, so table damage leaves a plain map's random sequence
// alone. Otherwise about a quarter of the tables get a form from 1 to 6, which skips normal; a new
// TableForm value needs the 6 raised.
TableForm pickForm(Random& rnd, bool hostile) {
    if (!hostile || !rnd.chance(0.25)) return TableForm::normal;
    return static_cast<TableForm>(1 + rnd.below(6));
}

// A table's columns as its schema lists them (egomap/map/schema.h).
template <std::size_t N>
std::vector<std::string> namesOf(const std::array<const char*, N>& columns) {
    return {columns.begin(), columns.end()};
}

// One table being written: its header and rows, with the hostile damage applied.
class TableWriter {
public:
    TableWriter(const std::string& path, std::vector<std::string> columns, Random& rnd, bool hostile)
        : rnd_(rnd), hostile_(hostile), form_(pickForm(rnd, hostile)), columns_(std::move(columns)) {
        // Removes a file left by an earlier run, which would otherwise pass for this table. out_
        // stays null, and row and close test for that.
        if (form_ == TableForm::missing) {
            std::remove(path.c_str());
            return;
        }
        out_ = std::make_unique<Table>(path);
        if (form_ == TableForm::empty) return;
        order_.resize(columns_.size());
        for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
        std::vector<std::string> names = columns_;
        if (form_ == TableForm::missingColumn) names[rnd_.below(static_cast<int>(names.size()))] += "_x";
        if (form_ == TableForm::reordered) {
            // Fisher-Yates shuffle from the back. order_ maps a written position to a schema
            // position, and join uses the same mapping, so cells stay under their own names.
            for (std::size_t i = order_.size(); i > 1; --i)
                std::swap(order_[i - 1], order_[rnd_.below(static_cast<int>(i))]);
        }
        std::string header;
        for (std::size_t i = 0; i < order_.size(); ++i) {
            header += (i ? "," : "");
            header += form_ == TableForm::reordered ? " \"" + names[order_[i]] + "\" " : names[order_[i]];
        }
        if (form_ == TableForm::reordered) header += ",extra";
        out_->text(header + end());
    }

    void row(const std::vector<std::string>& cells) {
        // A column added to a table's schema needs its cell in every row written here.
        if (cells.size() != columns_.size()) {
            throw std::logic_error("a row of " + std::to_string(cells.size()) + " cells for the " +
                                   std::to_string(columns_.size()) + " columns of its table");
        }
        if (!out_ || form_ == TableForm::empty || form_ == TableForm::headerOnly) return;
        out_->text(join(cells));
        // The intact record is already written, so damage adds a line after it and does not
        // replace it.
        if (!hostile_ || !rnd_.chance(0.12)) return;
        switch (rnd_.below(9)) {
            case 0:
                out_->text(join(cells));
                break;  // a duplicated record
            case 1:
                out_->text(end());
                break;  // a blank line
            case 2:
                out_->text("1,2" + end());
                break;  // too few cells
            case 3: {   // an unreadable number
                std::vector<std::string> bad = cells;
                bad[0] = rnd_.chance(0.5) ? "abc" : "99999999999";
                out_->text(join(bad));
                break;
            }
            case 4: {  // huge coordinates: finite, overflowing and the largest double
                std::vector<std::string> bad = cells;
                const char* huge[] = {"\"[[1e300, -1e300], [-1e300, 1e300]]\"", "\"[[1e400, 5], [5, 1e400]]\"",
                                      "\"[[1.7976931348623157e308, 0], [0, 0], [-1.7976931348623157e308, 1]]\""};
                // Every row written below has its point list last, so back() is the geometry cell;
                // join moves it afterwards if the columns are reordered.
                bad.back() = huge[rnd_.below(3)];
                out_->text(join(bad));
                break;
            }
            case 5: {  // degenerate point lists
                std::vector<std::string> bad = cells;
                const char* lists[] = {"\"[]\"", "", "[[1,2],[3,4]]", "\"[[nan, 1], [inf, 2]]\""};
                bad.back() = lists[rnd_.below(4)];
                out_->text(join(bad));
                break;
            }
            case 6: {  // a list cell with an unreadable element, and one beyond 32 bits
                std::vector<std::string> bad = cells;
                for (auto& c : bad) {
                    // Matches cells that begin like a refs list but are not point lists, which
                    // contain "[[". A table without such a cell just gets its record twice.
                    if (c.rfind("\"[", 0) == 0 && c.find("[[") == std::string::npos) {
                        c = rnd_.chance(0.7) ? "\"[1,x, 3]\"" : "\"[1,99999999999]\"";
                    }
                }
                out_->text(join(bad));
                break;
            }
            case 7: {  // a trailing comma and an extra cell
                std::string s = join(cells);
                out_->text(s.insert(s.size() - end().size(), ",,7"));
                break;
            }
            default: {  // the last vertex repeated: a zero-length segment
                std::vector<std::string> bad = cells;
                std::string& c = bad.back();
                // For a cell ending in [3, 4]]" this finds that vertex's bracket; the final two
                // characters are the list's closing bracket and the quote. The copy goes in before
                // them, giving [3, 4], [3, 4]]". An empty list "[]" has size 4 and last 1, so it
                // fails the test and stays unchanged.
                const std::size_t last = c.rfind('[');
                if (last != std::string::npos && c.size() > last + 3) {
                    const std::string vertex = c.substr(last, c.size() - 2 - last);
                    c.insert(c.size() - 2, ", " + vertex);
                }
                out_->text(join(bad));
                break;
            }
        }
    }

    std::uint64_t close() { return out_ ? out_->close() : 0; }

private:
    std::string end() const { return form_ == TableForm::crlf ? "\r\n" : "\n"; }
    std::string join(const std::vector<std::string>& cells) const {
        std::string s;
        for (std::size_t i = 0; i < order_.size(); ++i) {
            s += (i ? "," : "");
            s += cells[order_[i]];
        }
        if (form_ == TableForm::reordered) s += ",x";
        return s + end();
    }

    Random& rnd_;
    bool hostile_;
    TableForm form_;
    std::vector<std::string> columns_;
    std::vector<std::size_t> order_;
    std::unique_ptr<Table> out_;
};

std::string str(long long v) { return std::to_string(v); }

}  // namespace

// Resets c to the defaults before looking at the name, even for an unknown one, so a caller must
// set the seed, origin or hostile flag after this call. A grid of n per side has 4n(n - 1) links:
// small, with n = 4, gives 48 links and 144 lanes.
bool presetConfig(const std::string& name, CityConfig& c) {
    c = CityConfig{};
    if (name == "tiny") {
        c.gridSize = 2, c.egoRows = 200, c.otherPlayers = 1;
    } else if (name == "small") {
        c.gridSize = 4, c.lanesPerLink = 3, c.egoRows = 2000;
    } else if (name == "medium") {
        c.gridSize = 12, c.lanesPerLink = 4, c.verticesPerLane = 16, c.egoRows = 100000;
    } else if (name == "large") {
        c.gridSize = 24, c.lanesPerLink = 4, c.verticesPerLane = 16, c.egoRows = 100000;
    } else if (name == "city") {
        c.gridSize = 36, c.lanesPerLink = 4, c.verticesPerLane = 16, c.egoRows = 100000;
    } else {
        return false;
    }
    return true;
}

CityFiles writeCity(const std::string& mapDir, const std::string& dataDir, const CityConfig& cfg) {
    Random rnd(cfg.seed);
    const bool hostile = cfg.hostile;
    // Two per side is the least that gives any links, and the drive starts on the first link out
    // of node 0. A lane likewise needs two vertices, as its spacing divides by their count less
    // one.
    const int n = cfg.gridSize < 2 ? 2 : cfg.gridSize;
    const int lanesPerLink = cfg.lanesPerLink < 1 ? 1 : cfg.lanesPerLink;
    const int laneVertices = cfg.verticesPerLane < 2 ? 2 : cfg.verticesPerLane;
    const double roadHalf = lanesPerLink * kLaneWidth;  // width of one direction
    const double interHalf = roadHalf + 4.0;            // half-size of an intersection square
    auto node = [&](int i) {
        const int column = i % n;
        const int row = i / n;
        return Vec2{cfg.originX + column * cfg.blockLength, cfg.originY + row * cfg.blockLength};
    };
    auto point = [&](Vec2 v) { return hostile ? Vec2{snap(v.x), snap(v.y)} : v; };
    // A gentle sideways wave, so that polylines are not straight (none on hostile maps,
    // whose roads run along the axes to keep distances exact).
    auto wave = [&](double s, double phase) { return hostile ? 0.0 : 0.25 * std::sin(s / 23.0 + phase); };

    // Links: two per grid edge, one each way.
    std::vector<Link> links;
    // Each node looks only towards higher columns and rows, so an edge is met once and both its
    // directions are made together. With n = 3 that is 12 edges and 24 links.
    for (int i = 0; i < n * n; ++i) {
        const int col = i % n, row = i / n;
        for (int neighbour : {col + 1 < n ? i + 1 : -1, row + 1 < n ? i + n : -1}) {
            if (neighbour < 0) continue;
            for (int way = 0; way < 2; ++way) {
                Link l;
                // Ids are the position plus one; the drive relies on this when it turns an id back
                // into an index with id - 1.
                l.id = static_cast<int>(links.size()) + 1;
                l.from = way ? neighbour : i;
                l.to = way ? i : neighbour;
                const Vec2 a = node(l.from), b = node(l.to);
                l.length = std::hypot(b.x - a.x, b.y - a.y);
                l.dir = {(b.x - a.x) / l.length, (b.y - a.y) / l.length};
                l.right = {l.dir.y, -l.dir.x};
                l.start = a;
                links.push_back(l);
            }
        }
    }
    // Turns a distance s along the link and an offset to its right into a map point. Negative
    // offsets reach the opposite direction's side, since the two links of an edge share one axis.
    auto along = [&](const Link& l, double s, double offset) {
        return point(Vec2{l.start.x + l.dir.x * s + l.right.x * offset, l.start.y + l.dir.y * s + l.right.y * offset});
    };
    // Lanes stop this far short of the node at both ends. blockLength must be more than twice
    // this, or roadLength turns negative and the lanes run backwards. With two lanes, roadHalf is
    // 7, interHalf 11 and roadStart 12, so a 200 m block leaves 176 m.
    const double roadStart = interHalf + 1.0;
    for (Link& l : links) {
        const double roadLength = l.length - 2 * roadStart;
        // One phase for the whole link gives its lanes the same wave, which keeps them 3.5 m
        // apart. It is drawn on hostile maps too, where wave ignores it.
        const double phase = rnd.uniform(0.0, 6.0);
        for (int k = 0; k < lanesPerLink; ++k) {
            std::vector<Vec2> lane;
            for (int v = 0; v < laneVertices; ++v) {
                const double s = roadStart + roadLength * v / (laneVertices - 1);
                lane.push_back(along(l, s, (k + 0.5) * kLaneWidth + wave(s, phase)));
            }
            // Link 3, lane 1 gets id 31. Ids are unique only up to ten lanes per link, as k = 10
            // would give link 4's first id.
            l.laneIds.push_back(l.id * 10 + k);
            l.lanes.push_back(lane);
        }
    }

    CityFiles files;
    files.links = static_cast<int>(links.size());
    files.lanes = static_cast<int>(links.size()) * lanesPerLink;

    {  // hd_link.csv
        TableWriter t(mapDir + "/" + kLinkTable, namesOf(kLinkColumns), rnd, hostile);
        for (const Link& l : links) {
            std::vector<Vec2> line;
            line.reserve(6);
            for (int v = 0; v < 6; ++v)
                line.push_back(along(l, roadStart + (l.length - 2 * roadStart) * v / 5, roadHalf / 2));
            t.row({str(l.id), str(1 + l.id % 5), str(l.id % 3), l.id % 7 ? "60" : "80.5", "0", "1", str(lanesPerLink),
                   coords(line)});
        }
        files.tableBytes += t.close();
    }
    {  // hd_lane.csv
        TableWriter t(mapDir + "/" + kLaneTable, namesOf(kLaneColumns), rnd, hostile);
        for (const Link& l : links) {
            for (int k = 0; k < lanesPerLink; ++k) {
                // The length is that of the straight axis, without the wave. The fifth cell is 2
                // for the first lane, 1 for the last and 0 between; a single lane gets 2, as k ==
                // 0 is tested first.
                t.row({str(l.laneIds[k]), format(l.length - 2 * roadStart), str(1 + k % 2), format(kLaneWidth),
                       str(k == 0 ? 2 : (k == lanesPerLink - 1 ? 1 : 0)), str(l.id), "60", "0", coords(l.lanes[k])});
            }
        }
        files.tableBytes += t.close();
    }
    {  // hd_intersections.csv: an octagon around every node
        TableWriter t(mapDir + "/" + kIntersectionTable, namesOf(kIntersectionColumns), rnd, hostile);
        for (int i = 0; i < n * n; ++i) {
            const Vec2 c = node(i);
            std::vector<Vec2> poly;
            for (int v = 0; v < 8; ++v) {
                // Starting at 22.5 degrees puts a flat side, not a corner, across each road. The
                // corners lie interHalf from the node, so the sides lie at about 0.92 of it.
                const double a = kPi / 8 + v * kPi / 4;
                poly.push_back(point(Vec2{c.x + interHalf * std::cos(a), c.y + interHalf * std::sin(a)}));
            }
            std::vector<int> incoming;
            for (const Link& l : links) {
                if (l.to == i) incoming.push_back(l.id);
            }
            t.row({str(100000 + i), str(i % 3), "1", refs(incoming), coords(poly)});
        }
        files.tableBytes += t.close();
    }
    {  // hd_crosswalks.csv: strips across the roads next to the intersections
        TableWriter t(mapDir + "/" + kCrosswalkTable, namesOf(kCrosswalkColumns), rnd, hostile);
        int id = 200000;
        for (int i = 0; i < n * n; ++i) {
            int made = 0;
            for (const Link& l : links) {
                // Only links leaving the node count, so each road arm gets at most one strip. A
                // corner node has two arms and so two strips at most, whatever the setting.
                if (l.from != i || made >= cfg.crosswalksPerIntersection) continue;
                // The strip is 4 m deep, spans both directions and ends at roadStart, where the
                // lanes begin.
                const double s0 = interHalf - 3.0, s1 = interHalf + 1.0;
                t.row({str(id++), coords({along(l, s0, -roadHalf), along(l, s1, -roadHalf), along(l, s1, roadHalf),
                                          along(l, s0, roadHalf)})});
                ++made;
            }
        }
        files.tableBytes += t.close();
    }
    {  // hd_stopline.csv: across the lanes of every link, near its end
        TableWriter t(mapDir + "/" + kStoplineTable, namesOf(kStoplineColumns), rnd, hostile);
        for (const Link& l : links) {
            // One metre before the lanes end, 187 m along a 200 m block with two lanes. The line
            // runs from offset 0 to roadHalf, so it crosses this direction only.
            const double s = l.length - roadStart - 1.0;
            t.row({str(300000 + l.id), str(l.id), refs(l.laneIds), "1", str(l.id % 2),
                   coords({along(l, s, 0), along(l, s, roadHalf)})});
        }
        files.tableBytes += t.close();
    }
    {  // hd_trafficlight.csv: one light at the roadside of every stop line
        TableWriter t(mapDir + "/" + kTrafficlightTable, namesOf(kTrafficlightColumns), rnd, hostile);
        for (const Link& l : links) {
            const double s = l.length - roadStart + 2.0;
            std::vector<Vec2> pts{along(l, s, roadHalf + 1.0)};
            if (l.id % 4 == 0) pts.push_back(along(l, s, roadHalf + 1.5));
            t.row(
                {str(400000 + l.id), str(l.id), refs(l.laneIds), str(1 + l.id % 3), refs({1 + l.id % 4}), coords(pts)});
        }
        files.tableBytes += t.close();
    }
    {  // hd_sign.csv: signs along the roadside
        TableWriter t(mapDir + "/" + kSignTable, namesOf(kSignColumns), rnd, hostile);
        int id = 500000;
        for (const Link& l : links) {
            for (int k = 0; k < cfg.signsPerLink; ++k) {
                const double s = l.length * (k + 1) / (cfg.signsPerLink + 1);
                std::vector<Vec2> pts{along(l, s, roadHalf + 1.5)};
                if (id % 3 == 0) pts.push_back(along(l, s + 0.5, roadHalf + 1.5));
                // A braced list is evaluated left to right, so id++ takes effect before the later
                // cells: the row with id 500000 computes them from 500001, giving 2 and 15. The
                // test above still uses the old id.
                t.row({str(id++), str(1 + id % 4), str(10 + id % 7), str(l.id), coords(pts)});
            }
        }
        files.tableBytes += t.close();
    }
    {  // hd_arrow.csv: not read by a run, written for completeness
        TableWriter t(mapDir + "/" + kArrowTable, namesOf(kArrowColumns), rnd, hostile);
        for (const Link& l : links) {
            const double s = l.length - roadStart - 8.0;
            t.row({str(600000 + l.id), str(l.laneIds[0]), refs({1}),
                   coords({along(l, s, 1), along(l, s + 3, 1), along(l, s + 3, 2.5), along(l, s, 2.5)})});
        }
        // Left out of tableBytes, which covers the other seven tables. On a hostile map this
        // writer still draws random numbers, so dropping it would change the recording.
        t.close();
    }

    // The recording: the ego drives lane after lane through the grid, the others keep near it.
    Table obj(dataDir + "/ObjState.csv");
    obj.line("simTime,simFrame,playerId,posX,posY,posH,speedX,speedY,speedH");
    // With 0.05 s per frame this is 10 m/s, the speed that writeRow resolves along the heading.
    const double step = 0.5;  // metres per frame
    int frame = 0;
    std::vector<std::vector<int>> outgoing(static_cast<std::size_t>(n) * n);
    for (const Link& l : links) outgoing[l.from].push_back(l.id - 1);
    int current = outgoing[0][0];
    int lane = 0;
    Vec2 lastPos = links[current].lanes[0].front();
    auto writeRow = [&](int player, Vec2 p, double heading) {
        obj.number(frame * 0.05), obj.raw(','), obj.integer(frame), obj.raw(','), obj.integer(player), obj.raw(',');
        obj.number(p.x - cfg.originX), obj.raw(','), obj.number(p.y - cfg.originY), obj.raw(','), obj.number(heading);
        obj.raw(','), obj.number(10.0 * std::cos(heading)), obj.raw(','), obj.number(10.0 * std::sin(heading)),
            obj.text(",0\n");
    };
    // Writes one frame: the ego's row as player 1, then one for each other player under the same
    // frame number. The frame limit is checked here because the loop across an intersection does
    // not check it.
    auto emit = [&](Vec2 p, double heading) {
        if (frame >= cfg.egoRows) return;
        if (hostile && rnd.chance(0.15)) {
            // Exact boundaries: at the search distance of a query from a map vertex.
            const Link& l = links[rnd.below(static_cast<int>(links.size()))];
            const std::vector<Vec2>& line = l.lanes[rnd.below(lanesPerLink)];
            const Vec2 v = line[rnd.below(static_cast<int>(line.size()))];
            // The last entry lies 1/64 m beyond the match distance, one step of the snapping grid,
            // so it falls just outside; 0.0 puts the ego on the vertex.
            const double reach[] = {
                kMatchDistance,           kIntersectionRadius, kStoplineRadius, kTrafficlightRadius, 0.0,
                kMatchDistance + 1.0 / 64};
            const double r = reach[rnd.below(6)];
            const int side = rnd.below(4);
            p = Vec2{v.x + (side == 0 ? r : side == 1 ? -r : 0), v.y + (side == 2 ? r : side == 3 ? -r : 0)};
            // 0.6 and 0.8 are the legs of a right triangle with hypotenuse 1, so this point is
            // also r away, but off the axes. It replaces the one just chosen.
            if (rnd.chance(0.3)) p = Vec2{v.x + r * 0.6, v.y + r * 0.8};
        }
        if (hostile && rnd.chance(0.03)) p = Vec2{rnd.chance(0.5) ? 1e300 : -1e7, cfg.originY};
        writeRow(1, p, heading);
        for (int k = 0; k < cfg.otherPlayers; ++k) {
            writeRow(2 + k, Vec2{p.x + 8.0 * (k + 1), p.y - 3.0 * (k % 2)}, heading + 0.1 * k);
        }
        ++frame;
    };
    while (frame < cfg.egoRows) {
        const Link& l = links[current];
        const std::vector<Vec2>& line = l.lanes[lane];
        const double jitter = hostile ? 0.0 : rnd.uniform(-0.3, 0.3);
        // Through the intersection: straight from where the ego was to the new lane's start.
        const Vec2 first = line.front();
        const double gap = std::hypot(first.x - lastPos.x, first.y - lastPos.y);
        // Starts one step on and stops before the new lane's first vertex, which the next loop
        // writes. With a gap of 0 the body never runs, so nothing is divided by zero.
        for (double s = step; s < gap; s += step) {
            const double t = s / gap;
            emit(point(Vec2{lastPos.x + (first.x - lastPos.x) * t, lastPos.y + (first.y - lastPos.y) * t}),
                 std::atan2(first.y - lastPos.y, first.x - lastPos.x));
        }
        for (std::size_t v = 0; v + 1 < line.size() && frame < cfg.egoRows; ++v) {
            const Vec2 a = line[v], b = line[v + 1];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            double heading = std::atan2(b.y - a.y, b.x - a.x);
            // atan2 gives -pi to pi; this moves it to 0 to 2 pi, so a road running down in y has 3
            // pi / 2, not -pi / 2.
            if (heading < 0) heading += 2 * kPi;
            // Each segment starts again at its first vertex, so the last step before the next
            // vertex is often shorter: 19.6 m gives 40 positions, the last at 19.5. A zero-length
            // segment gives none.
            for (double s = 0; s < len; s += step) {
                const double t = s / len;
                const Vec2 p{a.x + (b.x - a.x) * t + l.right.x * jitter, a.y + (b.y - a.y) * t + l.right.y * jitter};
                emit(hostile ? point(p) : p, heading + (hostile ? 0.0 : rnd.uniform(-0.05, 0.05)));
            }
        }
        lastPos = line.back();
        // Next link: any way out of the node but straight back.
        const std::vector<int>& ways = outgoing[l.to];
        // ways is never empty, since every link has its reverse. The redraw below ends because
        // each node of the grid has at least two ways out; its size test would stop it looping
        // forever at a node with one.
        int next = ways[rnd.below(static_cast<int>(ways.size()))];
        while (links[next].to == l.from && ways.size() > 1) next = ways[rnd.below(static_cast<int>(ways.size()))];
        current = next;
        // Drawn afresh, so the ego may leave an intersection in another lane than it came in.
        lane = rnd.below(lanesPerLink);
    }
    obj.close();
    return files;
}

}  // namespace egomap::synth
