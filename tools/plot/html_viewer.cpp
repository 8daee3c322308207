#include "html_viewer.h"

#include <sys/stat.h>

#include <cmath>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "arrow_glyph.h"
#include "egomap/driver/output_columns.h"
#include "egomap/map/schema.h"
#include "egomap/map/table_names.h"
#include "egomap/query/rules.h"
#include "json_text.h"
#include "lane_colours.h"
#include "run_outputs.h"
#include "table_columns.h"
#include "viewer_assets.h"

namespace egomap {

namespace {

constexpr double kCentimetres = 100;  // geometry is embedded in whole centimetres
constexpr double kFarAway = 1e9;      // metres from the origin beyond which a point is not drawn

// Where the embedded geometry is measured from: whole metres near the run (or the map), so
// that the numbers stay short and the browser's single-precision canvas stays exact enough.
struct Origin {
    double x = 0, y = 0;
};

// The ego positions decide. The map's box is used only when no frame has a finite position, and
// with neither the origin is 0, 0. Positions with x from 1000.2 to 1101.0 have their middle at
// 1050.6, which gives an origin x of 1051.
Origin originOf(const EgoPath& path, const MapTables& map) {
    Box b;
    for (const EgoFrame& f : path.frames) b.add(f.position.x, f.position.y);
    if (b.empty()) b = wholeMap(map);
    if (b.empty()) return {};
    return {std::round((b.minX + b.maxX) / 2), std::round((b.minY + b.maxY) / 2)};
}

// Ids 3 and 8 become "[3, 8]" and an empty list becomes "[]". The result is a display text, which
// writeKind embeds as a JSON string and not as an array.
std::string listText(const std::vector<int>& ids) {
    std::string text = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) text += (i ? ", " : "") + std::to_string(ids[i]);
    return text + "]";
}

// One row value: a number or a text.
struct Cell {
    // Only one of number and text counts, and isText tells which. An int fits a double exactly, so
    // ids lose nothing on the way.
    double number = 0;
    std::string text;
    bool isText = false;
    Cell(int v) : number(v) {}     // NOLINT(google-explicit-constructor): rows are brace lists
    Cell(double v) : number(v) {}  // NOLINT(google-explicit-constructor)
    Cell(const std::vector<int>& ids) : text(listText(ids)), isText(true) {}  // NOLINT(google-explicit-constructor)
};

// A point list as [x0, y0, dx1, dy1, ...] in centimetres from the origin; points that are
// not finite or far beyond any map are left out.
void writePoints(std::ostream& out, const std::vector<Point>& points, const Origin& origin) {
    out << '[';
    // The steps are taken between rounded positions, so rounding errors do not add up along a
    // line. Points at 0.104, 0.208 and 0.312 m round to 10, 21 and 31 cm and are written as 10,
    // 11, 10, which sums to 31 again; rounding each step by itself would end at 30. Starting from
    // zero makes the first pair a full position.
    long long lastX = 0, lastY = 0;
    bool first = true;
    for (const Point& p : points) {
        const double x = (p.x - origin.x), y = (p.y - origin.y);
        // This test must come before llround, whose result is unspecified for values that do not
        // fit. Within the limit the largest value is 1e11 cm, well inside a long long. A skipped
        // point leaves lastX and lastY alone, so the next step runs from the last point kept.
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kFarAway || std::fabs(y) > kFarAway) continue;
        const long long cx = std::llround(x * kCentimetres), cy = std::llround(y * kCentimetres);
        out << (first ? "" : ",") << cx - lastX << ',' << cy - lastY;
        lastX = cx, lastY = cy, first = false;
    }
    out << ']';
}

// One feature kind: its column names, and per record its values and its points.
// The columns of a table as its schema lists them, but the point list (the last), which is drawn.
template <class Record>
std::vector<std::string> rowColumns() {
    std::vector<std::string> names;
    forEachColumn<Record>([&](const auto& column) {
        if (column.kind != CellKind::coordinateList) names.emplace_back(column.name);
    });
    return names;
}

// The values of a record in those columns.
template <class Record>
std::vector<Cell> rowCells(const Record& record) {
    std::vector<Cell> cells;
    forEachColumn<Record>([&](const auto& column) {
        if constexpr (!std::is_same_v<std::decay_t<decltype(record.*column.member)>, std::vector<Point>>) {
            cells.emplace_back(record.*column.member);
        }
    });
    return cells;
}

