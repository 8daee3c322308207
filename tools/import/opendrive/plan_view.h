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

class ReferenceLine {
public:
    explicit ReferenceLine(const std::vector<Geometry>& plan_view);
    Pose at(double s) const;
    // The s where each geometry starts (where the line may have a corner).
    std::vector<double> breaks() const;

private:
    const std::vector<Geometry>& plan_view_;
    std::vector<ArcLengthTable> tables_;  // one per geometry; empty for line, arc and spiral
};

}  // namespace egomap::import::odr
