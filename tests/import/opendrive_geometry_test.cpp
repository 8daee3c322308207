// Lane centre lines of the OpenDRIVE importer against closed forms: every written vertex
// within 1 mm of the exact centre, the exact centre within the tolerance of the written
// line everywhere, no segment longer than the maximum step, and the line in the lane's
// driving direction.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "import/xodr_fixtures.h"
#include "opendrive/opendrive_import.h"
#include "opendrive/plan_view.h"
#include "support/test_support.h"

namespace egomap::test {
namespace {

using egomap::Vec2;
using egomap::import::ImportedMap;
using egomap::import::ImportOptions;
using egomap::import::ImportReport;

// In metres. It bounds the distance of a written vertex from the exact line and the distance
// between the end points of the two lines.
constexpr double kVertexError = 1e-3;
// Number of intervals, so a dense line has 20001 points. On a 100 m curve they lie about 5 mm
// apart, and at a radius near 50 m the chord then misses the arc by less than a ten-thousandth of
// a millimetre, far below kVertexError.
constexpr int kDense = 20000;

// The exact centre line, u from 0 (where traffic enters the lane) to 1.
using Exact = std::function<Vec2(double)>;

double toSegment(Vec2 p, Vec2 a, Vec2 b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double u = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    u = std::max(0.0, std::min(1.0, u));
    return std::hypot(p.x - a.x - u * dx, p.y - a.y - u * dy);
}

double toLine(Vec2 p, const std::vector<Vec2>& line) {
    double best = HUGE_VAL;
    for (std::size_t i = 1; i < line.size(); ++i) best = std::min(best, toSegment(p, line[i - 1], line[i]));
    return best;
}

// Goes through a real file because the importer takes a path. Any message counts as a failure, but
// a non-fatal one, so the caller still gets the map and can report its geometry.
ImportedMap importText(const std::string& xodr, const ImportOptions& options = {}) {
    TempDir dir;
    const std::string path = dir.write("road.xodr", xodr);
    std::ostringstream messages;
    ImportReport report(messages);
    ImportedMap map = egomap::import::importOpenDrive(path, options, report);
    EXPECT_EQ(messages.str(), "");
    return map;
}

// Points of a plane curve integrated from its heading function, fine enough to be exact.
std::vector<Vec2> integrate(const std::function<double(double)>& heading, double length, double t) {
    const int steps = 200000;
    const double h = length / steps;
    std::vector<Vec2> out;
    double x = 0, y = 0;
    for (int i = 0; i <= steps; ++i) {
        const double s = i * h, th = heading(s);
        if (i % (steps / kDense) == 0) out.push_back({x - t * std::sin(th), y + t * std::cos(th)});
        // Simpson over [s, s + h]
        const double m = heading(s + h / 2), e = heading(s + h);
        x += h / 6 * (std::cos(th) + 4 * std::cos(m) + std::cos(e));
        y += h / 6 * (std::sin(th) + 4 * std::sin(m) + std::sin(e));
    }
    return out;
}

// A parabola v = k u² from u = 0 to u_end, offset by t along its left normal.
Vec2 parabola(double k, double u, double t) {
    const double slope = 2 * k * u, norm = std::hypot(1.0, slope);
    return {u - t * slope / norm, k * u * u + t / norm};
}

// Arc length of the parabola v = k u² from 0 to u.
double parabolaLength(double k, double u) {
    // Closed form of the integral of sqrt(1 + (2 k u)²); k must not be zero. For k = 0.005 and u =
    // 60, x is 0.6 and the length is about 63.43 m.
    const double x = 2 * k * u;
    return (x * std::sqrt(1 + x * x) + std::asinh(x)) / (4 * k);
}

// 17 significant digits bring a double back unchanged when it is parsed. Fewer would shift the
// road's length or a geometry's start against the closed form.
std::string num(double v) {
    std::ostringstream out;
    out.precision(17);
    out << v;
    return out.str();
}

// Writes the same parabola in both parameter ranges, so both cases can share one exact line.
// Normalized, p runs to 1 and the scale is 60, which makes cV 0.005 * 60² = 18; by arc length, p
// runs to about 63.43 and the scale is about 0.946. In both, v = k u² holds and the curve ends at
// u = 60.
std::string paramPoly3Road(bool normalized) {
    const double k = 0.005, u_end = 60, length = parabolaLength(k, u_end);
    const double scale = normalized ? u_end : u_end / length;  // u = scale p
    const std::string shape = "<paramPoly3 aU=\"0\" bU=\"" + num(scale) +
                              "\" cU=\"0\" dU=\"0\" aV=\"0\" bV=\"0\" cV=\"" + num(k * scale * scale) +
                              "\" dV=\"0\" pRange=\"" + (normalized ? "normalized" : "arcLength") + "\"/>";
    return xodrRoad(
        "p", length,
        "<geometry s=\"0\" x=\"0\" y=\"0\" hdg=\"0\" length=\"" + num(length) + "\">" + shape + "</geometry>",
        xodrSection("", xodrLane(-1, 3.5)));
}

struct GeometryCase {
    std::string name;
    std::string xodr;
    std::string lane;  // its source id
    Exact exact;       // or, when empty, dense points of the exact centre in driving order
    std::vector<Vec2> dense;
    double mean_width = -1;  // checked when given
};

std::vector<Vec2> denseOf(const GeometryCase& c) {
    if (!c.dense.empty()) return c.dense;
    std::vector<Vec2> out;
    for (int i = 0; i <= kDense; ++i) out.push_back(c.exact(static_cast<double>(i) / kDense));
    return out;
}

std::vector<GeometryCase> cases() {
    const std::string offset_road =
        xodrRoad("s", 100, xodrLine(0, 0, 0, 0, 100),
                 "<laneOffset s=\"0\" a=\"0.5\" b=\"0\" c=\"0\" d=\"0\"/>" +
                     xodrSection(xodrLane(1, 3) + xodrLane(2, 3.5), xodrLane(-1, 3) + xodrLane(-2, 3.25)));
    const std::string arc = xodrRoad(
        "a", 100, "<geometry s=\"0\" x=\"0\" y=\"0\" hdg=\"0\" length=\"100\"><arc curvature=\"0.02\"/></geometry>",
        xodrSection(xodrLane(1, 3.5), xodrLane(-1, 3.5)));
    const std::string spiral = xodrRoad("c", 100,
                                        "<geometry s=\"0\" x=\"0\" y=\"0\" hdg=\"0\" length=\"100\"><spiral "
                                        "curvStart=\"0\" curvEnd=\"0.02\"/></geometry>",
                                        xodrSection("", xodrLane(-1, 3.5)));
    const std::string widening = xodrRoad("w", 100, xodrLine(0, 0, 0, 0, 100), xodrSection("", xodrLane(-1, 3, 0.02)));
    const std::string lht = xodrRoad("l", 100, xodrLine(0, 0, 0, 0, 100),
                                     xodrSection(xodrLane(1, 3.5), xodrLane(-1, 3.5)), "", "rule=\"LHT\"");
    const std::string poly3 =
        xodrRoad("q", parabolaLength(0.005, 60),
                 "<geometry s=\"0\" x=\"0\" y=\"0\" hdg=\"0\" length=\"" + num(parabolaLength(0.005, 60)) +
                     "\"><poly3 a=\"0\" b=\"0\" c=\"0.005\" d=\"0\"/></geometry>",
                 xodrSection("", xodrLane(-1, 3.5)));
    // A line, an arc of radius 20 turning 1.5 rad, then a spiral from curvature 0.05 back to 0:
    // each geometry starts where the one before ends.
    const double arc_end_x = 20 + 20 * std::sin(1.5), arc_end_y = 20 - 20 * std::cos(1.5);
    const std::string chain =
        xodrRoad("k", 100,
                 xodrLine(0, 0, 0, 0, 20) +
                     "<geometry s=\"20\" x=\"20\" y=\"0\" hdg=\"0\" length=\"30\"><arc curvature=\"0.05\"/></geometry>"
                     "<geometry s=\"50\" x=\"" +
                     num(arc_end_x) + "\" y=\"" + num(arc_end_y) +
                     "\" hdg=\"1.5\" length=\"50\"><spiral curvStart=\"0.05\" curvEnd=\"0\"/></geometry>",
                 xodrSection("", xodrLane(-1, 3.5)));
    auto chainHeading = [](double s) {
        if (s < 20) return 0.0;
        if (s < 50) return 0.05 * (s - 20);
        return 1.5 + 0.05 * (s - 50) - 0.0005 * (s - 50) * (s - 50);
    };
    // On an arc of radius 50: a cubic lane offset, lane -1 of two width records, lane -2 widening.
    auto offset = [](double s) { return 0.3 + 0.01 * s - 2e-4 * s * s + 1e-6 * s * s * s; };
    auto inner_width = [](double s) { return s < 40 ? 3 + 0.01 * s : 3.4 - 1e-4 * (s - 40) * (s - 40); };
    const std::string curved_widths = xodrRoad(
        "m", 100, "<geometry s=\"0\" x=\"0\" y=\"0\" hdg=\"0\" length=\"100\"><arc curvature=\"0.02\"/></geometry>",
        "<laneOffset s=\"0\" a=\"0.3\" b=\"0.01\" c=\"-2e-4\" d=\"1e-6\"/>" +
            xodrSection("",
                        "<lane id=\"-1\" type=\"driving\"><width sOffset=\"0\" a=\"3\" b=\"0.01\" c=\"0\" d=\"0\"/>"
                        "<width sOffset=\"40\" a=\"3.4\" b=\"0\" c=\"-1e-4\" d=\"0\"/></lane>" +
                            xodrLane(-2, 3.25, 0.005)));
    auto curvedOuter = [=](double u) {
        const double s = 100 * u, t = offset(s) - inner_width(s) - (3.25 + 0.005 * s) / 2;
        return Vec2{(50 - t) * std::sin(s / 50), 50 - (50 - t) * std::cos(s / 50)};
    };
    // The lane offset steps by 3 m where the second lane section starts: the first section's
    // lanes end where they run, not where the next section's offset puts them.
    const std::string offset_step = xodrRoad(
        "j", 100, xodrLine(0, 0, 0, 0, 100),
        "<laneOffset s=\"0\" a=\"0\" b=\"0\" c=\"0\" d=\"0\"/><laneOffset s=\"50\" a=\"-3\" b=\"0\" c=\"0\" d=\"0\"/>" +
            xodrSection("", xodrLane(-1, 3.5)) + xodrSection("", xodrLane(-1, 3.5), 50));
    // Lanes by their outer borders instead of widths.
    const std::string borders = xodrRoad(
        "b", 100, xodrLine(0, 0, 0, 0, 100),
        xodrSection(
            "",
            "<lane id=\"-1\" type=\"driving\"><border sOffset=\"0\" a=\"-3\" b=\"-0.01\" c=\"0\" d=\"0\"/></lane>"
            "<lane id=\"-2\" type=\"driving\"><border sOffset=\"0\" a=\"-6.5\" b=\"0\" c=\"0\" d=\"0\"/></lane>"));
    // A single-side section gives only its right lanes: the left lane runs on from the section
    // before, its width record counted from where that section starts.
    const std::string single_side =
        xodrRoad("r", 100, xodrLine(0, 0, 0, 0, 100),
                 xodrSection(xodrLane(1, 3, 0.01), xodrLane(-1, 3)) +
                     "<laneSection s=\"50\" singleSide=\"true\"><right>" + xodrLane(-1, 4) + "</right></laneSection>");
    auto straight = [](double y, bool along) {
        return [y, along](double u) { return Vec2{100 * (along ? u : 1 - u), y}; };
    };
    auto clothoidHeading = [](double s) { return 0.0001 * s * s; };  // curvature 0.0002 s
    std::vector<Vec2> parabola_dense;
    for (int i = 0; i <= kDense; ++i) parabola_dense.push_back(parabola(0.005, 60.0 * i / kDense, -1.75));
    return {
        {"OffsetRightInner", offset_road, "s/0/-1", straight(-1.0, true), {}, 3},
        {"OffsetRightOuter", offset_road, "s/0/-2", straight(0.5 - 3 - 1.625, true), {}, 3.25},
        {"OffsetLeftInner", offset_road, "s/0/1", straight(2.0, false), {}, 3},
        {"OffsetLeftOuter", offset_road, "s/0/2", straight(0.5 + 3 + 1.75, false), {}, 3.5},
        {"ArcRight",
         arc,
         "a/0/-1",
         [](double u) {
             return Vec2{51.75 * std::sin(2 * u), 50 - 51.75 * std::cos(2 * u)};
         },
         {}},
        {"ArcLeft",
         arc,
         "a/0/1",
         [](double u) {
             return Vec2{48.25 * std::sin(2 * (1 - u)), 50 - 48.25 * std::cos(2 * (1 - u))};
         },
         {}},
        {"Clothoid", spiral, "c/0/-1", {}, integrate(clothoidHeading, 100, -1.75)},
        {"ParamPoly3ArcLength", paramPoly3Road(false), "p/0/-1", {}, parabola_dense},
        {"ParamPoly3Normalized", paramPoly3Road(true), "p/0/-1", {}, parabola_dense},
        {"Poly3", poly3, "q/0/-1", {}, parabola_dense},
        {"LineArcSpiralChain", chain, "k/0/-1", {}, integrate(chainHeading, 100, -1.75)},
        {"ArcWithCubicOffsetAndWidthRecords", curved_widths, "m/0/-2", curvedOuter, {}, 3.5},
        {"OffsetStepsAtTheNextSection",
         offset_step,
         "j/0/-1",
         [](double u) {
             return Vec2{50 * u, -1.75};
         },
         {}},
        {"BorderRecords",
         borders,
         "b/0/-2",
         [](double u) {
             return Vec2{100 * u, -(9.5 + u) / 2};
         },
         {},
         3},
        {"SingleSideCarriesTheOtherSide",
         single_side,
         "r/1/1",
         [](double u) {
             return Vec2{100 - 50 * u, (3 + 0.01 * (100 - 50 * u)) / 2};
         },
         {},
         3.75},
        {"WidthGrows",
         widening,
         "w/0/-1",
         [](double u) {
             return Vec2{100 * u, -(3 + 2 * u) / 2};
         },
         {},
         4},
        {"LeftHandTrafficRight", lht, "l/0/-1", straight(-1.75, false), {}},
        {"LeftHandTrafficLeft", lht, "l/0/1", straight(1.75, true), {}},
    };
}

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const GeometryCase& c, std::ostream* out) { *out << c.name; }

class LaneCentre : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(LaneCentre, FollowsTheExactCurveInDrivingDirection) {
    const GeometryCase& c = GetParam();
    ImportOptions options;
    const ImportedMap map = importText(egomap::test::xodrDocument(c.xodr), options);
    const LaneInfo* lane = nullptr;
    for (const auto& l : map.lanes)
        if (l.source_id == c.lane) lane = &l.record;
    ASSERT_NE(lane, nullptr) << c.lane;
    std::vector<Vec2> written;
    for (const Point& p : lane->lane_coords) written.push_back({p.x, p.y});
    const std::vector<Vec2> exact = denseOf(c);

