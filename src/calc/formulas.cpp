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

float gettempout(float tempin, float compratio, float compreff)
{
    const double tin = widen(tempin);
    return tofloat((std::pow(widen(compratio), kExponent) - 1) * (tin + kRankine) /
                       (widen(compreff) / 100) +
                   tin);
}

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

double getacfm(float massflow, float density) { return widen(massflow) / widen(density); }

float getcorrflow(float massflow, float tempin, float presin)
{
    return tofloat(widen(massflow) * std::pow((widen(tempin) + kRankine) / kStdRankine, 0.5) /
                   ((widen(presin) + kCorrPsia) / kStdPsia));
}
