// The calculator's formulas: floats in, floats out, double in between.
#include "calc/formulas.h"

#include <cmath>

#include "calc/constants.h"
#include "calc/floatrule.h"

using namespace calc;

float getpresin(float sucvac) { return tofloat(widen(sucvac) * -kVacuumPsi / kVacuumInHg); }

float getcompratio(float presin, float presout)
{
    return tofloat((widen(presout) + kAtmosphere) / (widen(presin) + kAtmosphere));
}

// At 80 deg F, ratio 2 and 70 pct: 0.2 * 539.6 / 0.7 + 80, about 234 deg F. A negative ratio makes
// pow return NaN, which tofloat passes through.
float gettempout(float tempin, float compratio, float compreff)
{
    const double tin = widen(tempin);
    return tofloat((std::pow(widen(compratio), kExponent) - 1) * (tin + kRankine) /
                       (widen(compreff) / 100) +
                   tin);
}

// At 0 psig and 80 deg F: 426.3 / 5789.9, about 0.074 lb/ft3.
float getdensity(float pres, float temp)
{
    return tofloat((widen(pres) + kAtmosphere) * kMolarMass /
                   ((widen(temp) + kRankine) * kGasConstant));
}

float getmassflow(float cid, float densityman, float rpm, float voleff)
{
    // A four-stroke engine draws half its displacement a revolution; 1728 in3 make a ft3.
    return tofloat(widen(cid) / 2 / 1728 * widen(densityman) * widen(rpm) * widen(voleff) / 100);
}

float getvoleff(float cid, float densityman, float rpm, float massflow)
{
    const double per = widen(cid) / 2 / 1728 * widen(densityman) * widen(rpm) / 100;
    float v = tofloat(widen(massflow) / per);
    if (!std::isfinite(v) || !(per != 0) || !std::isfinite(per))
        return v;
    float best = v;
    double gap = HUGE_VAL;
    for (int k = 0; k < 64; ++k) {
        const float m = getmassflow(cid, densityman, rpm, v);
        const double d = std::fabs(widen(m) - widen(massflow));
        if (d < gap)
            gap = d, best = v;
        if (m == massflow || !std::isfinite(m))
            break;
        // Towards the target: up when the mass flow is short of it, the other way for a
        // negative rate.
        const bool up = (m < massflow) == (per > 0);
        v = std::nextafter(v, up ? HUGE_VALF : -HUGE_VALF);
    }
    return best;
}

double getacfm(float massflow, float density) { return widen(massflow) / widen(density); }

// The correction is 1 at 85.4 deg F and -0.747 psig, the standard inlet; hotter or thinner inlet
// air raises the result above massflow.
float getcorrflow(float massflow, float tempin, float presin)
{
    return tofloat(widen(massflow) * std::pow((widen(tempin) + kRankine) / kStdRankine, 0.5) /
                   ((widen(presin) + kCorrPsia) / kStdPsia));
}
