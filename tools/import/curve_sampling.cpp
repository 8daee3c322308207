#include "curve_sampling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <iterator>

namespace egomap::import {

namespace {

// Probes inside a piece, as fractions of it; a piece is kept when all lie within this share
// of the tolerance of its chord, which leaves room for the curve between the probes.
constexpr double kProbes[] = {0.25, 0.5, 0.75};
constexpr double kProbeShare = 0.9;
constexpr int kDeepestSplit = 48;  // a piece of 2^-48 of a max_step piece is a point

// The length of (dx, dy); plain sqrt, as the sampler's coordinates never come near overflow.
double norm(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

struct Sampler {
    const PlaneCurve& curve;
    const SamplingLimits& limits;
    std::vector<CurveSample>& out;
    bool failed = false;

    Vec2 at(double t) {
        const Vec2 p = curve(t);
        if (!finite(p)) failed = true;
        return p;
    }

    // Appends the vertices after a, up to and including b. `known` holds points of the curve
    // worked out already (a probe of the enclosing piece); one at the very t wanted is reused.
    void piece(const CurveSample& a, const CurveSample& b, int depth, const CurveSample* known = nullptr) {
        if (failed) return;
        if (out.size() >= limits.max_vertices) {
            failed = true;
            return;
        }
        std::array<CurveSample, std::size(kProbes)> probes;
        if (depth < kDeepestSplit && needsSplit(a, b, known, probes)) {
            const double tm = a.t + (b.t - a.t) / 2;
            const CurveSample m = reuse(tm, &probes[1]) ? probes[1] : CurveSample{tm, at(tm)};
            piece(a, m, depth + 1, probes.data());
            piece(m, b, depth + 1, &probes[2]);
            return;
        }
        out.push_back(b);
    }

    // Whether `known` is a point already evaluated at t (probes not evaluated have no t).
    static bool reuse(double t, const CurveSample* known) { return known != nullptr && known->t == t; }

    // Fills `probes` as far as it evaluates them; the rest keep a t that matches nothing.
    bool needsSplit(const CurveSample& a, const CurveSample& b, const CurveSample* known,
                    std::array<CurveSample, std::size(kProbes)>& probes) {
        for (CurveSample& p : probes) p.t = std::nan("");
        // (a step longer than the limit only by rounding is not split)
        if (norm(b.at.x - a.at.x, b.at.y - a.at.y) > limits.max_step * (1 + 1e-12)) return true;
        for (std::size_t i = 0; i < probes.size(); ++i) {
            const double t = a.t + (b.t - a.t) * kProbes[i];
            probes[i] = reuse(t, known) ? *known : CurveSample{t, at(t)};
            if (failed) return false;
            if (distanceToSegment(probes[i].at, a.at, b.at) > limits.tolerance * kProbeShare) return true;
        }
        return false;
    }
};

}  // namespace

std::size_t vertexBudget(std::uintmax_t input_bytes) {
    // A vertex costs up to about 80 bytes on its way to the table (the samples, the record, its
    // text): a file under a megabyte stays under 200 MB. Real maps need a few hundredths of a
    // vertex per byte, the generated networks of the benchmark a fifth.
    constexpr std::size_t kBase = 1'000'000;
    constexpr std::size_t kPerByte = 1;
    return kBase + kPerByte * static_cast<std::size_t>(input_bytes);
}

std::size_t vertexBudgetOfFile(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t bytes = std::filesystem::file_size(path, ec);
    return vertexBudget(ec ? 0 : bytes);
}

double distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double u = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    u = u < 0 ? 0 : (u > 1 ? 1 : u);
    return norm(p.x - (a.x + u * dx), p.y - (a.y + u * dy));
}

std::optional<std::vector<CurveSample>> sampleCurve(const PlaneCurve& curve, double t0, double t1,
                                                    const SamplingLimits& limits) {
    if (!(t0 <= t1) || !(limits.tolerance > 0) || !(limits.max_step > 0)) return std::nullopt;
    const double pieces = std::ceil((t1 - t0) / limits.max_step);
    if (!(pieces < static_cast<double>(limits.max_vertices))) return std::nullopt;
    const auto n = static_cast<std::size_t>(pieces < 1 ? 1 : pieces);

    std::vector<CurveSample> out;
    out.reserve(n + 1);
    Sampler sampler{curve, limits, out};
    CurveSample a{t0, sampler.at(t0)};
    out.push_back(a);
    for (std::size_t i = 1; i <= n && !sampler.failed; ++i) {
        const double t = i == n ? t1 : t0 + (t1 - t0) * (static_cast<double>(i) / static_cast<double>(n));
        const CurveSample b{t, sampler.at(t)};
        sampler.piece(a, b, 0);
        a = b;
    }
    if (sampler.failed) return std::nullopt;
    return out;
}

std::optional<std::vector<CurveSample>> sampleCurvePieces(const PlaneCurve& curve, double t0, double t1,
                                                          std::vector<double> breaks, const SamplingLimits& limits) {
    std::sort(breaks.begin(), breaks.end());
    std::vector<CurveSample> out;
    double from = t0;
    auto addPiece = [&](double to) {
        SamplingLimits left = limits;
        left.max_vertices = limits.max_vertices > out.size() ? limits.max_vertices - out.size() : 0;
        std::optional<std::vector<CurveSample>> piece = sampleCurve(curve, from, to, left);
        if (!piece) return false;
        if (out.empty())
            out = std::move(*piece);  // (a line of one piece is not copied)
        else
            out.insert(out.end(), piece->begin() + 1, piece->end());
        from = to;
        return true;
    };
    // A break closer to a piece's end than this makes no piece of its own.
    const double least = (t1 - t0) * 1e-9;
    for (double b : breaks) {
        if (!(b > from + least && b < t1 - least)) continue;
        if (!addPiece(b)) return std::nullopt;
    }
    if (!addPiece(t1)) return std::nullopt;
    return out;
}

}  // namespace egomap::import
