/*
 * Evaluates piecewise cubics by binary search, so the pieces must be sorted by start; no pieces at
 * all give 0.
 */
#include "opendrive/odr_model.h"

#include <algorithm>

namespace egomap::import::odr {

namespace {

double valueOf(const std::vector<Cubic>::const_iterator after, const std::vector<Cubic>& pieces, double s) {
    // The piece in force is the one before `after`; ahead of the first start, the first piece is
    // extended backwards.
    const Cubic& c = after == pieces.begin() ? pieces.front() : *(after - 1);
    const double ds = s - c.start;
    return c.a + ds * (c.b + ds * (c.c + ds * c.d));
}

}  // namespace

double evaluate(const std::vector<Cubic>& pieces, double s) {
    if (pieces.empty()) return 0;
    const auto after =
        std::upper_bound(pieces.begin(), pieces.end(), s, [](double value, const Cubic& c) { return value < c.start; });
    return valueOf(after, pieces, s);
}

// With pieces starting at 0 and 10, s = 10 uses the first here and the second in evaluate.
double evaluateFromBelow(const std::vector<Cubic>& pieces, double s) {
    if (pieces.empty()) return 0;
    const auto after =
        std::lower_bound(pieces.begin(), pieces.end(), s, [](const Cubic& c, double value) { return c.start < value; });
    return valueOf(after, pieces, s);
}

}  // namespace egomap::import::odr
