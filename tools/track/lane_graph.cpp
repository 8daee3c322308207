/*
 * Builds, reads, completes and writes the graph of lane relations. A graph comes either from the
 * rows of the CSV table or from geometry, and both ways end in LaneGraph::add, which drops repeats
 * and keeps the count. Inference puts one LaneIndex over the lanes, takes rough candidates from it
 * and measures them exactly, first for continuations, then for side lanes. Relations are stored
 * one way: an entry under one lane puts nothing under the other. Reading reports trouble to the
 * sink and returns false, while writing throws.
 */
#include "lane_graph.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "lane_index.h"
#include "lane_position.h"

namespace egomap::track {

namespace {

constexpr double kPi = 3.141592653589793;
// A lane's heading at either end is taken over this stretch of it.
constexpr double kEndStretch = 2.0;
// Side neighbours run within this angle of parallel (or of antiparallel, for the opposite lane).
constexpr double kParallelTurn = kPi / 6;

void inferNext(const std::vector<LaneInfo>& lanes, const LaneIndex& index, LaneGraph& graph) {
    std::vector<std::size_t> near;
    for (const LaneInfo& from : lanes) {
        double outHeading = 0.0;
        if (!endHeading(from.lane_coords, false, outHeading)) continue;
        const Point& end = from.lane_coords.back();
        index.near(end.x, end.y, kJoinDistance, near);
        for (std::size_t k : near) {
            const LaneInfo& to = lanes[k];
            double inHeading = 0.0;
            if (to.lane_id == from.lane_id || !endHeading(to.lane_coords, true, inHeading)) continue;
            const Point& start = to.lane_coords.front();
            if (std::hypot(start.x - end.x, start.y - end.y) > kJoinDistance) continue;
            // Both headings come from atan2, so a plain difference fails near ±π: 3.10 out and
            // -3.10 in differ by 6.20, but wrapped by just 0.08, and the lanes join.
            if (std::fabs(headingDifference(inHeading, outHeading)) > kJoinTurn) continue;
            graph.add(from.lane_id, Relation::next, to.lane_id);
        }
    }
}

// The lane whose centre line passes nearest a probe point, within half a width of it and
// running parallel (same) or antiparallel (!same) to heading; -1 for none.
int laneBeside(const std::vector<LaneInfo>& lanes, const LaneIndex& index, const LaneInfo& self, const Point& probe,
               double heading, bool same) {
    std::vector<std::size_t> near;
    index.near(probe.x, probe.y, self.lane_width, near);
    int found = -1;
    double best = 0.0;
    for (std::size_t k : near) {
        const LaneInfo& other = lanes[k];
        if (other.lane_id == self.lane_id) continue;
        // Lanes running the same way must share the link; the opposite search does not ask for
        // that.
        if (same && other.lane_ref_link != self.lane_ref_link) continue;
        const LanePosition at = locateOnLine(probe, other.lane_coords);
        const double reach = 0.5 * std::max(self.lane_width, other.lane_width);
        // The probe must project inside the other line. A foot at either end means that the lane
        // stops short of the probe or begins past it; lines without length, where s and length are
        // 0, drop out here too. Widths 3.5 and 3.0 give a reach of 1.75.
        if (at.distance > reach || at.s <= 0.0 || at.s >= at.length) continue;
        const double turn = std::fabs(headingDifference(at.heading, heading));
        if (same ? turn > kParallelTurn : turn < kPi - kParallelTurn) continue;
        if (found == -1 || at.distance < best) {
            found = other.lane_id;
            best = at.distance;
        }
    }
    return found;
}

// Each lane is probed from the middle of its own centre line, one lane width to either side. As
// the middles differ, A may find B while B does not find A.
void inferSides(const std::vector<LaneInfo>& lanes, const LaneIndex& index, LaneGraph& graph) {
    for (const LaneInfo& lane : lanes) {
        if (lane.lane_coords.size() < 2 || !(lane.lane_width > 0.0)) continue;
        const Point mid = pointAlongLine(lane.lane_coords, 0.5 * lineLength(lane.lane_coords));
        // Unit normal to the left of travel. Heading 0 at (10, 0) with width 3.5 gives the normal
        // (0, 1) and the probes (10, 3.5) and (10, -3.5).
        const double nx = -std::sin(mid.heading);
        const double ny = std::cos(mid.heading);
        const double w = lane.lane_width;
        const Point leftProbe(mid.x + nx * w, mid.y + ny * w, 0);
        const Point rightProbe(mid.x - nx * w, mid.y - ny * w, 0);
        const int left = laneBeside(lanes, index, lane, leftProbe, mid.heading, true);
        if (left != -1) graph.add(lane.lane_id, Relation::left, left);
        const int right = laneBeside(lanes, index, lane, rightProbe, mid.heading, true);
        if (right != -1) graph.add(lane.lane_id, Relation::right, right);
        // An oncoming lane is sought only when the left probe found no lane of the same direction.
        if (left == -1) {
            const int opposite = laneBeside(lanes, index, lane, leftProbe, mid.heading, false);
            if (opposite != -1) graph.add(lane.lane_id, Relation::opposite, opposite);
        }
    }
}

std::vector<int>& listOf(LaneNeighbours& n, Relation r) {
    switch (r) {
        case Relation::next:
            return n.next;
        case Relation::left:
            return n.left;
        case Relation::right:
            return n.right;
        case Relation::opposite:
            break;
    }
    return n.opposite;
}

const std::vector<int>& listOf(const LaneNeighbours& n, Relation r) {
    // The cast only lets both overloads share one switch. Nothing may be written through it, since
    // of() can hand in a static const object.
    return listOf(const_cast<LaneNeighbours&>(n), r);
}

bool parseLaneId(const std::string& cell, int& id) {
    std::size_t used = 0;
    try {
        const long value = std::stol(cell, &used);
        // stol stops at the first character that is no digit, so used refuses cells such as 12a.
        // The range test matters where long is wider than int; an empty cell or a number too big
        // for long throws and ends in the handler.
        if (used != cell.size() || value < INT32_MIN || value > INT32_MAX) return false;
        id = static_cast<int>(value);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::vector<std::string> cellsOf(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream in(line);
    std::string cell;
    while (std::getline(in, cell, ',')) {
        const auto b = cell.find_first_not_of(" \t\"");
        // The carriage return of a CRLF file sticks to the last cell of a line; left there, the
        // last header name would not match.
        const auto e = cell.find_last_not_of(" \t\"\r");
        cells.push_back(b == std::string::npos ? std::string() : cell.substr(b, e - b + 1));
    }
    return cells;
}

}  // namespace

bool endHeading(const std::vector<Point>& line, bool atStart, double& heading) {
    const double length = lineLength(line);
    if (!(length > 0.0)) return false;
    const double reach = std::min(kEndStretch, 0.5 * length);
    const Point end = atStart ? Point(line.front().x, line.front().y, 0) : Point(line.back().x, line.back().y, 0);
    const Point inner = pointAlongLine(line, atStart ? reach : length - reach);
    // A line that folds back onto its own end gives no direction to measure.
    if (inner.x == end.x && inner.y == end.y) return false;
    heading = atStart ? std::atan2(inner.y - end.y, inner.x - end.x) : std::atan2(end.y - inner.y, end.x - inner.x);
    return true;
}

// relations counts distinct entries, and completeLaneGraph takes differences of it, so the lists
// must grow through here. lanes[lane] creates the entry for a lane seen for the first time.
void LaneGraph::add(int lane, Relation relation, int other) {
    std::vector<int>& list = listOf(lanes[lane], relation);
    if (std::find(list.begin(), list.end(), other) != list.end()) return;
    list.push_back(other);
    ++relations;
}

const LaneNeighbours& LaneGraph::of(int lane) const {
    static const LaneNeighbours kNone;
    auto it = lanes.find(lane);
    return it == lanes.end() ? kNone : it->second;
}

bool LaneGraph::related(int lane, Relation relation, int other) const {
    const std::vector<int>& list = listOf(of(lane), relation);
    return std::find(list.begin(), list.end(), other) != list.end();
}

const char* relationName(Relation relation) {
    switch (relation) {
        case Relation::next:
            return "next";
        case Relation::left:
            return "left";
        case Relation::right:
            return "right";
        case Relation::opposite:
            break;
    }
    return "opposite";
}

bool parseRelation(const std::string& word, Relation& relation) {
    for (Relation r : {Relation::next, Relation::left, Relation::right, Relation::opposite})
        if (word == relationName(r)) {
            relation = r;
            return true;
        }
    return false;
}

// True for a directory or an unreadable file as well, which lets a caller tell a rejected table
// from a missing one.
bool laneGraphExists(const std::string& path) {
    struct stat status = {};
    return ::stat(path.c_str(), &status) == 0;
}

bool readLaneGraphRows(const std::string& path, std::vector<LaneGraphRow>& rows, MessageSink& sink) {
    // A table that is there but cannot be read is said so: taken as absent, a map whose table
    // lost its permissions would be tracked on the inferred graph in silence.
    const auto unreadable = [&](const std::string& why) {
        sink.write({kLaneGraphUnreadable, Severity::warning,
                    std::string(kLaneGraphTable) + ": " + why + "; the graph is inferred instead", path, 0});
        return false;
    };
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0) return false;
    if (!S_ISREG(status.st_mode)) return unreadable("not a file");
    std::ifstream in(path);
    if (!in) return unreadable(std::string("cannot be opened: ") + std::strerror(errno));
    std::string line;
    std::size_t number = 0;
    int laneCol = -1, relationCol = -1, otherCol = -1;
    while (std::getline(in, line)) {
        ++number;
        // A UTF-8 byte order mark would otherwise become part of the first header name and hide
        // that column.
        std::vector<std::string> cells =
            cellsOf(number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0 ? line.substr(3) : line);
        if (number == 1) {
            for (std::size_t i = 0; i < cells.size(); ++i) {
                if (cells[i] == "lane_id") laneCol = static_cast<int>(i);
                if (cells[i] == "relation") relationCol = static_cast<int>(i);
                if (cells[i] == "other_lane_id") otherCol = static_cast<int>(i);
            }
            if (laneCol < 0 || relationCol < 0 || otherCol < 0) {
                sink.write({kLaneGraphBadHeader, Severity::warning,
                            std::string(kLaneGraphTable) +
                                ": the header lacks lane_id, relation or other_lane_id; the graph is inferred instead",
                            path, number});
                return false;
            }
            continue;
        }
        if (cells.empty()) continue;
        // A row with too few cells reads as empty strings, which fail to parse, so it is reported
        // and not indexed past its end.
        const auto at = [&](int col) { return col < static_cast<int>(cells.size()) ? cells[col] : std::string(); };
        int lane = 0, other = 0;
        Relation relation = Relation::next;
        if (!parseLaneId(at(laneCol), lane) || !parseLaneId(at(otherCol), other) ||
            !parseRelation(at(relationCol), relation)) {
            sink.write({kLaneGraphBadRow, Severity::warning,
                        std::string(kLaneGraphTable) + ": line " + std::to_string(number) +
                            " is not a lane id, a relation (next, left, right, opposite) and a lane id; left out",
                        path, number});
            continue;
        }
        rows.push_back({number, lane, relation, other});
    }
    // getline ends the loop on a read error just as at the end of the file; bad() tells the two
    // apart.
    if (in.bad()) return unreadable("cannot be read to its end");
    return true;
}

bool readLaneGraph(const std::string& path, LaneGraph& graph, MessageSink& sink) {
    // Rows are gathered first, so a table that fails halfway leaves graph untouched.
    std::vector<LaneGraphRow> rows;
    if (!readLaneGraphRows(path, rows, sink)) return false;
    for (const LaneGraphRow& row : rows) graph.add(row.lane, row.relation, row.other);
    return true;
}

std::size_t completeLaneGraph(LaneGraph& graph, const LaneGraph& inferred) {
    const std::size_t before = graph.relations;
    for (const auto& [lane, found] : inferred.lanes)
        for (Relation r : {Relation::next, Relation::left, Relation::right, Relation::opposite}) {
            // Decided per lane and kind, before anything of that kind is added. If the table gives
            // lane 5 next 7 and the inference gives it next 8 and left 6, only left 6 is added.
            if (!listOf(graph.of(lane), r).empty()) continue;
            for (int other : listOf(found, r)) graph.add(lane, r, other);
        }
    return graph.relations - before;
}

LaneGraph inferLaneGraph(const std::vector<LaneInfo>& lanes) {
    LaneGraph graph;
    const LaneIndex index(lanes);
    inferNext(lanes, index, graph);
    inferSides(lanes, index, graph);
    return graph;
}

void writeLaneGraph(const LaneGraph& graph, const std::string& path) {
    std::vector<std::tuple<int, int, int>> rows;
    for (const auto& [lane, n] : graph.lanes)
        for (Relation r : {Relation::next, Relation::left, Relation::right, Relation::opposite})
            for (int other : listOf(n, r)) rows.emplace_back(lane, static_cast<int>(r), other);
    // The map's iteration order is unspecified; sorting makes the file reproducible. Relations
    // sort in enum order, so next precedes left.
    std::sort(rows.begin(), rows.end());
    std::ofstream out(path);
    out << "lane_id,relation,other_lane_id\n";
    for (const auto& [lane, r, other] : rows)
        out << lane << ',' << relationName(static_cast<Relation>(r)) << ',' << other << '\n';
    // Buffered output may fail only when it is written out, so flush before the check.
    out.flush();
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace egomap::track