    for (const Vec2& v : written) EXPECT_LT(toLine(v, exact), kVertexError) << v.x << ", " << v.y;
    double worst = 0;
    for (const Vec2& e : exact) worst = std::max(worst, toLine(e, written));
    EXPECT_LE(worst, options.sampling.tolerance);
    for (std::size_t i = 1; i < written.size(); ++i)
        EXPECT_LE(std::hypot(written[i].x - written[i - 1].x, written[i].y - written[i - 1].y),
                  options.sampling.max_step + 1e-9);
    EXPECT_LT(std::hypot(written.front().x - exact.front().x, written.front().y - exact.front().y), kVertexError);
    EXPECT_LT(std::hypot(written.back().x - exact.back().x, written.back().y - exact.back().y), kVertexError);
    if (c.mean_width > 0) {
        EXPECT_NEAR(lane->lane_width, c.mean_width, 1e-9);
    }
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(ClosedForms, LaneCentre, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

// The u where the parabola v = k u² has run the arc length s from u = 0 (by bisection).
double parabolaU(double k, double s) {
    double lo = 0, hi = s;
    for (int i = 0; i < 200; ++i) (parabolaLength(k, (lo + hi) / 2) < s ? lo : hi) = (lo + hi) / 2;
    return (lo + hi) / 2;
}

// A point at s along a poly3 or paramPoly3 lies at arc length s from the geometry's start,
// however the curve's parameter runs: a straight line drawn with u = 100 p² (over p in [0, 1]
// or, as arcLength, u = p² / 100 over [0, 100]), and the parabola v = 0.005 u² of the closed
// forms above as a poly3 and as a paramPoly3.
TEST(ReferenceLine, CubicGeometriesArePlacedByArcLength) {
    using egomap::import::odr::Cubic;
    using egomap::import::odr::Geometry;
    using egomap::import::odr::GeometryKind;
    const double k = 0.005, parabola_length = parabolaLength(k, 60);
    auto cubicGeometry = [](GeometryKind kind, double length, Cubic pu, Cubic pv, bool normalized) {
        Geometry g;
        g.kind = kind;
        g.length = length;
        if (kind == GeometryKind::poly3) g.v = pv;
        g.pu = pu;
        g.pv = pv;
        g.normalized = normalized;
        return g;
    };
    auto straight = [](double s) { return Vec2{s, 0}; };
    auto parabolaAt = [k](double s) {
        const double u = parabolaU(k, s);
        return Vec2{u, k * u * u};
    };
    struct Case {
        const char* name;
        Geometry g;
        std::function<Vec2(double)> exact;
    };
    // Cubics as {start, a, b, c, d}.
    const Case cases[] = {
        {"QuadraticLineNormalized", cubicGeometry(GeometryKind::paramPoly3, 100, {0, 0, 0, 100, 0}, {}, true),
         straight},
        {"QuadraticLineArcLength", cubicGeometry(GeometryKind::paramPoly3, 100, {0, 0, 0, 0.01, 0}, {}, false),
         straight},
        {"ParabolaPoly3", cubicGeometry(GeometryKind::poly3, parabola_length, {}, {0, 0, 0, k, 0}, true), parabolaAt},
        {"ParabolaParamPoly3",
         cubicGeometry(GeometryKind::paramPoly3, parabola_length, {0, 0, 60, 0, 0}, {0, 0, 0, k * 3600, 0}, true),
         parabolaAt},
    };
    for (const Case& c : cases) {
        for (const double s : {0.3, 1.0, 10.0, 37.5, c.g.length - 0.3}) {
            const egomap::import::odr::Pose p = egomap::import::odr::poseOnGeometry(c.g, s);
            const Vec2 e = c.exact(s);
            EXPECT_NEAR(p.x, e.x, 1e-6) << c.name << " at s " << s;
            EXPECT_NEAR(p.y, e.y, 1e-6) << c.name << " at s " << s;
        }
    }
}

// Straight stretches get few vertices, tight curves many: the sampling adapts.
TEST(LaneCentreSampling, AdaptsToCurvature) {
    const ImportedMap straight = importText(egomap::test::xodrDocument(xodrStraightRoad()));
    ASSERT_EQ(straight.lanes.size(), 2u);
    EXPECT_EQ(straight.lanes[0].record.lane_coords.size(), 21u);  // 100 m in steps of 5 m
    const ImportedMap tight = importText(egomap::test::xodrDocument(xodrRoad(
        "t", 30, "<geometry s=\"0\" x=\"0\" y=\"0\" hdg=\"0\" length=\"30\"><arc curvature=\"0.1\"/></geometry>",
        xodrSection("", xodrLane(-1, 3.5)))));
    ASSERT_EQ(tight.lanes.size(), 1u);
    // The lane runs at radius 10 + 1.75 through 3 rad, about 35.25 m. The 5 m step alone would
    // need only 9 vertices, so more than 40 shows that the tolerance sets the spacing.
    EXPECT_GT(tight.lanes[0].record.lane_coords.size(), 40u);
}

}  // namespace
}  // namespace egomap::test
