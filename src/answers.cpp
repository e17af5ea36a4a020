// The report of one pass.
#include <cmath>
#include <cstdio>

#include "console.h" // printf, a console service
#include "turbocalc.h"

// Turns one pass's quantities into the printed report. The densities come first, because the
// manifold's density sets the mass flow, which in turn gives the corrected flow and the three
// volume flows. Each density and mass figure is worked out in double and rounded once by tofloat,
// so later steps start from the stored float. The arguments are copies, so nothing here reaches
// the next pass.
void answers(float tempin, float presin, float presout, float presman, float rpm, float cid,
             float voleff, float compreff, float compratio, float tempout, float tempman)
{
    // Ideal-gas density: psia times 29 (air's molar mass) over deg R times 10.73.
    const float densityin = tofloat((static_cast<double>(presin) + 14.7) * 29 /
                                    ((static_cast<double>(tempin) + 459.6) * 10.73));
    const float densityout = tofloat((static_cast<double>(presout) + 14.7) * 29 /
                                     ((static_cast<double>(tempout) + 459.6) * 10.73));
    // This density, not the inlet's, feeds the mass flow: the cylinders fill from the manifold.
    const float densityman = tofloat((static_cast<double>(presman) + 14.7) * 29 /
                                     ((static_cast<double>(tempman) + 459.6) * 10.73));
    // A four-stroke engine draws half its displacement a revolution; 1728 in3 make a ft3.
    const float massflow =
        tofloat(static_cast<double>(cid) / 2 / 1728 * static_cast<double>(densityman) *
                static_cast<double>(rpm) * static_cast<double>(voleff) / 100);
    // Corrected to the catalog's standard inlet: 545 deg R and 13.949 psia.
    const float corrflow = tofloat(static_cast<double>(massflow) *
                                   std::pow((static_cast<double>(tempin) + 459.6) / 545, 0.5) /
                                   ((static_cast<double>(presin) + 14.696) / 13.949));
    const double mass = massflow; // the volume flows stay in double

    // With tab stops every 8 columns, the stations start at columns 24, 40 and 56; a longer row
    // label takes one tab where a shorter one takes two.
    printf("\t\t\tTurbo Inlet\tTurbo Outlet\tIntake Manifold\n");
    printf("Pressure, psig:\t\t%.1f\t\t%.1f\t\t%.1f\n", static_cast<double>(presin),
           static_cast<double>(presout), static_cast<double>(presman));
    printf("Temperature, deg F:\t%.1f\t\t%.1f\t\t%.1f\n", static_cast<double>(tempin),
           static_cast<double>(tempout), static_cast<double>(tempman));
    printf("Density, lb/ft3:\t%.3f\t\t%.3f\t\t%.3f\n", static_cast<double>(densityin),
           static_cast<double>(densityout), static_cast<double>(densityman));
    // The same mass passes each station, so volume flow falls as density rises: 30 lb/min is 400
    // ACFM at 0.075 lb/ft3 but 300 at 0.1.
    printf("Flow, ACFM:\t\t%.1f\t\t%.1f\t\t%.1f\n\n", mass / static_cast<double>(densityin),
           mass / static_cast<double>(densityout), mass / static_cast<double>(densityman));
    printf("Turbo Data\n");
    printf("Mass Flow, lb/min: %.1f\n", mass);
    // The ratio and the efficiency are printed as passed in, not worked out again.
    printf("Compression Ratio : %.2f\n", static_cast<double>(compratio));
    printf("Compression Efficiency, pct: %.1f\n", static_cast<double>(compreff));
    printf("Corrected Flow, lb/min: %.1f\n", static_cast<double>(corrflow));
    printf("(Corrected to standard conditions, for use with Brennmarlow catalog)\n\n");
    printf("Engine Data\n");
    printf("Displacement, cid: %.0f\n", static_cast<double>(cid));
    printf("Engine Speed, rpm: %.0f\n", static_cast<double>(rpm));
    printf("Volumetric Efficiency, pct: %.1f\n", static_cast<double>(voleff));
}
