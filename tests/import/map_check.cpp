/*
 * Loads the eight tables of a map folder through egomap's own readers, then judges the records
 * only if no reader left a message. One generic check runs over the tables in turn, adding to a
 * shared record total, and a small helper keeps the earliest fault found. The total is compared
 * with the rows of egomap_ids.csv last, because it is complete only once each table has passed. A
 * separate scan goes by file names alone and finds what an unfinished import left in the folder or
 * beside it.
 */
#include "import/map_check.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "egomap/map/message_sink.h"
#include "egomap/map/table_names.h"
#include "egomap/map/table_readers.h"

namespace egomap::test {

namespace {

using egomap::ArrowInfo;
using egomap::CrosswalkInfo;
using egomap::InterInfo;
using egomap::LaneInfo;
using egomap::Point;
using egomap::RoadInfo;
using egomap::SignalInfo;
using egomap::StoplineInfo;
using egomap::TrafficlightInfo;

// Looks at x and y only. An empty list passes, so checkTable tests for emptiness itself.
bool finite(const std::vector<Point>& points) {
    for (const Point& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

// Id and Points are callables that fetch the id and the points, so one check serves record types
// whose fields have different names. It returns at the first bad record, before the table is added
// to count.
template <class Record, class Id, class Points>
std::string checkTable(const std::vector<Record>& records, const char* table, Id id, Points points,
                       std::size_t& count) {
    // Fresh for each table: a lane and a traffic light may share an id, two lanes may not.
    std::set<int> seen;
    for (const Record& r : records) {
        if (id(r) <= 0 || !seen.insert(id(r)).second) return std::string(table) + ": id not positive or not unique";
        if (!finite(points(r)) || points(r).empty()) return std::string(table) + ": no points or not finite";
    }
    count += records.size();
    return "";
}

// Counts the lines after the header: a header and 12 lines give 12. A file that cannot be opened
// gives 0, like one with a header alone.
std::size_t idMapRows(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::size_t rows = 0;
    bool header = true;
    while (std::getline(in, line)) {
        if (header) {
            header = false;
            continue;
        }
        ++rows;
    }
    return rows;
}

}  // namespace

MapCheck checkImportedMap(const std::string& dir) {
    MapCheck check;
    egomap::MessageLog messages;
    std::vector<RoadInfo> links;
    std::vector<LaneInfo> lanes;
    std::vector<InterInfo> inters;
    std::vector<CrosswalkInfo> crosswalks;
    std::vector<StoplineInfo> stoplines;
    std::vector<TrafficlightInfo> lights;
    std::vector<SignalInfo> signs;
    std::vector<ArrowInfo> arrows;
    links = egomap::readRoadsFromCSV(dir + "/" + egomap::kLinkTable, messages);
    lanes = egomap::readLanesFromCSV(dir + "/" + egomap::kLaneTable, messages);
    inters = egomap::readIntersectionsFromCSV(dir + "/" + egomap::kIntersectionTable, messages);
    crosswalks = egomap::readCrosswalksFromCSV(dir + "/" + egomap::kCrosswalkTable, messages);
    stoplines = egomap::readStopLinesFromCSV(dir + "/" + egomap::kStoplineTable, messages);
    lights = egomap::readTrafficlightsFromCSV(dir + "/" + egomap::kTrafficlightTable, messages);
    signs = egomap::readSignalsFromCSV(dir + "/" + egomap::kSignTable, messages);
    arrows = egomap::readArrowsFromCSV(dir + "/" + egomap::kArrowTable, messages);
    if (!messages.messages.empty()) {
        check.problem = "the readers wrote: " + messages.messages.front().text;
        return check;
    }
    std::size_t n = 0;
    std::string p;
    // An empty string means no fault, so a later good table cannot wipe out an earlier finding.
    auto first = [&p](const std::string& found) {
        if (p.empty()) p = found;
    };
    first(checkTable(
        links, "link", [](const RoadInfo& r) { return r.link_id; }, [](const RoadInfo& r) { return r.link_coords; },
        n));
    first(checkTable(
        lanes, "lane", [](const LaneInfo& r) { return r.lane_id; }, [](const LaneInfo& r) { return r.lane_coords; },
        n));
    for (const LaneInfo& l : lanes)
        if (!std::isfinite(l.lane_length) || !std::isfinite(l.lane_width)) first("lane: a number not finite");
    first(checkTable(
        inters, "intersection", [](const InterInfo& r) { return r.inter_id; },
        [](const InterInfo& r) { return r.inter_coords; }, n));
    first(checkTable(
        crosswalks, "crosswalk", [](const CrosswalkInfo& r) { return r.cross_id; },
        [](const CrosswalkInfo& r) { return r.cross_coords; }, n));
    first(checkTable(
        stoplines, "stopline", [](const StoplineInfo& r) { return r.stopline_id; },
        [](const StoplineInfo& r) { return r.stopline_coords; }, n));
    first(checkTable(
        lights, "trafficlight", [](const TrafficlightInfo& r) { return r.trafficlight_id; },
        [](const TrafficlightInfo& r) { return r.trafficlight_coords; }, n));
    first(checkTable(
        signs, "sign", [](const SignalInfo& r) { return r.sign_id; }, [](const SignalInfo& r) { return r.sign_coords; },
        n));
    first(checkTable(
        arrows, "arrow", [](const ArrowInfo& r) { return r.arrow_id; },
        [](const ArrowInfo& r) { return r.arrow_coords; }, n));
    // A faulty table is missing from n, so comparing after a fault would add a false mismatch: 10
    // good links and 4 lanes with a repeated id leave n at 10 against 14 rows.
    if (p.empty() && idMapRows(dir + "/egomap_ids.csv") != n)
        p = "egomap_ids.csv holds " + std::to_string(idMapRows(dir + "/egomap_ids.csv")) + " rows for " +
            std::to_string(n) + " records";
    check.problem = p;
    // After a fault in a table this is the sum of the tables that passed, not of all that were
    // read.
    check.records = n;
    return check;
}

bool hasTemporaryFiles(const std::string& dir) {
    std::error_code ec;
    // With the error code, a folder that cannot be opened yields no entries instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().filename().string().find(".tmp") != std::string::npos) return true;
    // Works on the text of the path alone, so a symbolic link is not followed.
    const std::filesystem::path folder = std::filesystem::path(dir).lexically_normal();
    const std::string beside = "." + folder.filename().string() + ".egomap-import";
    for (const auto& entry : std::filesystem::directory_iterator(folder.parent_path(), ec))
        if (entry.path().filename().string().rfind(beside, 0) == 0) return true;
    return false;
}

}  // namespace egomap::test
