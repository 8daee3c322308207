/*
 * Draws the surroundings of a run as one SVG picture, with the ego path and lane exports laid over
 * the map and a legend beside it. writeSvgPicture first chooses the area in metres, fits a View to
 * it and builds the legend entries, because the picture size must be known before the svg::Writer
 * is made. The drawing functions then share that View, the Writer and the lane colours. What is
 * drawn later covers what came before: map, exports, ego path, then the features the run named.
 * Each drawing function closes the groups it opens, so the next one starts at the level it
 * expects.
 */
#include "svg_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "arrow_glyph.h"
#include "lane_colours.h"
#include "svg.h"

namespace egomap {

namespace {

// Picture layout in pixels.
constexpr double kDrawSize = 900;  // the longer side of the map area
constexpr double kMargin = 20;
constexpr double kTitleHeight = 44;  // two lines: what was drawn, and the map area
constexpr double kScaleStrip = 34;   // below the map area, so the bar never covers it
// Includes one margin: legendWidth takes it off, so the legend box is at least 230 pixels wide and
// grows for longer labels.
constexpr double kLegendWidth = 250;
constexpr double kLegendRow = 20;
constexpr double kCharWidth = 0.62;    // of the font size: a generous width of a sans-serif letter
constexpr double kMinViewMetres = 40;  // a picture of a standing vehicle still shows its lane
constexpr double kPadMetres = 25;      // map shown around the ego path
// Lanes beyond this count share a single legend entry, which keeps the legend short on a run over
// many lanes.
constexpr std::size_t kLegendLanes = 12;

// Map metres (y up) to picture pixels (y down) inside the map area.
struct View {
    Box area;
    double scale = 1;
    double left = kMargin;
    double top = kMargin + kTitleHeight;
    double width() const { return (area.maxX - area.minX) * scale; }
    double height() const { return (area.maxY - area.minY) * scale; }
    // y is measured down from maxY, which turns the map's upward axis over. With minX 100, maxY 50
    // and scale 10, the map point (101, 49) lands at pixel (20 + 10, 64 + 10) = (30, 74).
    svg::Pixel at(double x, double y) const { return {left + (x - area.minX) * scale, top + (area.maxY - y) * scale}; }
};

// One scale serves both axes, so shapes keep their proportions, and the longer side becomes
// kDrawSize pixels: an area of 40 by 90 m gets scale 10 and is drawn 400 by 900. The box must
// already hold a point, which writeSvgPicture sees to.
View makeView(Box area) {
    // Grow a thin or empty box around its centre so the picture has a sensible shape.
    auto widen = [](double& lo, double& hi) {
        if (hi - lo >= kMinViewMetres) return;
        // A side from 10 to 20 has its middle at 15 and becomes -5 to 35. After this neither side
        // is shorter than 40 m, so the division for the scale below cannot be by zero.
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

// An estimate, since the font is chosen by the program that shows the picture. Four letters at
// size 12 count as 4 * 12 * 0.62 = 29.76 pixels.
double textWidth(const std::string& text, double fontSize) {
    std::size_t letters = 0;
    for (unsigned char c : text) letters += (c & 0xC0) != 0x80;  // UTF-8 continuation bytes are no letters
    return letters * fontSize * kCharWidth;
}

// Map points that are not finite are dropped, so the result can be shorter than the input or
// empty. Callers that take front() must test for that first.
std::vector<svg::Pixel> pixels(const View& view, const std::vector<Point>& points) {
    std::vector<svg::Pixel> out;
    for (const Point& p : points)
        if (std::isfinite(p.x) && std::isfinite(p.y)) out.push_back(view.at(p.x, p.y));
    return out;
}

std::vector<svg::Pixel> pixels(const View& view, const std::vector<Vec2>& points) {
    std::vector<svg::Pixel> out;
    out.reserve(points.size());
    for (const Vec2& p : points) out.push_back(view.at(p.x, p.y));
    return out;
}

// The left and right edges of a lane, half its width to either side of the centre line,
// turned at each vertex by the direction from the previous to the next vertex.
void laneEdges(const LaneInfo& lane, std::vector<Point>& left, std::vector<Point>& right) {
    const std::vector<Point>& c = lane.lane_coords;
    const double h = lane.lane_width / 2;
    for (std::size_t i = 0; i < c.size(); ++i) {
        // The first and last vertices stand in for their missing neighbour, so the ends take the
        // direction of their only segment. A lane of one vertex gets length 0 and no edges.
        const Point& a = c[i == 0 ? 0 : i - 1];
        const Point& b = c[i + 1 < c.size() ? i + 1 : i];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length = std::sqrt(dx * dx + dy * dy);
        // Written as !(length > 0) so that NaN is caught as well as zero. Skipping the vertex on
        // both sides keeps left and right the same length.
        if (!(length > 0) || !std::isfinite(h)) continue;
        // (-dy, dx) / length is the unit vector to the left of travel with y up. For a lane 3 m
        // wide heading along x, h is 1.5 and dy is 0, so left lies at y + 1.5 and right at y -
        // 1.5.
        left.emplace_back(c[i].x - h * dy / length, c[i].y + h * dx / length, 0.0);
        right.emplace_back(c[i].x + h * dy / length, c[i].y - h * dx / length, 0.0);
    }
}

std::string plural(std::size_t n, const std::string& word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// A marker centred on a point: a circle, or a diamond for signs.
void circle(svg::Writer& out, svg::Pixel p, double r, const svg::Attributes& style) {
    svg::Attributes a = {{"cx", svg::number(p.x)}, {"cy", svg::number(p.y)}, {"r", svg::number(r)}};
    a.insert(a.end(), style.begin(), style.end());
    out.element("circle", a);
}

// Corners run top, right, bottom, left; the top is p.y - r because pixel y grows downwards.
std::vector<svg::Pixel> diamond(svg::Pixel p, double r) {
    return {{p.x, p.y - r}, {p.x + r, p.y}, {p.x, p.y + r}, {p.x - r, p.y}};
}

// Callers pass fill "none" in the style, because SVG otherwise fills the area an open polyline
// spans with black.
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
    // The group is left open on purpose: the caller draws the shape inside it, so that the tooltip
    // applies to it, and must then call close().
    out.open("g", {{"class", cssClass}});
    out.title(title);
}

// Stop lines, lights and signs: the ones named in EgoMap.csv are drawn later, larger and with
// a black rim, above the ego path.
constexpr char kRim[] = "#000000";

void stopline(svg::Writer& out, const View& view, const StoplineInfo& r, bool matched) {
    feature(out, matched ? "stopline matched" : "stopline",
            "stop line " + std::to_string(r.stopline_id) + (matched ? " (in EgoMap.csv)" : ""));
    const std::vector<svg::Pixel> p = pixels(view, r.stopline_coords);
    if (matched)
        polyline(out, p, {{"fill", "none"}, {"stroke", kRim}, {"stroke-width", "9"}, {"stroke-linecap", "round"}});
    polyline(
        out, p,
        {{"fill", "none"}, {"stroke", "#d62728"}, {"stroke-width", matched ? "5" : "3"}, {"stroke-linecap", "round"}});
    out.close();
}

void trafficlight(svg::Writer& out, const View& view, const TrafficlightInfo& r, bool matched) {
    const std::vector<svg::Pixel> p = pixels(view, r.trafficlight_coords);
    // Leaves before feature() opens a group, so there is nothing to close, and front() below has a
    // point to return.
    if (p.empty()) return;
    feature(out, matched ? "trafficlight matched" : "trafficlight",
            "traffic light " + std::to_string(r.trafficlight_id) + (matched ? " (in EgoMap.csv)" : ""));
    if (p.size() > 1) polyline(out, p, {{"fill", "none"}, {"stroke", "#2ca02c"}, {"stroke-width", "2"}});
    // Only the first usable point gets the marker; further points show just as the line drawn
    // before it.
    circle(out, p.front(), matched ? 7 : 4,
           {{"fill", "#2ca02c"}, {"stroke", matched ? kRim : "#ffffff"}, {"stroke-width", matched ? "2.5" : "1"}});
    out.close();
}

void sign(svg::Writer& out, const View& view, const SignalInfo& r, bool matched) {
    const std::vector<svg::Pixel> p = pixels(view, r.sign_coords);
    if (p.empty()) return;
    feature(out, matched ? "sign matched" : "sign",
            "sign " + std::to_string(r.sign_id) + " type " + std::to_string(r.sign_type) +
                (matched ? " (in EgoMap.csv)" : ""));
    polygon(out, diamond(p.front(), matched ? 8 : 5),
            {{"fill", "#ff7f0e"}, {"stroke", matched ? kRim : "#ffffff"}, {"stroke-width", matched ? "2.5" : "1"}});
    out.close();
}

// Layers go from the ground up: lanes first, then areas and markings, with signs on top. A feature
// is skipped when its bounding box misses the view; one that reaches over the edge is drawn in
// full and cut by the clip path set in writeSvgPicture.
void drawMap(svg::Writer& out, const View& view, const MapTables& m, const EgoPath& path) {
    out.open("g", {{"id", "lanes"}});
    for (const LaneInfo& lane : m.lanes) {
        if (!boxOf(lane.lane_coords).meets(view.area)) continue;
        std::vector<Point> left, right;
        laneEdges(lane, left, right);
        feature(out, "lane", "lane " + std::to_string(lane.lane_id) + ", width " + svg::number(lane.lane_width) + " m");
        std::vector<svg::Pixel> band = pixels(view, left);
        const std::vector<svg::Pixel> back = pixels(view, right);
        // The left edge forwards and the right edge backwards make one ring around the lane. With
        // both forwards the outline would cross itself.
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
                 {{"fill", "none"},
                  {"stroke", "#4f86c6"},
                  {"stroke-width", "1.5"},
                  {"stroke-opacity", "0.8"},
                  {"stroke-dasharray", "10 4"}});
        out.close();
    }
    out.close();

    out.open("g", {{"id", "crosswalks"}});
    for (const CrosswalkInfo& r : m.crosswalks) {
        if (!boxOf(r.cross_coords).meets(view.area)) continue;
        feature(out, "crosswalk", "crosswalk " + std::to_string(r.cross_id));
        // The fill names the "zebra" pattern that writeSvgPicture defines, so the id must be the
        // same in both places.
        polygon(out, pixels(view, r.cross_coords),
                {{"fill", "url(#zebra)"}, {"stroke", "#555555"}, {"stroke-width", "1"}});
        out.close();
    }
    out.close();

    std::map<int, const LaneInfo*> laneById;
    // emplace keeps the first lane when an id occurs twice. The pointers lead into m.lanes, which
    // does not change during this call.
    for (const LaneInfo& lane : m.lanes) laneById.emplace(lane.lane_id, &lane);
    out.open("g", {{"id", "arrows"}});
    for (const ArrowInfo& r : m.arrows) {
        if (!boxOf(r.arrow_coords).meets(view.area)) continue;
        // An arrow whose lane is not in the table is still handed to arrowGlyph, with a null lane;
        // an empty glyph then draws nothing.
        const auto lane = laneById.find(r.arrow_ref_lane);
        const std::vector<Point> glyph = arrowGlyph(r, lane == laneById.end() ? nullptr : lane->second);
        if (glyph.empty()) continue;
        feature(out, "arrow", "arrow " + std::to_string(r.arrow_id) + " on lane " + std::to_string(r.arrow_ref_lane));
        polygon(out, pixels(view, glyph), {{"fill", "#ffffff"}, {"stroke", "#505050"}, {"stroke-width", "0.8"}});
        out.close();
    }
    out.close();

    // In these last three layers, features the run named are left out. drawMatched makes the
    // opposite test on the same ids, so a feature is drawn by one of the two and not by both.
    out.open("g", {{"id", "stoplines"}});
    for (const StoplineInfo& r : m.stoplines)
        if (boxOf(r.stopline_coords).meets(view.area) && path.stoplines.count(r.stopline_id) == 0)
            stopline(out, view, r, false);
    out.close();
    out.open("g", {{"id", "trafficlights"}});
    for (const TrafficlightInfo& r : m.trafficlights)
        if (boxOf(r.trafficlight_coords).meets(view.area) && path.trafficlights.count(r.trafficlight_id) == 0)
            trafficlight(out, view, r, false);
    out.close();
    out.open("g", {{"id", "signs"}});
    for (const SignalInfo& r : m.signs)
        if (boxOf(r.sign_coords).meets(view.area) && path.signs.count(r.sign_id) == 0) sign(out, view, r, false);
    out.close();
}

// The features named in EgoMap.csv, drawn after the ego path so that it never hides them.
void drawMatched(svg::Writer& out, const View& view, const MapTables& m, const EgoPath& path) {
    out.open("g", {{"id", "matched"}});
    for (const StoplineInfo& r : m.stoplines)
        if (boxOf(r.stopline_coords).meets(view.area) && path.stoplines.count(r.stopline_id) > 0)
            stopline(out, view, r, true);
    for (const TrafficlightInfo& r : m.trafficlights)
        if (boxOf(r.trafficlight_coords).meets(view.area) && path.trafficlights.count(r.trafficlight_id) > 0)
            trafficlight(out, view, r, true);
    for (const SignalInfo& r : m.signs)
        if (boxOf(r.sign_coords).meets(view.area) && path.signs.count(r.sign_id) > 0) sign(out, view, r, true);
    out.close();
}

void drawLaneExports(svg::Writer& out, const View& view, const std::vector<LaneExport>& exports,
                     const LaneColours& colours) {
    out.open("g", {{"id", "lanemap"}});
    // No test against the view here: the boundary points of the exports helped to set its area, so
    // they lie inside it.
    for (const LaneExport& e : exports) {
        const std::string& colour = colours.of(e.laneId);
        feature(out, "lane-export",
                "LaneMap.csv: lane " + std::to_string(e.laneId) + " exported at frame " + svg::number(e.simFrame));
        const svg::Attributes edge = {
            {"fill", "none"}, {"stroke", colour}, {"stroke-width", "2"}, {"stroke-dasharray", "6 3"}};
        polyline(out, pixels(view, e.left), edge);
        polyline(out, pixels(view, e.right), edge);
        // The centre line is shown as separate dots, one for each row of the export, so the
        // spacing of the exported points can be seen.
        for (const svg::Pixel& p : pixels(view, e.centre)) circle(out, p, 1.5, {{"fill", colour}});
        out.close();
    }
    out.close();
}

void drawEgoPath(svg::Writer& out, const View& view, const EgoPath& path, const LaneColours& colours) {
    out.open("g", {{"id", "ego-path"}});
    // One polyline per run of frames on the same lane; each run starts where the last ended.
    std::size_t start = 0;
    while (start < path.frames.size()) {
        // start and end are both inside the run. Frames on lanes 5, 5, 7 give the runs 0 to 1 and
        // 2 to 2, and the next run starts at end + 1.
        std::size_t end = start;
        while (end + 1 < path.frames.size() && path.frames[end + 1].laneId == path.frames[start].laneId) ++end;
        const int laneId = path.frames[start].laneId;
        std::vector<svg::Pixel> p;
        // Adds the last point of the run before, so the path has no gap where the lane changes;
        // that joining piece takes the colour of the new lane.
        if (start > 0) p.push_back(view.at(path.frames[start - 1].position.x, path.frames[start - 1].position.y));
        for (std::size_t i = start; i <= end; ++i)
            p.push_back(view.at(path.frames[i].position.x, path.frames[i].position.y));
        // This happens only to the first run, since later ones begin with a borrowed point. The
        // doubled point makes a line of no length, which the round line caps below turn into a
        // dot.
        if (p.size() == 1) p.push_back(p.front());  // a single frame still shows as a dot
        feature(out, "ego-run",
                "ego on lane " + std::to_string(laneId) + ", frames " + svg::number(path.frames[start].simFrame) +
                    " to " + svg::number(path.frames[end].simFrame));
        svg::Attributes style = {{"fill", "none"},
                                 {"stroke", colours.of(laneId)},
                                 {"stroke-width", "3.5"},
                                 {"stroke-linecap", "round"},
                                 {"stroke-linejoin", "round"}};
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
        // Drawn after the start ring, so the black disc is on top when the run ends where it began
        // or has a single frame.
        feature(out, "ego-end", "end, frame " + svg::number(last.simFrame));
        circle(out, view.at(last.position.x, last.position.y), 6, {{"fill", "#000000"}});
        out.close();
    }
    out.close();
}

// A scale bar of a round length (1, 2 or 5 times a power of ten) near a fifth of the map
// area's longer side, in the strip under the map area; on a tall map it runs on under the
// legend rather than shrinking to a dot.
void drawScaleBar(svg::Writer& out, const View& view) {
    // The wanted length in metres. A longer side of 300 m is drawn at 3 pixels per metre, so this
    // is 900 / 5 / 3 = 60.
    const double wanted = std::max(view.width(), view.height()) / 5 / view.scale;
    const double decade = std::pow(10.0, std::floor(std::log10(wanted)));
    // Ends as the largest of 1, 2 and 5 times the decade that is not above wanted. For 60 the
    // decade is 10, and 20 and then 50 fit, so the bar stands for 50 m and is 150 pixels long. For
    // 18 it stays at 10 m.
    double metres = decade;
    for (double step : {2.0, 5.0})
        if (decade * step <= wanted) metres = decade * step;
    const double length = metres * view.scale;
    const double x = view.left, y = view.top + view.height() + 12;
    out.open("g", {{"id", "scale-bar"}});
    polyline(out, {{x, y - 5}, {x, y}, {x + length, y}, {x + length, y - 5}},
             {{"fill", "none"}, {"stroke", "#000000"}, {"stroke-width", "2"}});
    char label[32];
    // %g leaves out trailing zeros, so the label reads "50 m" and not "50.000000 m".
    std::snprintf(label, sizeof label, "%g m", metres);
    out.element("text", {{"x", svg::number(x + length + 6)}, {"y", svg::number(y + 4)}, {"font-size", "12"}}, label);
    out.close();
}

// A sample of how something is drawn, with its label. colours must not be empty, because
// drawLegend takes the first one whatever the kind.
struct LegendEntry {
    enum Kind { Line, DashedLine, Fill, Dot, RimmedDot, Diamond, Arrow, Swatches } kind;
    std::vector<std::string> colours;  // one, or for Swatches each colour of the lanes it stands for
    std::string label;
    // legendHeight and drawLegend both count with this, so the box fits its rows. A new kind that
    // needs more height must be added here.
    int rows() const { return kind == Swatches ? 2 : 1; }
};

double legendHeight(const std::vector<LegendEntry>& entries) {
    int rows = 0;
    for (const LegendEntry& e : entries) rows += e.rows();
    // The 16 pixels are 8 above the first row and 8 below the last; ten entries of one row need 10
    // * 20 + 16 = 216.
    return rows * kLegendRow + 16;
}

double legendWidth(const std::vector<LegendEntry>& entries) {
    double width = kLegendWidth - kMargin;
    // Text starts 46 pixels into the box: 10 of padding, 28 of sample and 8 of gap, as drawLegend
    // places it. A label of 32 letters needs 46 + 238.08 + 10 = 294.08 and so widens the box
    // beyond its least 230.
    for (const LegendEntry& e : entries) width = std::max(width, 46 + textWidth(e.label, 12) + 10);
    return width;
}

void drawLegend(svg::Writer& out, double x, double y, const std::vector<LegendEntry>& entries) {
    out.open("g", {{"id", "legend"}, {"font-size", "12"}});
    out.element("rect", {{"x", svg::number(x)},
                         {"y", svg::number(y)},
                         {"width", svg::number(legendWidth(entries))},
                         {"height", svg::number(legendHeight(entries))},
                         {"fill", "#ffffff"},
                         {"stroke", "#cccccc"}});
    // row is the middle line of an entry, not its top. Samples are centred on it, and the text
    // baseline lies 4 pixels lower so that the letters look centred too.
    double row = y + 8 + kLegendRow / 2;
    for (const LegendEntry& e : entries) {
        const double sx = x + 10, sw = 28;
        const std::string& colour = e.colours.front();
        out.open("g", {{"class", e.kind == LegendEntry::Swatches ? "legend-entry more-lanes" : "legend-entry"}});
        switch (e.kind) {
            case LegendEntry::Line:
            case LegendEntry::DashedLine: {
                svg::Attributes style = {{"fill", "none"}, {"stroke", colour}, {"stroke-width", "3"}};
                if (e.kind == LegendEntry::DashedLine) style.push_back({"stroke-dasharray", "6 3"});
                polyline(out, {{sx, row}, {sx + sw, row}}, style);
                break;
            }
            case LegendEntry::Fill:
                out.element("rect", {{"x", svg::number(sx)},
                                     {"y", svg::number(row - 6)},
                                     {"width", svg::number(sw)},
                                     {"height", "12"},
                                     {"fill", colour},
                                     {"stroke", "#808080"}});
                break;
            case LegendEntry::Dot:
                circle(out, {sx + sw / 2, row}, 5, {{"fill", colour}});
                break;
            case LegendEntry::RimmedDot:
                circle(out, {sx + sw / 2, row}, 6, {{"fill", colour}, {"stroke", kRim}, {"stroke-width", "2.5"}});
                break;
            case LegendEntry::Diamond:
                polygon(out, diamond({sx + sw / 2, row}, 6), {{"fill", colour}});
                break;
            case LegendEntry::Arrow:
                polygon(out,
                        {{sx, row - 1.5},
                         {sx + 18, row - 1.5},
                         {sx + 18, row - 5},
                         {sx + sw, row},
                         {sx + 18, row + 5},
                         {sx + 18, row + 1.5},
                         {sx, row + 1.5}},
                        {{"fill", colour}, {"stroke", "#505050"}, {"stroke-width", "0.8"}});
                break;
            case LegendEntry::Swatches: {
                // The label on the first row, one short line per colour on the second.
                double cx = sx + sw + 8;
                for (const std::string& c : e.colours) {
                    polyline(out, {{cx, row + kLegendRow}, {cx + 14, row + kLegendRow}},
                             {{"fill", "none"}, {"stroke", c}, {"stroke-width", "3"}});
                    // 14 pixels of line and 4 of gap.
                    cx += 18;
                }
                break;
            }
        }
        out.element("text", {{"x", svg::number(sx + sw + 8)}, {"y", svg::number(row + 4)}}, e.label);
        out.close();
        // An entry with swatches moves on by two rows, past the colours drawn under its label.
        row += kLegendRow * e.rows();
    }
    out.close();
}

std::vector<LegendEntry> legendEntries(const EgoPath& path, const std::vector<LaneExport>& exports,
                                       const LaneColours& colours) {
    // These entries appear whatever the map holds; those added below depend on the run. The
    // colours repeat the ones in the drawing functions and must be changed with them. The
    // intersection sample is a paler solid shade, because the map paints intersections at 0.3
    // opacity.
    std::vector<LegendEntry> entries = {
        {LegendEntry::Fill, {"#e8e8e8"}, "lane (map)"},   {LegendEntry::DashedLine, {"#4f86c6"}, "link (map)"},
        {LegendEntry::Fill, {"#fff0b3"}, "intersection"}, {LegendEntry::Fill, {"#bbbbbb"}, "crosswalk"},
        {LegendEntry::Line, {"#d62728"}, "stop line"},    {LegendEntry::Dot, {"#2ca02c"}, "traffic light"},
        {LegendEntry::Diamond, {"#ff7f0e"}, "sign"},      {LegendEntry::Arrow, {"#ffffff"}, "lane arrow"},
    };
    if (!path.stoplines.empty() || !path.trafficlights.empty() || !path.signs.empty())
        entries.push_back({LegendEntry::RimmedDot, {"#2ca02c"}, "in EgoMap.csv: larger, black rim"});
    const std::vector<int>& lanes = colours.order();
    // With 15 lanes, the first 12 get a line each and the block below adds one entry, "ego on 3
    // more lanes".
    for (std::size_t i = 0; i < lanes.size() && i < kLegendLanes; ++i)
        entries.push_back({LegendEntry::Line, {colours.of(lanes[i])}, "ego on lane " + std::to_string(lanes[i])});
    if (lanes.size() > kLegendLanes) {
        // The lanes left out, with every colour they are drawn in (each colour once).
        std::vector<std::string> shades;
        // The set only tells whether a colour has been seen; the vector keeps the order in which
        // the colours first appear.
        std::set<std::string> seen;
        for (std::size_t i = kLegendLanes; i < lanes.size(); ++i)
            if (seen.insert(colours.of(lanes[i])).second) shades.push_back(colours.of(lanes[i]));
        entries.push_back(
            {LegendEntry::Swatches, shades, "ego on " + plural(lanes.size() - kLegendLanes, "more lane")});
    }
    bool offMap = false;
    for (const EgoFrame& f : path.frames) offMap = offMap || isLanePlaceholder(f.laneId);
    if (offMap)
        entries.push_back({LegendEntry::DashedLine,
                           {kOffMapColour},
                           "ego with no lane near (" + std::to_string(kLanePlaceholderId) + ")"});
    // Grey stands for the dashed style alone, since the boundaries themselves are drawn in the
    // colour of their lane.
    if (!exports.empty()) entries.push_back({LegendEntry::DashedLine, {"#555555"}, "LaneMap.csv boundaries"});
    entries.push_back({LegendEntry::Dot, {"#000000"}, "ego end (start: ring)"});
    return entries;
}

}  // namespace

void writeSvgPicture(std::ostream& file, const MapTables& map, const EgoPath& path,
                     const std::vector<LaneExport>& exports) {
    // Show the surroundings of what the run wrote; without any of it, the whole map.
    Box area;
    for (const EgoFrame& f : path.frames) area.add(f.position.x, f.position.y);
    for (const LaneExport& e : exports)
        for (const auto* points : {&e.left, &e.right})
            for (const Vec2& p : *points) area.add(p.x, p.y);
    if (area.empty()) {
        // The whole map gets no padding; that is added only around what a run wrote.
        area = wholeMap(map);
    } else {
        area.minX -= kPadMetres, area.minY -= kPadMetres, area.maxX += kPadMetres, area.maxY += kPadMetres;
    }
    // With neither a run nor map points, the origin serves as the area, which makeView widens to
    // -20 to 20 m on both axes, so a valid picture still comes out.
    if (area.empty()) area.add(0, 0);
    const View view = makeView(area);

    const LaneColours colours(path, exports);
    const std::vector<LegendEntry> legend = legendEntries(path, exports, colours);

    const std::string title =
        "egomap: " + plural(path.frames.size(), "ego frame") + ", " + plural(exports.size(), "lane export");
    // Taken from view.area and not from area, because makeView may have widened a thin box.
    const std::string subtitle = "map area x " + svg::number(view.area.minX) + " to " + svg::number(view.area.maxX) +
                                 ", y " + svg::number(view.area.minY) + " to " + svg::number(view.area.maxY) + " m";
    const double legendLeft = view.left + view.width() + kMargin;
    // The widest of three things decides: the map with the legend beside it, the title, or the
    // subtitle. A map area 900 pixels wide with a legend of 230 gives 20 + 900 + 20 + 230 + 20 =
    // 1190.
    const double width = std::max({legendLeft + legendWidth(legend) + kMargin, kMargin + textWidth(title, 16) + kMargin,
                                   kMargin + textWidth(subtitle, 12) + kMargin});
    // The legend stands beside both the map area and the scale strip, so the taller side counts. A
    // square view with a short legend gives 64 + 900 + 34 + 20 = 1018.
    const double height = view.top + std::max(view.height() + kScaleStrip, legendHeight(legend)) + kMargin;
    // The constructor writes the svg element with its size, so the layout must be final here. The
    // destructor closes what is still open, including the font group on the next line.
    svg::Writer out(file, width, height);
    out.open("g", {{"font-family", "sans-serif"}});
    out.open("defs");
    out.open("clipPath", {{"id", "map-area"}});
    out.element("rect", {{"x", svg::number(view.left)},
                         {"y", svg::number(view.top)},
                         {"width", svg::number(view.width())},
                         {"height", svg::number(view.height())}});
    out.close();
    // userSpaceOnUse measures the tile in picture pixels, so the stripes are 3 grey and 3 white on
    // any crosswalk instead of stretching with its shape.
    out.open("pattern", {{"id", "zebra"}, {"width", "6"}, {"height", "6"}, {"patternUnits", "userSpaceOnUse"}});
    out.element("rect", {{"width", "6"}, {"height", "6"}, {"fill", "#ffffff"}});
    out.element("rect", {{"width", "3"}, {"height", "6"}, {"fill", "#bbbbbb"}});
    out.close();
    out.close();
    // Painted before anything else visible, as an SVG has no background of its own and would show
    // the page behind it.
    out.element("rect", {{"width", svg::number(width)}, {"height", svg::number(height)}, {"fill", "#ffffff"}});
    out.element("text",
                {{"id", "title"}, {"x", svg::number(kMargin)}, {"y", svg::number(kMargin + 12)}, {"font-size", "16"}},
                title);
    out.element(
        "text",
        {{"id", "subtitle"}, {"x", svg::number(kMargin)}, {"y", svg::number(kMargin + 30)}, {"font-size", "12"}},
        subtitle);
    // Everything drawn in map coordinates goes inside this group, which cuts it at the map area so
    // that long roads do not run under the legend or the title.
    out.open("g", {{"id", "map-view"}, {"clip-path", "url(#map-area)"}});
    drawMap(out, view, map, path);
    drawLaneExports(out, view, exports, colours);
    drawEgoPath(out, view, path, colours);
    drawMatched(out, view, map, path);
    out.close();
    // Comes after the clipped group closes, so the frame keeps its full line width and lies over
    // the cut ends of the map features.
    out.element("rect", {{"id", "map-frame"},
                         {"x", svg::number(view.left)},
                         {"y", svg::number(view.top)},
                         {"width", svg::number(view.width())},
                         {"height", svg::number(view.height())},
                         {"fill", "none"},
                         {"stroke", "#808080"}});
    // The bar lies below the map area, so inside the clipped group it would not be seen.
    drawScaleBar(out, view);
    drawLegend(out, legendLeft, view.top, legend);
}

}  // namespace egomap
