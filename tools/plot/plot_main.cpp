// egomap-plot <mapCsv_path> <csv_data_path> <out.svg>
// A quick look at a run: the map around the ego path, the path coloured by the lane it was
// matched to, the lanes exported to LaneMap.csv, a legend and a scale bar, as one SVG file.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "egomap/map/records.h"
#include "egomap/map/table_names.h"
#include "egomap/map/table_readers.h"
#include "egomap/query/rules.h"
#include "run_outputs.h"
#include "svg.h"

using namespace egomap;

namespace {

constexpr int kUsage = 1;
constexpr int kFailed = 2;

// Picture layout in pixels.
constexpr double kDrawSize = 900;  // the longer side of the map area
constexpr double kMargin = 20;
constexpr double kTitleHeight = 36;
constexpr double kLegendWidth = 250;
constexpr double kLegendRow = 20;
constexpr double kMinViewMetres = 40;  // a picture of a standing vehicle still shows its lane
constexpr double kPadMetres = 25;      // map shown around the ego path

// Colours of the ego path, one per matched lane in order of first appearance.
const std::vector<std::string> kLaneColours = {"#1f77b4", "#9467bd", "#8c564b", "#e377c2", "#17becf",
                                               "#bcbd22", "#393b79", "#637939", "#843c39", "#7b4173"};
constexpr std::size_t kLegendLanes = 8;

struct Box {
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    bool empty() const { return minX > maxX; }
    void add(double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    bool meets(const Box& o) const {
        return !empty() && !o.empty() && minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY;
    }
};

Box boxOf(const std::vector<Point>& points) {
    Box b;
    for (const Point& p : points) b.add(p.x, p.y);
    return b;
}

// Map metres (y up) to picture pixels (y down) inside the map area.
struct View {
    Box area;
    double scale = 1;
    double left = kMargin;
    double top = kMargin + kTitleHeight;
    double width() const { return (area.maxX - area.minX) * scale; }
    double height() const { return (area.maxY - area.minY) * scale; }
    svg::Pixel at(double x, double y) const {
        return {left + (x - area.minX) * scale, top + (area.maxY - y) * scale};
    }
};

View makeView(Box area) {
    // Grow a thin or empty box around its centre so the picture has a sensible shape.
    auto widen = [](double& lo, double& hi) {
        if (hi - lo >= kMinViewMetres) return;
        const double mid = (lo + hi) / 2;
        lo = mid - kMinViewMetres / 2;
        hi = mid + kMinViewMetres / 2;
    };
    widen(area.minX, area.maxX);
    widen(area.minY, area.maxY);
    View view;
    view.area = area;
    view.scale = kDrawSize / std::max(area.maxX - area.minX, area.maxY - area.minY);
    return view;
}

std::vector<svg::Pixel> pixels(const View& view, const std::vector<Point>& points) {
    std::vector<svg::Pixel> out;
    for (const Point& p : points)
        if (std::isfinite(p.x) && std::isfinite(p.y)) out.push_back(view.at(p.x, p.y));
    return out;
}

std::vector<svg::Pixel> pixels(const View& view, const std::vector<PlanePoint>& points) {
    std::vector<svg::Pixel> out;
    out.reserve(points.size());
    for (const PlanePoint& p : points) out.push_back(view.at(p.x, p.y));
    return out;
}

// The left and right edges of a lane, half its width to either side of the centre line,
// turned at each vertex by the direction from the previous to the next vertex.
void laneEdges(const LaneInfo& lane, std::vector<Point>& left, std::vector<Point>& right) {
    const std::vector<Point>& c = lane.lane_coords;
    const double h = lane.lane_width / 2;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const Point& a = c[i == 0 ? 0 : i - 1];
        const Point& b = c[i + 1 < c.size() ? i + 1 : i];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length = std::sqrt(dx * dx + dy * dy);
        if (!(length > 0) || !std::isfinite(h)) continue;
        left.emplace_back(c[i].x - h * dy / length, c[i].y + h * dx / length, 0.0);
        right.emplace_back(c[i].x + h * dy / length, c[i].y - h * dx / length, 0.0);
    }
}

std::string plural(std::size_t n, const std::string& word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// The map tables, each read only when its file is there (a run needs seven of the eight;
// the picture draws whatever the folder holds).
struct MapTables {
    std::vector<RoadInfo> links;
    std::vector<LaneInfo> lanes;
    std::vector<InterInfo> inters;
    std::vector<CrosswalkInfo> crosswalks;
    std::vector<StoplineInfo> stoplines;
    std::vector<TrafficlightInfo> trafficlights;
    std::vector<SignalInfo> signs;
    std::vector<ArrowInfo> arrows;
};

template <class Reader>
auto readIfPresent(const std::string& path, Reader reader) -> decltype(reader(path, standardErrorSink())) {
    if (!std::ifstream(path)) {
        std::cerr << "egomap-plot: no table " << path << ", not drawn" << std::endl;
        return {};
    }
    return reader(path, standardErrorSink());
}

MapTables readMap(const std::string& dir) {
    MapTables m;
    m.links = readIfPresent(dir + "/" + kLinkTable, readRoadsFromCSV);
    m.lanes = readIfPresent(dir + "/" + kLaneTable, readLanesFromCSV);
    m.inters = readIfPresent(dir + "/" + kIntersectionTable, readIntersectionsFromCSV);
    m.crosswalks = readIfPresent(dir + "/" + kCrosswalkTable, readCrosswalksFromCSV);
    m.stoplines = readIfPresent(dir + "/" + kStoplineTable, readStopLinesFromCSV);
    m.trafficlights = readIfPresent(dir + "/" + kTrafficlightTable, readTrafficlightsFromCSV);
    m.signs = readIfPresent(dir + "/" + kSignTable, readSignalsFromCSV);
    m.arrows = readIfPresent(dir + "/" + kArrowTable, readArrowsFromCSV);
    return m;
}

Box wholeMap(const MapTables& m) {
    Box b;
    auto addAll = [&b](const std::vector<Point>& points) {
        for (const Point& p : points) b.add(p.x, p.y);
    };
    for (const auto& r : m.links) addAll(r.link_coords);
    for (const auto& r : m.lanes) addAll(r.lane_coords);
    for (const auto& r : m.inters) addAll(r.inter_coords);
    for (const auto& r : m.crosswalks) addAll(r.cross_coords);
    for (const auto& r : m.stoplines) addAll(r.stopline_coords);
    for (const auto& r : m.trafficlights) addAll(r.trafficlight_coords);
    for (const auto& r : m.signs) addAll(r.sign_coords);
    for (const auto& r : m.arrows) addAll(r.arrow_coords);
    return b;
}

// The lane colours, given in order of first appearance on the path and then in the exports.
class LaneColours {
public:
    const std::string& of(int laneId) {
        static const std::string kOffMap = "#000000";
        if (isLanePlaceholder(laneId)) return kOffMap;
        auto found = index_.find(laneId);
        if (found == index_.end()) {
            found = index_.emplace(laneId, order_.size()).first;
            order_.push_back(laneId);
        }
        return kLaneColours[found->second % kLaneColours.size()];
    }
    const std::vector<int>& order() const { return order_; }

private:
    std::map<int, std::size_t> index_;
    std::vector<int> order_;
};

// A marker centred on a point: a circle, or a diamond for signs.
void circle(svg::Writer& out, svg::Pixel p, double r, const svg::Attributes& style) {
    svg::Attributes a = {{"cx", svg::number(p.x)}, {"cy", svg::number(p.y)}, {"r", svg::number(r)}};
    a.insert(a.end(), style.begin(), style.end());
    out.element("circle", a);
}

std::vector<svg::Pixel> diamond(svg::Pixel p, double r) {
    return {{p.x, p.y - r}, {p.x + r, p.y}, {p.x, p.y + r}, {p.x - r, p.y}};
}

void polyline(svg::Writer& out, const std::vector<svg::Pixel>& p, const svg::Attributes& style) {
    svg::Attributes a = {{"points", svg::points(p)}};
    a.insert(a.end(), style.begin(), style.end());
    out.element("polyline", a);
}

void polygon(svg::Writer& out, const std::vector<svg::Pixel>& p, const svg::Attributes& style) {
    svg::Attributes a = {{"points", svg::points(p)}};
    a.insert(a.end(), style.begin(), style.end());
    out.element("polygon", a);
}

// Opens one feature's group with its tooltip.
void feature(svg::Writer& out, const std::string& cssClass, const std::string& title) {
    out.open("g", {{"class", cssClass}});
    out.title(title);
}

void drawMap(svg::Writer& out, const View& view, const MapTables& m, const EgoPath& path) {
    out.open("g", {{"id", "lanes"}});
    for (const LaneInfo& lane : m.lanes) {
        if (!boxOf(lane.lane_coords).meets(view.area)) continue;
        std::vector<Point> left, right;
        laneEdges(lane, left, right);
        feature(out, "lane", "lane " + std::to_string(lane.lane_id) + ", width " + svg::number(lane.lane_width) + " m");
        std::vector<svg::Pixel> band = pixels(view, left);
        const std::vector<svg::Pixel> back = pixels(view, right);
        band.insert(band.end(), back.rbegin(), back.rend());
        if (!band.empty()) polygon(out, band, {{"fill", "#e8e8e8"}, {"stroke", "none"}});
        const svg::Attributes edge = {{"fill", "none"}, {"stroke", "#8c8c8c"}, {"stroke-width", "1"}};
        polyline(out, pixels(view, left), edge);
        polyline(out, pixels(view, right), edge);
        polyline(out, pixels(view, lane.lane_coords),
                 {{"fill", "none"}, {"stroke", "#b0b0b0"}, {"stroke-width", "0.8"}, {"stroke-dasharray", "4 4"}});
        out.close();
    }
    out.close();

    out.open("g", {{"id", "intersections"}});
    for (const InterInfo& r : m.inters) {
        if (!boxOf(r.inter_coords).meets(view.area)) continue;
        feature(out, "intersection", "intersection " + std::to_string(r.inter_id));
        polygon(out, pixels(view, r.inter_coords),
                {{"fill", "#ffd84d"}, {"fill-opacity", "0.3"}, {"stroke", "#d4a300"}, {"stroke-width", "1"}});
        out.close();
    }
    out.close();

    out.open("g", {{"id", "links"}});
    for (const RoadInfo& r : m.links) {
        if (!boxOf(r.link_coords).meets(view.area)) continue;
        feature(out, "link", "link " + std::to_string(r.link_id));
        polyline(out, pixels(view, r.link_coords),
                 {{"fill", "none"}, {"stroke", "#4f86c6"}, {"stroke-width", "1.5"}, {"stroke-opacity", "0.8"}, {"stroke-dasharray", "10 4"}});
        out.close();
    }
    out.close();

    out.open("g", {{"id", "crosswalks"}});
    for (const CrosswalkInfo& r : m.crosswalks) {
        if (!boxOf(r.cross_coords).meets(view.area)) continue;
        feature(out, "crosswalk", "crosswalk " + std::to_string(r.cross_id));
        polygon(out, pixels(view, r.cross_coords),
                {{"fill", "url(#zebra)"}, {"stroke", "#555555"}, {"stroke-width", "1"}});
        out.close();
    }
    out.close();

    out.open("g", {{"id", "arrows"}});
    for (const ArrowInfo& r : m.arrows) {
        if (!boxOf(r.arrow_coords).meets(view.area)) continue;
        feature(out, "arrow", "arrow " + std::to_string(r.arrow_id) + " on lane " + std::to_string(r.arrow_ref_lane));
        polygon(out, pixels(view, r.arrow_coords), {{"fill", "#ffffff"}, {"stroke", "#606060"}, {"stroke-width", "1"}});
        out.close();
    }
    out.close();

    out.open("g", {{"id", "stoplines"}});
    for (const StoplineInfo& r : m.stoplines) {
        if (!boxOf(r.stopline_coords).meets(view.area)) continue;
        const bool matched = path.stoplines.count(r.stopline_id) > 0;
        feature(out, matched ? "stopline matched" : "stopline",
                "stop line " + std::to_string(r.stopline_id) + (matched ? " (in EgoMap.csv)" : ""));
        polyline(out, pixels(view, r.stopline_coords),
                 {{"fill", "none"}, {"stroke", "#d62728"}, {"stroke-width", matched ? "5" : "3"}});
        out.close();
    }
    out.close();

    out.open("g", {{"id", "trafficlights"}});
    for (const TrafficlightInfo& r : m.trafficlights) {
        if (!boxOf(r.trafficlight_coords).meets(view.area)) continue;
        const std::vector<svg::Pixel> p = pixels(view, r.trafficlight_coords);
        if (p.empty()) continue;
        const bool matched = path.trafficlights.count(r.trafficlight_id) > 0;
        feature(out, matched ? "trafficlight matched" : "trafficlight",
                "traffic light " + std::to_string(r.trafficlight_id) + (matched ? " (in EgoMap.csv)" : ""));
        if (p.size() > 1) polyline(out, p, {{"fill", "none"}, {"stroke", "#2ca02c"}, {"stroke-width", "2"}});
        circle(out, p.front(), matched ? 6 : 4,
               {{"fill", "#2ca02c"}, {"stroke", matched ? "#000000" : "#ffffff"}, {"stroke-width", matched ? "2" : "1"}});
        out.close();
    }
    out.close();

    out.open("g", {{"id", "signs"}});
    for (const SignalInfo& r : m.signs) {
        if (!boxOf(r.sign_coords).meets(view.area)) continue;
        const std::vector<svg::Pixel> p = pixels(view, r.sign_coords);
        if (p.empty()) continue;
        const bool matched = path.signs.count(r.sign_id) > 0;
        feature(out, matched ? "sign matched" : "sign",
                "sign " + std::to_string(r.sign_id) + " type " + std::to_string(r.sign_type) +
                    (matched ? " (in EgoMap.csv)" : ""));
        polygon(out, diamond(p.front(), matched ? 7 : 5),
                {{"fill", "#ff7f0e"}, {"stroke", matched ? "#000000" : "#ffffff"}, {"stroke-width", matched ? "2" : "1"}});
        out.close();
    }
    out.close();
}

void drawLaneExports(svg::Writer& out, const View& view, const std::vector<LaneExport>& exports,
                     LaneColours& colours) {
    out.open("g", {{"id", "lanemap"}});
    for (const LaneExport& e : exports) {
        const std::string& colour = colours.of(e.laneId);
        feature(out, "lane-export", "LaneMap.csv: lane " + std::to_string(e.laneId) + " exported at frame " +
                                        svg::number(e.simFrame));
        const svg::Attributes edge = {{"fill", "none"}, {"stroke", colour}, {"stroke-width", "2"},
                                      {"stroke-dasharray", "6 3"}};
        polyline(out, pixels(view, e.left), edge);
        polyline(out, pixels(view, e.right), edge);
        for (const svg::Pixel& p : pixels(view, e.centre)) circle(out, p, 1.5, {{"fill", colour}});
        out.close();
    }
    out.close();
}

void drawEgoPath(svg::Writer& out, const View& view, const EgoPath& path, LaneColours& colours) {
    out.open("g", {{"id", "ego-path"}});
    // One polyline per run of frames on the same lane; each run starts where the last ended.
    std::size_t start = 0;
    while (start < path.frames.size()) {
        std::size_t end = start;
        while (end + 1 < path.frames.size() && path.frames[end + 1].laneId == path.frames[start].laneId) ++end;
        const int laneId = path.frames[start].laneId;
        std::vector<svg::Pixel> p;
        if (start > 0) p.push_back(view.at(path.frames[start - 1].position.x, path.frames[start - 1].position.y));
        for (std::size_t i = start; i <= end; ++i) p.push_back(view.at(path.frames[i].position.x, path.frames[i].position.y));
        if (p.size() == 1) p.push_back(p.front());  // a single frame still shows as a dot
        feature(out, "ego-run", "ego on lane " + std::to_string(laneId) + ", frames " +
                                    svg::number(path.frames[start].simFrame) + " to " + svg::number(path.frames[end].simFrame));
        svg::Attributes style = {{"fill", "none"}, {"stroke", colours.of(laneId)}, {"stroke-width", "3.5"},
                                 {"stroke-linecap", "round"}, {"stroke-linejoin", "round"}};
        if (isLanePlaceholder(laneId)) style.push_back({"stroke-dasharray", "2 5"});
        polyline(out, p, style);
        out.close();
        start = end + 1;
    }
    if (!path.frames.empty()) {
        const EgoFrame& first = path.frames.front();
        const EgoFrame& last = path.frames.back();
        feature(out, "ego-start", "start, frame " + svg::number(first.simFrame));
        circle(out, view.at(first.position.x, first.position.y), 6,
               {{"fill", "#ffffff"}, {"stroke", "#000000"}, {"stroke-width", "2"}});
        out.close();
        feature(out, "ego-end", "end, frame " + svg::number(last.simFrame));
        circle(out, view.at(last.position.x, last.position.y), 6, {{"fill", "#000000"}});
        out.close();
    }
    out.close();
}

// A scale bar of a round length (1, 2 or 5 times a power of ten) near a fifth of the width.
void drawScaleBar(svg::Writer& out, const View& view) {
    const double wanted = view.width() / 5 / view.scale;
    const double decade = std::pow(10.0, std::floor(std::log10(wanted)));
    double metres = decade;
    for (double step : {2.0, 5.0})
        if (decade * step <= wanted) metres = decade * step;
    const double length = metres * view.scale;
    const double x = view.left + 12, y = view.top + view.height() - 16;
    out.open("g", {{"id", "scale-bar"}});
    out.element("rect", {{"x", svg::number(x - 6)}, {"y", svg::number(y - 22)}, {"width", svg::number(length + 12)},
                         {"height", "30"}, {"fill", "#ffffff"}, {"fill-opacity", "0.8"}});
    polyline(out, {{x, y - 5}, {x, y}, {x + length, y}, {x + length, y - 5}},
             {{"fill", "none"}, {"stroke", "#000000"}, {"stroke-width", "2"}});
    char label[32];
    std::snprintf(label, sizeof label, "%g m", metres);
    out.element("text", {{"x", svg::number(x + length / 2)}, {"y", svg::number(y - 8)}, {"text-anchor", "middle"},
                         {"font-size", "12"}},
                label);
    out.close();
}

struct LegendEntry {
    enum Kind { Line, DashedLine, Fill, Dot, Diamond } kind;
    std::string colour;
    std::string label;
};

void drawLegend(svg::Writer& out, double x, double y, const std::vector<LegendEntry>& entries) {
    out.open("g", {{"id", "legend"}, {"font-size", "12"}});
    out.element("rect", {{"x", svg::number(x)}, {"y", svg::number(y)}, {"width", svg::number(kLegendWidth - kMargin)},
                         {"height", svg::number(entries.size() * kLegendRow + 16)}, {"fill", "#ffffff"},
                         {"stroke", "#cccccc"}});
    double row = y + 8 + kLegendRow / 2;
    for (const LegendEntry& e : entries) {
        const double sx = x + 10, sw = 28;
        out.open("g", {{"class", "legend-entry"}});
        switch (e.kind) {
            case LegendEntry::Line:
            case LegendEntry::DashedLine: {
                svg::Attributes style = {{"fill", "none"}, {"stroke", e.colour}, {"stroke-width", "3"}};
                if (e.kind == LegendEntry::DashedLine) style.push_back({"stroke-dasharray", "6 3"});
                polyline(out, {{sx, row}, {sx + sw, row}}, style);
                break;
            }
            case LegendEntry::Fill:
                out.element("rect", {{"x", svg::number(sx)}, {"y", svg::number(row - 6)}, {"width", svg::number(sw)},
                                     {"height", "12"}, {"fill", e.colour}, {"stroke", "#808080"}});
                break;
            case LegendEntry::Dot: circle(out, {sx + sw / 2, row}, 5, {{"fill", e.colour}}); break;
            case LegendEntry::Diamond: polygon(out, diamond({sx + sw / 2, row}, 6), {{"fill", e.colour}}); break;
        }
        out.element("text", {{"x", svg::number(sx + sw + 8)}, {"y", svg::number(row + 4)}}, e.label);
        out.close();
        row += kLegendRow;
    }
    out.close();
}

std::vector<LegendEntry> legendEntries(const EgoPath& path, const std::vector<LaneExport>& exports,
                                       LaneColours& colours) {
    std::vector<LegendEntry> entries = {
        {LegendEntry::Fill, "#e8e8e8", "lane (map)"},
        {LegendEntry::DashedLine, "#4f86c6", "link (map)"},
        {LegendEntry::Fill, "#fff0b3", "intersection"},
        {LegendEntry::Fill, "#bbbbbb", "crosswalk"},
        {LegendEntry::Line, "#d62728", "stop line"},
        {LegendEntry::Dot, "#2ca02c", "traffic light"},
        {LegendEntry::Diamond, "#ff7f0e", "sign"},
        {LegendEntry::Fill, "#ffffff", "lane arrow"},
    };
    bool offMap = false;
    std::size_t shown = 0;
    for (int laneId : colours.order()) {
        if (shown++ < kLegendLanes) entries.push_back({LegendEntry::Line, colours.of(laneId), "ego on lane " + std::to_string(laneId)});
    }
    if (shown > kLegendLanes)
        entries.push_back({LegendEntry::Line, "#ffffff", "ego on " + plural(shown - kLegendLanes, "more lane")});
    for (const EgoFrame& f : path.frames) offMap = offMap || isLanePlaceholder(f.laneId);
    if (offMap) entries.push_back({LegendEntry::DashedLine, "#000000", "ego with no lane near (50000)"});
    if (!exports.empty()) entries.push_back({LegendEntry::DashedLine, "#555555", "LaneMap.csv boundaries"});
    entries.push_back({LegendEntry::Dot, "#000000", "ego end (start: ring)"});
    return entries;
}

int plot(const std::string& mapDir, const std::string& dataDir, const std::string& outPath) {
    const MapTables map = readMap(mapDir);
    EgoPath path;
    std::vector<LaneExport> exports;
    for (const OutputProblem& p : {readEgoPath(dataDir + "/EgoMap.csv", path),
                                   readLaneExports(dataDir + "/LaneMap.csv", exports)}) {
        if (!p.note.empty()) std::cerr << "egomap-plot: " << p.note << std::endl;
    }

    // Show the surroundings of what the run wrote; without any of it, the whole map.
    Box area;
    for (const EgoFrame& f : path.frames) area.add(f.position.x, f.position.y);
    for (const LaneExport& e : exports)
        for (const auto* points : {&e.left, &e.right})
            for (const PlanePoint& p : *points) area.add(p.x, p.y);
    if (area.empty()) {
        area = wholeMap(map);
    } else {
        area.minX -= kPadMetres, area.minY -= kPadMetres, area.maxX += kPadMetres, area.maxY += kPadMetres;
    }
    if (area.empty()) area.add(0, 0);
    const View view = makeView(area);

    LaneColours colours;
    for (const EgoFrame& f : path.frames) colours.of(f.laneId);
    for (const LaneExport& e : exports) colours.of(e.laneId);
    const std::vector<LegendEntry> legend = legendEntries(path, exports, colours);

    std::ofstream file(outPath);
    if (!file) {
        std::cerr << "egomap-plot: cannot write " << outPath << std::endl;
        return kFailed;
    }
    const double legendHeight = legend.size() * kLegendRow + 16;
    const double width = kMargin + view.width() + kMargin + kLegendWidth;
    const double height = view.top + std::max(view.height(), legendHeight) + kMargin;
    {
        svg::Writer out(file, width, height);
        out.open("g", {{"font-family", "sans-serif"}});
        out.open("defs");
        out.open("clipPath", {{"id", "map-area"}});
        out.element("rect", {{"x", svg::number(view.left)}, {"y", svg::number(view.top)},
                             {"width", svg::number(view.width())}, {"height", svg::number(view.height())}});
        out.close();
        out.open("pattern", {{"id", "zebra"}, {"width", "6"}, {"height", "6"}, {"patternUnits", "userSpaceOnUse"}});
        out.element("rect", {{"width", "6"}, {"height", "6"}, {"fill", "#ffffff"}});
        out.element("rect", {{"width", "3"}, {"height", "6"}, {"fill", "#bbbbbb"}});
        out.close();
        out.close();
        out.element("rect", {{"width", svg::number(width)}, {"height", svg::number(height)}, {"fill", "#ffffff"}});
        out.element("text", {{"id", "title"}, {"x", svg::number(kMargin)}, {"y", svg::number(kMargin + 12)}, {"font-size", "16"}},
                    "egomap: " + plural(path.frames.size(), "ego frame") + ", " + plural(exports.size(), "lane export") +
                        "; map area x " + svg::number(view.area.minX) + " to " + svg::number(view.area.maxX) + ", y " +
                        svg::number(view.area.minY) + " to " + svg::number(view.area.maxY) + " m");
        out.open("g", {{"id", "map-view"}, {"clip-path", "url(#map-area)"}});
        drawMap(out, view, map, path);
        drawLaneExports(out, view, exports, colours);
        drawEgoPath(out, view, path, colours);
        out.close();
        out.element("rect", {{"x", svg::number(view.left)}, {"y", svg::number(view.top)}, {"width", svg::number(view.width())},
                             {"height", svg::number(view.height())}, {"fill", "none"}, {"stroke", "#808080"}});
        drawScaleBar(out, view);
        drawLegend(out, view.left + view.width() + kMargin, view.top, legend);
    }
    file.close();
    if (!file) {
        std::cerr << "egomap-plot: cannot write " << outPath << std::endl;
        return kFailed;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "Usage: " << (argc > 0 ? argv[0] : "egomap-plot") << " <mapCsv_path> <csv_data_path> <out.svg>\n";
        return kUsage;
    }
    return plot(argv[1], argv[2], argv[3]);
}
