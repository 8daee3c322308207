// The lane graph: which lane continues which, and which lanes lie beside each other.
// Written by the importers as hd_lane_graph.csv (lane_id,relation,other_lane_id) from the
// source topology; for a map without that table it is inferred from the lanes' geometry.
// The run does not read it; tracking and "what comes next" do.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "egomap/map/message_sink.h"
#include "egomap/map/records.h"

namespace egomap::track {

inline constexpr char kLaneGraphTable[] = "hd_lane_graph.csv";

// The codes of the reader's messages: a header without the three columns (the table is then
// not used), a row that is not a lane id, a relation and a lane id (left out), a table that is
// there but cannot be read (not used).
inline constexpr char kLaneGraphBadHeader[] = "lane-graph-bad-header";
inline constexpr char kLaneGraphBadRow[] = "lane-graph-bad-row";
inline constexpr char kLaneGraphUnreadable[] = "lane-graph-unreadable";

// A lane continues another when its first vertex lies this close (metres) to the other's last
// one, and its heading there turns by at most kJoinTurn (radians).
inline constexpr double kJoinDistance = 0.5;
inline constexpr double kJoinTurn = 3.141592653589793 / 4;

enum class Relation { next, left, right, opposite };

// The relations of one lane, each list in the order the table (or the inference) gave them.
struct LaneNeighbours {
    std::vector<int> next;      // lanes that continue this one
    std::vector<int> left;      // beside it on the left, same direction
    std::vector<int> right;     // beside it on the right, same direction
    std::vector<int> opposite;  // beside it on the left, running the other way
};

struct LaneGraph {
    std::unordered_map<int, LaneNeighbours> lanes;
    std::size_t relations = 0;

    void add(int lane, Relation relation, int other);
    // The neighbours of a lane; an empty set for a lane the graph does not know.
    const LaneNeighbours& of(int lane) const;
    bool related(int lane, Relation relation, int other) const;
};

const char* relationName(Relation relation);

// The heading of a line at its start or its end, taken over its first or last 2 m (half the
// line when shorter): a short end segment, as a resampled curve often has, would turn it by
// chance. False for a line without length.
bool endHeading(const std::vector<Point>& line, bool atStart, double& heading);
bool parseRelation(const std::string& word, Relation& relation);

// One relation of hd_lane_graph.csv and the physical line it is on.
struct LaneGraphRow {
    std::size_t line = 0;
    int lane = 0;
    Relation relation = Relation::next;
    int other = 0;
};

// Whether there is anything at the path of hd_lane_graph.csv.
bool laneGraphExists(const std::string& path);

// Reads the rows of hd_lane_graph.csv. Returns false when the file is not there, cannot be
// read or its header lacks a column (the last two are reported); a row that cannot be read is
// reported to the sink with its line and left out.
bool readLaneGraphRows(const std::string& path, std::vector<LaneGraphRow>& rows, MessageSink& sink);

// Reads hd_lane_graph.csv as a graph, as readLaneGraphRows reads it.
bool readLaneGraph(const std::string& path, LaneGraph& graph, MessageSink& sink);

// The graph the lanes' geometry implies: a lane whose first vertex lies within 0.5 m of
// another's last vertex, continuing its heading within 45 degrees (each taken over the first
// or last 2 m), is its next; lanes of one
// link whose centre lines run parallel about one lane width apart are side neighbours;
// a lane running the other way about one width to the left is the opposite lane.
LaneGraph inferLaneGraph(const std::vector<LaneInfo>& lanes);

// Adds to `graph` what `inferred` relates a lane by where `graph` gives that lane no relation of
// that kind (a source without lane links, lanes of two roads beside each other); returns how
// many relations it added.
std::size_t completeLaneGraph(LaneGraph& graph, const LaneGraph& inferred);

// Writes the graph as the table, rows ordered by lane id, relation and other lane id.
void writeLaneGraph(const LaneGraph& graph, const std::string& path);

}  // namespace egomap::track
