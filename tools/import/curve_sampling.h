// Adaptive sampling of a parametric plane curve into a polyline: every segment within the
// tolerance of the curve and no longer than the maximum step. Straight stretches get few
// vertices, tight curves many.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "egomap/geometry/vec2.h"

namespace egomap::import {

struct CurveSample {
    double t = 0;  // the curve parameter (arc length along a road's reference line, say)
    Vec2 at;
};

struct SamplingLimits {
    double tolerance = 0.02;                          // metres between a segment and the curve it stands for
    double max_step = 5.0;                            // metres, the longest segment
    std::size_t max_vertices = std::size_t{1} << 22;  // a curve needing more is refused
};

using PlaneCurve = std::function<Vec2(double)>;

// The vertices a whole import may write for an input of this many bytes: room for any real
// map many times over, while a small hostile file (thousands of roads a million metres long)
// cannot make the import take gigabytes. Elements beyond it are skipped with a message.
std::size_t vertexBudget(std::uintmax_t input_bytes);
// The budget for the file of that path (for a file whose size cannot be told, the base).
std::size_t vertexBudgetOfFile(const std::string& path);

// Vertices at t0, t1 and in between as the limits require, in order of t. The parameter is
// assumed to grow about as fast as arc length (it starts with pieces of max_step in t).
// Nothing when t1 < t0, when a point of the curve is not finite, or when the curve would
// need more than max_vertices.
std::optional<std::vector<CurveSample>> sampleCurve(const PlaneCurve& curve, double t0, double t1,
                                                    const SamplingLimits& limits);

// As sampleCurve, with a vertex at each break inside (t0, t1) as well (where the curve may
// have a corner: a new geometry, a new width record), the pieces joined.
std::optional<std::vector<CurveSample>> sampleCurvePieces(const PlaneCurve& curve, double t0, double t1,
                                                          std::vector<double> breaks, const SamplingLimits& limits);

// The distance from p to the segment a-b.
double distanceToSegment(Vec2 p, Vec2 a, Vec2 b);

}  // namespace egomap::import
