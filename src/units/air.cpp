// The calculator's frame as numbers: the standard atmosphere, a site's gauges against its
// 14.7 psia, a value as the float the calculator holds and its fewest digits, and the
// manifold temperature an intercooler's effectiveness gives.
#include "site.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "turbocalc.h"

namespace site {

namespace {

bool samefloat(float a, float b) { return a == b && std::signbit(a) == std::signbit(b); }

} // namespace

// The standard atmosphere's sea level is 29.921 inHg, the calculator's 14.696 psi.
double standardpressure(double feet)
{
    return calc::kVacuumPsi * std::pow(1 - 6.8754e-6 * feet, 5.2559);
}

float held(double v)
{
    // What strtof reads from digits(v): v's nearest float, an infinity beyond the float range
    // (digits writes 1e39 there).
    const float f = tofloat(v);
    if (f == FLT_MAX && v > static_cast<double>(FLT_MAX))
        return HUGE_VALF;
    if (f == -FLT_MAX && v < -static_cast<double>(FLT_MAX))
        return -HUGE_VALF;
    return f;
}

double inlet(double baro, double sucvac) { return baro - sucvac * kPsiPerInHg; }

Gauges frame(double baro, const Gauges &local)
{
    Gauges g;
    g.sucvac = (kAmbient - inlet(baro, local.sucvac)) / kPsiPerInHg;
    g.presout = baro + local.presout - kAmbient;
    g.presman = baro + local.presman - kAmbient;
    return g;
}

std::string digits(double v)
{
    const float f = held(v);
    if (!std::isfinite(f))
        return f > 0 ? "1e39" : "-1e39"; // read back as the calculator reads an overflow
    const double exact = static_cast<double>(f);
    char buf[160];
    for (int d = 0; d <= 60; ++d) {
        snprintf(buf, sizeof buf, "%.*f", d, exact);
        if (samefloat(strtof(buf, nullptr), f))
            return buf;
    }
    snprintf(buf, sizeof buf, "%.9g", exact);
    return buf;
}

bool fromeffectiveness(const Row &row, float tempout, float &tempman)
{
    if (!std::isfinite(tempout))
        return false;
    const double t = widen(tempout), tin = widen(row.value[kTempin]);
    tempman = held(t - row.iceff / 100 * (t - tin));
    return true;
}

} // namespace site
