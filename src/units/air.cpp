// The calculator's frame as numbers: the standard atmosphere, a site's gauges against its
// 14.7 psia, a value as the float the calculator holds, and the
// manifold temperature an intercooler's effectiveness gives.
#include "units/factors.h"
#include "units/site.h"

#include <cfloat>
#include <cmath>

#include "calc/floatrule.h"

namespace site {

// The standard atmosphere's sea level is 29.921 inHg, the calculator's 14.696 psi.
double standardpressure(double feet)
{
    return calc::kVacuumPsi * std::pow(1 - 6.8754e-6 * feet, 5.2559);
}

float held(double v)
{
    // What strtof reads from v's digits: v's nearest float, an infinity beyond the float range.
    const float f = tofloat(v);
    if (f == FLT_MAX && v > static_cast<double>(FLT_MAX))
        return HUGE_VALF;
    if (f == -FLT_MAX && v < -static_cast<double>(FLT_MAX))
        return -HUGE_VALF;
    return f;
}

double inlet(double baro, double sucvac) { return baro - sucvac * units::kInhgPsi; }

Gauges frame(double baro, const Gauges &local)
{
    Gauges g;
    g.sucvac = (kAmbient - inlet(baro, local.sucvac)) / units::kInhgPsi;
    g.presout = baro + local.presout - kAmbient;
    g.presman = baro + local.presman - kAmbient;
    return g;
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
