// The report of one pass.
#include <cmath>
#include <cstdio>

#include "turbocalc.h"

// Ideal-gas density of air in lb/ft3, stored as a float: the pressure made absolute (psia)
// times 29, air's molar mass, over the absolute temperature (deg R) times 10.73, the gas
// constant in psia ft3 per lb-mol and deg R.
static float density(double pres, double temp)
{
    return tofloat((pres + 14.7) * 29 / ((temp + 459.6) * 10.73));
}

void answers(float tempin, float presin, float presout, float presman, float rpm, float cid,
             float voleff, float compreff, float compratio, float tempout, float tempman)
{
    // The quantities as the formulas take them, in double: temperatures (t) and pressures (p)
    // at the inlet, the outlet and the manifold.
    const double tin = widen(tempin), tout = widen(tempout), tman = widen(tempman);
    const double pin = widen(presin), pout = widen(presout), pman = widen(presman);

    const float densityin = density(pin, tin);
    const float densityout = density(pout, tout);
    const float densityman = density(pman, tman);
    const double din = widen(densityin), dout = widen(densityout), dman = widen(densityman);
    // A four-stroke engine draws half its displacement a revolution; 1728 in3 make a ft3.
    const float massflow = tofloat(widen(cid) / 2 / 1728 * dman * widen(rpm) * widen(voleff) / 100);
    const double mass = widen(massflow); // the volume flows stay in double
    // Corrected to the catalog's standard inlet: 545 deg R and 13.949 psia.
    const float corrflow =
        tofloat(mass * std::pow((tin + 459.6) / 545, 0.5) / ((pin + 14.696) / 13.949));

    printf("\t\t\tTurbo Inlet\tTurbo Outlet\tIntake Manifold\n");
    printf("Pressure, psig:\t\t%.1f\t\t%.1f\t\t%.1f\n", pin, pout, pman);
    printf("Temperature, deg F:\t%.1f\t\t%.1f\t\t%.1f\n", tin, tout, tman);
    printf("Density, lb/ft3:\t%.3f\t\t%.3f\t\t%.3f\n", din, dout, dman);
    printf("Flow, ACFM:\t\t%.1f\t\t%.1f\t\t%.1f\n\n", mass / din, mass / dout, mass / dman);
    printf("Turbo Data\n");
    printf("Mass Flow, lb/min: %.1f\n", mass);
    printf("Compression Ratio : %.2f\n", widen(compratio));
    printf("Compression Efficiency, pct: %.1f\n", widen(compreff));
    printf("Corrected Flow, lb/min: %.1f\n", widen(corrflow));
    printf("(Corrected to standard conditions, for use with Brennmarlow catalog)\n\n");
    printf("Engine Data\n");
    printf("Displacement, cid: %.0f\n", widen(cid));
    printf("Engine Speed, rpm: %.0f\n", widen(rpm));
    printf("Volumetric Efficiency, pct: %.1f\n", widen(voleff));
}
