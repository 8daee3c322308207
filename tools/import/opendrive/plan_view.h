// A road's reference line: the plan view's geometries, each from its own start point, s and
// heading, evaluated exactly (the spiral through Fresnel integrals; poly3 and paramPoly3 at
// their true arc length).
#pragma once

#include <vector>

#include "opendrive/odr_model.h"

namespace egomap::import::odr {

struct Pose {
    double x = 0, y = 0, hdg = 0;
};

// The point and heading at arc length ds from the geometry's start (ds may run a little past
// its length, which extends the same curve).
Pose poseOnGeometry(const Geometry& g, double ds);

// A parametric cubic's arc length, tabulated so that a point at a given arc length is found
// quickly (poly3 and paramPoly3).
class ArcLengthTable {
public:
    ArcLengthTable() = default;
    explicit ArcLengthTable(const Geometry& g);
    // The parameter at arc length `length` from the start.
    double parameterAt(double length) const;
    double total() const { return lengths_.empty() ? 0 : lengths_.back(); }

private:
    Cubic u_, v_;
    std::vector<double> params_, lengths_;
};

// What a spiral's points share: its start in the Fresnel frame, worked out once.
struct SpiralFrame {
    bool as_arc = true;  // its curvature changes too little to tell it from its mean arc
    double rate = 0, sigma = 1, scale = 0, phi0 = 0, cos_phi0 = 1, sin_phi0 = 0, c0 = 0, s0 = 0;
    explicit SpiralFrame(const Geometry& g);
};

class ReferenceLine {
public:
    explicit ReferenceLine(const std::vector<Geometry>& plan_view);
    Pose at(double s) const;
    // The s where each geometry starts (where the line may have a corner).
    std::vector<double> breaks() const;

private:
    const std::vector<Geometry>& plan_view_;
    std::vector<ArcLengthTable> tables_;  // one per geometry; empty but for poly3 and paramPoly3
    std::vector<SpiralFrame> spirals_;    // one per geometry; used for spirals
};

}  // namespace egomap::import::odr
