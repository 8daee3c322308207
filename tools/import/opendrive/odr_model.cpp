#include "opendrive/odr_model.h"

#include <algorithm>

namespace egomap::import::odr {

double evaluate(const std::vector<Cubic>& pieces, double s) {
    if (pieces.empty()) return 0;
    const auto it = std::upper_bound(pieces.begin(), pieces.end(), s,
                                     [](double value, const Cubic& c) { return value < c.start; });
    const Cubic& c = it == pieces.begin() ? pieces.front() : *(it - 1);
    const double ds = s - c.start;
    return c.a + ds * (c.b + ds * (c.c + ds * c.d));
}

}  // namespace egomap::import::odr