template <class Record, class PointsFn>
void writeKind(std::ostream& out, const char* name, const char* table, const std::vector<Record>& records,
               PointsFn points, const Origin& origin) {
    const std::vector<std::string> columns = rowColumns<Record>();
    out << '"' << name << "\":{\"table\":";
    json::string(out, table);
    out << ",\"columns\":[";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        out << (i ? "," : "");
        json::string(out, columns[i]);
    }
    out << "],\"rows\":[";
    for (std::size_t r = 0; r < records.size(); ++r) {
        out << (r ? ",[" : "[");
        const std::vector<Cell> cells = rowCells(records[r]);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            out << (i ? "," : "");
            if (cells[i].isText) {
                json::string(out, cells[i].text);
            } else {
                json::number(out, cells[i].number);
            }
        }
        out << ']';
    }
    out << "],\"points\":[";
    for (std::size_t r = 0; r < records.size(); ++r) {
        out << (r ? "," : "");
        writePoints(out, points(records[r]), origin);
    }
    out << "]}";
}

void writeMap(std::ostream& out, const MapTables& m, const Origin& o) {
    out << '{';
    writeKind(
        out, "lane", kLaneTable, m.lanes, [](const LaneInfo& r) { return r.lane_coords; }, o);
    out << ',';
    writeKind(
        out, "link", kLinkTable, m.links, [](const RoadInfo& r) { return r.link_coords; }, o);
    out << ',';
    writeKind(
        out, "intersection", kIntersectionTable, m.inters, [](const InterInfo& r) { return r.inter_coords; }, o);
    out << ',';
    writeKind(
        out, "crosswalk", kCrosswalkTable, m.crosswalks, [](const CrosswalkInfo& r) { return r.cross_coords; }, o);
    out << ',';
    writeKind(
        out, "stopline", kStoplineTable, m.stoplines, [](const StoplineInfo& r) { return r.stopline_coords; }, o);
    out << ',';
    writeKind(
        out, "trafficlight", kTrafficlightTable, m.trafficlights,
        [](const TrafficlightInfo& r) { return r.trafficlight_coords; }, o);
    out << ',';
    writeKind(
        out, "sign", kSignTable, m.signs, [](const SignalInfo& r) { return r.sign_coords; }, o);
    out << ',';
    // Arrows are embedded as their glyphs, pointing the way their lane runs.
    std::map<int, const LaneInfo*> laneById;
    for (const LaneInfo& lane : m.lanes) laneById.emplace(lane.lane_id, &lane);
    writeKind(
        out, "arrow", kArrowTable, m.arrows,
        [&laneById](const ArrowInfo& r) {
            const auto lane = laneById.find(r.arrow_ref_lane);
            return arrowGlyph(r, lane == laneById.end() ? nullptr : lane->second);
        },
        o);
    out << '}';
}

// The groups of EgoMap.csv columns that one lookup fills (the columns of one record), each
// with the id cells that mean "nothing found": the placeholder's id, or -1 where the run
// writes -1.
struct ColumnGroup {
    // The id column is also the first entry of columns in every group. The ids in notFound are
    // kept as text and reach the page as JSON strings.
    const char* idColumn;
    std::vector<std::string> notFound;
    std::vector<std::string> columns;
};

std::vector<std::string> notFoundIds(ColumnSource source) {
    const std::string none = std::to_string(kMissingInt);
    switch (source) {
        case ColumnSource::lane:
            return {std::to_string(kLanePlaceholderId)};
        case ColumnSource::link:
            return {std::to_string(kLinkPlaceholderId)};
        case ColumnSource::intersection:
            return {std::to_string(kIntersectionPlaceholderId), none};
        case ColumnSource::crosswalk:
            return {std::to_string(kCrosswalkPlaceholderId), none};
        default:
            return {none};
    }
}

// One group per record in the order of the columns, its first column the id.
std::vector<ColumnGroup> columnGroups() {
    std::vector<ColumnGroup> groups;
    ColumnSource last = ColumnSource::recording;
    for (const EgoMapColumn& column : kEgoMapColumns) {
        if (column.source == ColumnSource::recording || column.source == ColumnSource::pose) continue;
        if (groups.empty() || column.source != last) groups.push_back({column.name, notFoundIds(column.source), {}});
        groups.back().columns.emplace_back(column.name);
        last = column.source;
    }
    return groups;
}

void writeStrings(std::ostream& out, const std::vector<std::string>& texts) {
    out << '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
        out << (i ? "," : "");
        json::string(out, texts[i]);
    }
    out << ']';
}

std::vector<Point> points(const std::vector<Vec2>& p) {
    std::vector<Point> q;
    q.reserve(p.size());
    for (const Vec2& x : p) q.emplace_back(x.x, x.y, 0.0);
    return q;
}

