#include "opendrive/fresnel.h"

#include <cmath>

namespace egomap::import::odr {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Below it the power series, above it the asymptotic expansion; both lose least there.
constexpr double kSeriesLimit = 3.5;

// C and S by their power series, for |x| up to the limit.
Fresnel powerSeries(double x) {
    const double q = kPi * x * x / 2;  // the phase at x
    // C = x Σ (-1)^n q^{2n} / ((2n)! (4n+1)),  S = x Σ (-1)^n q^{2n+1} / ((2n+1)! (4n+3))
    double c = 0, s = 0;
    double term = 1;  // q^k / k!
    for (int k = 0; k < 200; ++k) {
        const double contribution = term / (2 * k + 1);
        if ((k & 3) == 0)
            c += contribution;
        else if ((k & 3) == 1)
            s += contribution;
        else if ((k & 3) == 2)
            c -= contribution;
        else
            s -= contribution;
        term *= q / (k + 1);
        if (term < 1e-18 * (1 + std::fabs(c) + std::fabs(s)) && k > 2) break;
    }
    return {x * c, x * s};
}

// C and S by the auxiliary functions f and g of the asymptotic expansion, for x above the
// limit: C = 1/2 + f sin(πx²/2) - g cos(πx²/2), S = 1/2 - f cos(πx²/2) - g sin(πx²/2).
Fresnel asymptotic(double x) {
    const double z = kPi * x * x;  // 2 × phase
    const double z2 = z * z;
    // f = 1/(πx) Σ (-1)^n (4n-1)!! / z^{2n},  g = 1/(πx) Σ (-1)^n (4n+1)!! / z^{2n+1}
    double f = 0, g = 0;
    double tf = 1, tg = 1 / z;
    for (int n = 0; n < 40; ++n) {
        f += tf;
        g += tg;
        const double next_tf = -tf * (4 * n + 1) * (4 * n + 3) / z2;
        const double next_tg = -tg * (4 * n + 3) * (4 * n + 5) / z2;
        if (std::fabs(next_tf) >= std::fabs(tf)) break;  // the series starts to diverge
        tf = next_tf;
        tg = next_tg;
        if (std::fabs(tf) < 1e-18) break;
    }
    f /= kPi * x;
    g /= kPi * x;
    // The phase reduced exactly enough: x² mod 4 keeps sin and cos of πx²/2 accurate.
    const double phase = kPi / 2 * std::fmod(x * x, 4.0);
    const double sn = std::sin(phase), cs = std::cos(phase);
    return {0.5 + f * sn - g * cs, 0.5 - f * cs - g * sn};
}

}  // namespace

Fresnel fresnel(double x) {
    const double ax = std::fabs(x);
    Fresnel r = ax <= kSeriesLimit ? powerSeries(ax) : asymptotic(ax);
    if (x < 0) r = {-r.c, -r.s};
    return r;
}

}  // namespace egomap::import::odr
