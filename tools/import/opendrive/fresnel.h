// The Fresnel integrals C(x) = ∫0^x cos(π t²/2) dt and S(x) = ∫0^x sin(π t²/2) dt, to about
// 1e-15 near zero and 1e-9 relative at worst, which the clothoid needs.
#pragma once

namespace egomap::import::odr {

struct Fresnel {
    double c = 0;
    double s = 0;
};

Fresnel fresnel(double x);

}  // namespace egomap::import::odr