// The three lines of an export are encoded separately, each starting again from the origin, so one
// can be decoded without the others. simFrame is a double and goes through json::number, while the
// lane id is an int and can be streamed directly.
void writeExports(std::ostream& out, const std::vector<LaneExport>& exports, const Origin& o) {
    out << '[';
    for (std::size_t i = 0; i < exports.size(); ++i) {
        const LaneExport& e = exports[i];
        out << (i ? "," : "") << "{\"simFrame\":";
        json::number(out, e.simFrame);
        out << ",\"lane\":" << e.laneId << ",\"centre\":";
        writePoints(out, points(e.centre), o);
        out << ",\"left\":";
        writePoints(out, points(e.left), o);
        out << ",\"right\":";
        writePoints(out, points(e.right), o);
        out << '}';
    }
    out << ']';
}

// EgoTrack.csv of the recording, when it has one (written by egomap-track).
std::string trackPath(const std::string& dataDir) {
    const std::string path = dataDir + "/EgoTrack.csv";
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? path : "";
}

void writeData(std::ostream& out, const MapTables& map, const std::string& dataDir, const std::string& track) {
    EgoPath path;
    std::vector<LaneExport> exports;
    for (const OutputProblem& p :
         {readEgoPath(dataDir + "/EgoMap.csv", path), readLaneExports(dataDir + "/LaneMap.csv", exports)}) {
        if (!p.note.empty()) std::cerr << "egomap-plot: " << p.note << std::endl;
    }
    const Origin origin = originOf(path, map);
    const LaneColours colours(path, exports);

    out << "{\"origin\":[";
    json::number(out, origin.x);
    out << ',';
    json::number(out, origin.y);
    out << "],\"dataDir\":";
    json::string(out, dataDir);
    out << ",\"palette\":";
    writeStrings(out, kLanePalette);
    out << ",\"offMapColour\":";
    json::string(out, kOffMapColour);
    out << ",\"lanePlaceholder\":" << kLanePlaceholderId << ",\"laneColours\":[";
    for (std::size_t i = 0; i < colours.order().size(); ++i) {
        const int lane = colours.order()[i];
        out << (i ? "," : "") << lane << ',';
        json::string(out, colours.of(lane));
    }
    out << "],\"notFound\":[";
    const std::vector<ColumnGroup> groups = columnGroups();
    for (std::size_t i = 0; i < groups.size(); ++i) {
        out << (i ? "," : "") << "{\"id\":";
        json::string(out, groups[i].idColumn);
        out << ",\"values\":";
        writeStrings(out, groups[i].notFound);
        out << ",\"columns\":";
        writeStrings(out, groups[i].columns);
        out << '}';
    }
    out << "],\"map\":";
    writeMap(out, map, origin);
    out << ",\"ego\":";
    writeEncodedTable(out, encodeTable(dataDir + "/EgoMap.csv"));
    out << ",\"exports\":";
    writeExports(out, exports, origin);
    if (!track.empty()) {
        const EncodedTable table = encodeTable(track);
        if (!table.readable) std::cerr << "egomap-plot: cannot read " << track << std::endl;
        out << ",\"track\":";
        writeEncodedTable(out, table);
    }
    out << '}';
}

// The script: the viewer's, with the part that shows EgoTrack.csv in place of its marker line
// when the recording has one; without, the marker line is dropped and the page is the one of
// a viewer that knows nothing of tracking.
std::string viewerScript(bool tracked) {
    std::string script = kViewerJs;
    const std::size_t marker = script.find("@EGOMAP_TRACK@");
    const std::size_t start = script.rfind('\n', marker) + 1, end = script.find('\n', marker) + 1;
    script.replace(start, end - start, tracked ? kViewerTrackJs : "");
    return script;
}

}  // namespace

// The page is the template with the data and the script put in at their markers.
void writeHtmlViewer(std::ostream& out, const MapTables& map, const std::string& dataDir) {
    const std::string page = kViewerHtml;
    const std::string dataMarker = "@EGOMAP_DATA@", scriptMarker = "@EGOMAP_SCRIPT@";
    const std::size_t data = page.find(dataMarker), script = page.find(scriptMarker);
    const std::string track = trackPath(dataDir);
    out << page.substr(0, data);
    writeData(out, map, dataDir, track);
    out << page.substr(data + dataMarker.size(), script - data - dataMarker.size());
    out << viewerScript(!track.empty());
    out << page.substr(script + scriptMarker.size());
}

}  // namespace egomap
