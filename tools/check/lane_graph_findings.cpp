/*
 * Builds the lane graph from the table or, failing that, from the lanes' geometry, and turns what
 * looks wrong into warnings. Row findings come first: the reader's messages and the rows naming
 * absent lanes are merged by line. The graph is then completed, and only after that is each lane
 * without a next lane tested against nearby lane starts, so a link found by either source silences
 * the gap warning.
 */
#include "lane_graph_findings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "lane_graph.h"
#include "lane_index.h"
#include "lane_position.h"

namespace check {

using namespace egomap;

namespace {

// One decimal is kept, so 2.34 gives "2.3"; snprintf cuts a longer text to fit the buffer instead
// of overrunning it.
std::string metres(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// Collects what the reader says about the table's rows, as findings at their lines.
struct ReaderFindings : MessageSink {
    std::vector<Finding> findings;
    void write(const Message& message) override {
        if (message.code == track::kLaneGraphUnreadable) {
            findings.emplace_back(message.file, message.line, Severity::warning, "lane-graph-unreadable",
                                  message.text + " by egomap-track", "");
            return;
        }
        // Any code other than the unreadable and bad-header ones is reported as a bad row, so a
        // further reader code would need its own branch here.
        const bool header = message.code == track::kLaneGraphBadHeader;
        findings.emplace_back(message.file, message.line, Severity::warning,
                              header ? "lane-graph-bad-header" : "lane-graph-bad-row",
                              header ? "the header lacks lane_id, relation or other_lane_id: egomap-track ignores the "
                                       "table and infers the graph from the lanes' geometry"
                                     : "the row is not a lane id, a relation (next, left, right, opposite) and a lane "
                                       "id: egomap-track leaves it out",
                              "");
    }
};

void unknownLanes(const std::vector<track::LaneGraphRow>& rows, const std::unordered_map<int, std::size_t>& laneAt,
                  const std::string& path, std::vector<Finding>& out) {
    for (const track::LaneGraphRow& row : rows) {
        // A row with both lanes absent yields one finding naming both, not two.
        const bool laneKnown = laneAt.count(row.lane) != 0, otherKnown = laneAt.count(row.other) != 0;
        if (laneKnown && otherKnown) continue;
        // Each variant stops at "that the map does" because the message below goes on with " not
        // have".
        const std::string missing = !laneKnown && !otherKnown ? "lanes " + std::to_string(row.lane) + " and " +
                                                                    std::to_string(row.other) + " that the map does"
                                    : !laneKnown ? "lane_id " + std::to_string(row.lane) + " that the map does"
                                                 : "other_lane_id " + std::to_string(row.other) + " that the map does";
        out.emplace_back(path, row.line, Severity::warning, "lane-graph-unknown-lane",
                         "the " + std::string(track::relationName(row.relation)) + " relation names " + missing +
                             " not have; egomap-track cannot follow it",
                         "");
    }
}

// The nearest lane that starts ahead of the lane's end, running its way, within the gap reach;
// -1 for none. Of lanes equally near, the first in the table.
int laneAhead(const LaneInfo& lane, const std::vector<LaneInfo>& lanes, const track::LaneIndex& index,
              double& distance) {
    double heading = 0.0;
    // Without a heading at its end the lane has no direction to look in, so it is given up before
    // its last vertex is read.
    if (!track::endHeading(lane.lane_coords, false, heading)) return -1;
    const Point& end = lane.lane_coords.back();
    const double ux = std::cos(heading), uy = std::sin(heading);
    // The join distance is the floor, so a lane with a tiny or zero width still gets a usable
    // corridor.
    const double halfWidth = std::max(0.5 * lane.lane_width, track::kJoinDistance);
    std::vector<std::size_t> near;
    index.near(end.x, end.y, kLaneGapReach, near);
    int found = -1;
    for (std::size_t k : near) {
        const LaneInfo& other = lanes[k];
        double start = 0.0;
        // Lanes are told apart by id, so a lane whose start meets its own end is not its own
        // continuation.
        if (other.lane_id == lane.lane_id || !track::endHeading(other.lane_coords, true, start)) continue;
        const double dx = other.lane_coords.front().x - end.x, dy = other.lane_coords.front().y - end.y;
        const double d = std::hypot(dx, dy);
        // With (ux, uy) a unit vector, the dot product is the signed distance forward and the
        // cross product the distance sideways.
        const double along = dx * ux + dy * uy, across = std::fabs(dy * ux - dx * uy);
        // A start within the join distance counts even slightly behind the end, where along is
        // negative. Farther off, the corridor decides: for a 3.5 m wide lane ending at the origin
        // with heading 0, a start at (3, 1) passes, while (3, 2) fails because 2 exceeds 1.75.
        const bool ahead = d <= track::kJoinDistance || (along > 0.0 && across <= halfWidth);
        if (d > kLaneGapReach || !ahead) continue;
        if (std::fabs(track::headingDifference(start, heading)) > track::kJoinTurn) continue;
        // The strict comparison keeps the earlier candidate on a tie. The caller's distance is not
        // read until a lane is found, and stays unchanged when none is.
        if (found == -1 || d < distance) {
            found = other.lane_id;
            distance = d;
        }
    }
    return found;
}

void lanesEndingInAGap(const CheckedMap& map, const track::LaneGraph& graph, std::vector<Finding>& out) {
    // The index yields positions in map.lanes, so laneAhead must be given that same vector.
    const track::LaneIndex index(map.lanes);
    const TableRead& table = map.table(TableId::lane);
    for (std::size_t i = 0; i < map.lanes.size(); ++i) {
        const LaneInfo& lane = map.lanes[i];
        if (!graph.of(lane.lane_id).next.empty()) continue;
        double distance = 0.0;
        const int ahead = laneAhead(lane, map.lanes, index, distance);
        if (ahead == -1) continue;
        const std::string where = distance <= track::kJoinDistance
                                      ? " starts at its end"
                                      : " starts " + metres(distance) + " m beyond its end (lanes join within 0.5 m)";
        const std::string message = "lane " + std::to_string(lane.lane_id) + " has no next lane, but lane " +
                                    std::to_string(ahead) + where +
                                    ", running its way: a gap in the map? egomap-track's route ends there";
        // Record i of the table is lane i, which gives the line; 0 stands in when there is none.
        // Walking the lanes in table order also leaves these findings in line order.
        out.emplace_back(table.path, i < table.recordLines.size() ? table.recordLines[i] : 0, Severity::warning,
                         "lane-ends-in-gap", message, "");
    }
}

}  // namespace

LaneGraphCheck checkLaneGraph(const CheckedMap& map, const std::string& mapDir) {
    LaneGraphCheck result;
    const std::string path = mapDir + "/" + track::kLaneGraphTable;
    track::LaneGraph graph;
    if (track::laneGraphExists(path)) {
        ReaderFindings reader;
        std::vector<track::LaneGraphRow> rows;
        result.summary.fromTable = track::readLaneGraphRows(path, rows, reader);
        result.findings = reader.findings;
        std::unordered_map<int, std::size_t> laneAt;
        // Only the presence of an id is asked for later, so a repeated lane_id, for which emplace
        // keeps the first entry, does no harm.
        for (std::size_t i = 0; i < map.lanes.size(); ++i) laneAt.emplace(map.lanes[i].lane_id, i);
        unknownLanes(rows, laneAt, path, result.findings);
        // Sorting comes before the gap findings are added, since their lines belong to the lane
        // table, a different file. Being stable, it keeps the reader's finding ahead of an
        // unknown-lane one on the same line.
        std::stable_sort(result.findings.begin(), result.findings.end(),
                         [](const Finding& a, const Finding& b) { return a.line < b.line; });
        for (const track::LaneGraphRow& row : rows) graph.add(row.lane, row.relation, row.other);
    }
    // Reached with no table or with one the reader refused; in the latter case its findings stay
    // and the graph is replaced whole.
    if (!result.summary.fromTable) graph = track::inferLaneGraph(map.lanes);
    // Counted before completion, so for a table the summary leaves out relations filled in from
    // the geometry.
    result.summary.relations = graph.relations;
    // As egomap-track does: a table is completed from the geometry for lanes it gives none of a
    // relation, so a lane is in a gap only where neither joins it to the lane ahead.
    if (result.summary.fromTable) track::completeLaneGraph(graph, track::inferLaneGraph(map.lanes));
    lanesEndingInAGap(map, graph, result.findings);
    return result;
}

}  // namespace check
