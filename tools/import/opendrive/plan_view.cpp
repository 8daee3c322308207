#include "opendrive/plan_view.h"

#include <algorithm>
#include <cmath>

#include "opendrive/fresnel.h"

namespace egomap::import::odr {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kTablePieces = 64;
// A spiral whose curvature changes so little that it departs from its mean arc by less than
// this (metres) is evaluated as that arc; below it the Fresnel form loses precision.
constexpr double kSpiralAsArc = 1e-9;

double cubicAt(const Cubic& c, double p) { return c.a + p * (c.b + p * (c.c + p * c.d)); }
double cubicSlope(const Cubic& c, double p) { return c.b + p * (2 * c.c + p * 3 * c.d); }

// sin(x)/x, exact near 0.
double sinc(double x) { return std::fabs(x) < 1e-8 ? 1 - x * x / 6 : std::sin(x) / x; }

Pose onArc(double x, double y, double hdg, double k, double ds) {
    // The chord to the point: length ds·sinc(k ds / 2), direction hdg + k ds / 2.
    const double half = k * ds / 2;
    const double chord = ds * sinc(half);
    return {x + chord * std::cos(hdg + half), y + chord * std::sin(hdg + half), hdg + k * ds};
}

Pose onSpiral(const Geometry& g, const SpiralFrame& f, double ds) {
    const double k0 = g.curv_start;
    const double hdg = g.hdg + k0 * ds + f.rate * ds * ds / 2;
    if (f.as_arc) {
        Pose p = onArc(g.x, g.y, g.hdg, k0 + f.rate * ds / 2, ds);
        p.hdg = hdg;
        return p;
    }
    const Fresnel f1 = fresnel((ds + k0 / f.rate) / f.scale);
    const double dc = f1.c - f.c0, dsn = f1.s - f.s0;
    return {g.x + f.scale * (f.cos_phi0 * dc - f.sigma * f.sin_phi0 * dsn),
            g.y + f.scale * (f.sin_phi0 * dc + f.sigma * f.cos_phi0 * dsn), hdg};
}

double norm(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// Gauss-Legendre, 5 points, of |(u'(p), v'(p))| over [a, b].
double speedIntegral(const Cubic& u, const Cubic& v, double a, double b) {
    static const double nodes[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                                    0.9061798459386640};
    static const double weights[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                                      0.2369268850561891};
    const double mid = (a + b) / 2, half = (b - a) / 2;
    double sum = 0;
    for (int i = 0; i < 5; ++i) {
        const double p = mid + half * nodes[i];
        sum += weights[i] * norm(cubicSlope(u, p), cubicSlope(v, p));
    }
    return sum * half;
}

Pose onCubicCurve(const Geometry& g, const ArcLengthTable& table, double ds) {
    Cubic u, v;
    double length_scale = 1;  // the curve's own length over the length the file gives
    if (g.kind == GeometryKind::poly3) {
        u = {0, 0, 1, 0, 0};
        v = g.v;
    } else {
        u = g.pu;
        v = g.pv;
        if (g.length > 0) length_scale = table.total() / g.length;
    }
    const double p = table.parameterAt(ds * length_scale);
    const double lu = cubicAt(u, p), lv = cubicAt(v, p);
    const double c = std::cos(g.hdg), s = std::sin(g.hdg);
    return {g.x + lu * c - lv * s, g.y + lu * s + lv * c, g.hdg + std::atan2(cubicSlope(v, p), cubicSlope(u, p))};
}

}  // namespace

// θ(u) = hdg + k0 u + rate u²/2 = φ0 + σ π t²/2 with t = (u + k0/rate)·sqrt(|rate|/π).
SpiralFrame::SpiralFrame(const Geometry& g) {
    if (g.kind != GeometryKind::spiral) return;
    rate = g.length > 0 ? (g.curv_end - g.curv_start) / g.length : 0;
    as_arc = std::fabs(rate) * g.length * g.length * g.length / 6 < kSpiralAsArc;
    if (as_arc) return;
    const double k0 = g.curv_start;
    sigma = rate > 0 ? 1 : -1;
    scale = std::sqrt(kPi / std::fabs(rate));  // metres per unit of t
    phi0 = g.hdg - k0 * k0 / (2 * rate);
    cos_phi0 = std::cos(phi0);
    sin_phi0 = std::sin(phi0);
    const Fresnel f0 = fresnel((k0 / rate) / scale);
    c0 = f0.c;
    s0 = f0.s;
}

ArcLengthTable::ArcLengthTable(const Geometry& g) {
    double p_end = 1;
    if (g.kind == GeometryKind::poly3) {
        u_ = {0, 0, 1, 0, 0};
        v_ = g.v;
        p_end = g.length;  // u never runs faster than arc length, so the end lies within
    } else {
        u_ = g.pu;
        v_ = g.pv;
        p_end = g.normalized ? 1 : g.length;
    }
    params_.resize(kTablePieces + 1);
    lengths_.resize(kTablePieces + 1);
    for (int i = 0; i <= kTablePieces; ++i) {
        params_[i] = p_end * i / kTablePieces;
        lengths_[i] = i == 0 ? 0 : lengths_[i - 1] + speedIntegral(u_, v_, params_[i - 1], params_[i]);
    }
    if (g.kind == GeometryKind::poly3) {
        // The table runs over u in [0, length]: keep the part up to arc length `length`.
        const double u_end = parameterAt(g.length);
        for (int i = 0; i <= kTablePieces; ++i) {
            params_[i] = u_end * i / kTablePieces;
            lengths_[i] = i == 0 ? 0 : lengths_[i - 1] + speedIntegral(u_, v_, params_[i - 1], params_[i]);
        }
    }
}

double ArcLengthTable::parameterAt(double length) const {
    if (params_.empty()) return 0;
    if (length <= 0) {  // before the start: along the start direction
        const double speed = std::hypot(cubicSlope(u_, params_[0]), cubicSlope(v_, params_[0]));
        return speed > 0 ? params_[0] + length / speed : params_[0];
    }
    // The piece holding the length, then Newton's steps inside it (bisection-guarded).
    const auto it = std::upper_bound(lengths_.begin(), lengths_.end(), length);
    std::size_t i = it == lengths_.begin() ? 0 : static_cast<std::size_t>(it - lengths_.begin()) - 1;
    if (i >= params_.size() - 1) i = params_.size() - 2;
    double lo = params_[i], hi = params_[i + 1];
    const double base = lengths_[i];
    double p = lengths_[i + 1] > base ? lo + (hi - lo) * (length - base) / (lengths_[i + 1] - base) : lo;
    if (length > lengths_.back()) {  // past the end: extend along the last piece's direction
        lo = params_[i];
        hi = HUGE_VAL;
    }
    for (int step = 0; step < 30; ++step) {
        const double f = base + speedIntegral(u_, v_, params_[i], p) - length;
        if (std::fabs(f) < 1e-12) break;
        if (f > 0)
            hi = p;
        else
            lo = p;
        const double speed = norm(cubicSlope(u_, p), cubicSlope(v_, p));
        double next = speed > 0 ? p - f / speed : (lo + hi) / 2;
        if (!(next > lo && next < hi)) next = std::isfinite(hi) ? (lo + hi) / 2 : p + std::fabs(f);
        p = next;
    }
    return p;
}

Pose poseOnGeometry(const Geometry& g, double ds) {
    switch (g.kind) {
        case GeometryKind::line:
            return {g.x + ds * std::cos(g.hdg), g.y + ds * std::sin(g.hdg), g.hdg};
        case GeometryKind::arc:
            return onArc(g.x, g.y, g.hdg, g.curvature, ds);
        case GeometryKind::spiral:
            return onSpiral(g, SpiralFrame(g), ds);
        case GeometryKind::poly3:
        case GeometryKind::paramPoly3:
            break;
    }
    const ArcLengthTable table(g);
    return onCubicCurve(g, table, ds);
}

ReferenceLine::ReferenceLine(const std::vector<Geometry>& plan_view) : plan_view_(plan_view) {
    tables_.reserve(plan_view.size());
    spirals_.reserve(plan_view.size());
    for (const Geometry& g : plan_view) spirals_.emplace_back(g);
    for (const Geometry& g : plan_view)
        tables_.push_back(g.kind == GeometryKind::poly3 || g.kind == GeometryKind::paramPoly3 ? ArcLengthTable(g)
                                                                                              : ArcLengthTable());
}

Pose ReferenceLine::at(double s) const {
    // The last geometry that starts at or before s (the first one before the line's start).
    const auto it = std::upper_bound(plan_view_.begin(), plan_view_.end(), s,
                                     [](double value, const Geometry& g) { return value < g.s; });
    const std::size_t i = it == plan_view_.begin() ? 0 : static_cast<std::size_t>(it - plan_view_.begin()) - 1;
    const Geometry& g = plan_view_[i];
    const double ds = s - g.s;
    if (g.kind == GeometryKind::poly3 || g.kind == GeometryKind::paramPoly3) return onCubicCurve(g, tables_[i], ds);
    if (g.kind == GeometryKind::spiral) return onSpiral(g, spirals_[i], ds);
    return poseOnGeometry(g, ds);
}

std::vector<double> ReferenceLine::breaks() const {
    std::vector<double> out;
    out.reserve(plan_view_.size());
    for (const Geometry& g : plan_view_) out.push_back(g.s);
    return out;
}

}  // namespace egomap::import::odr
