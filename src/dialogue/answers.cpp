// The report of one pass.
#include <cstdio>

#include "calc/floatrule.h"
#include "calc/formulas.h"
#include "dialogue/turbocalc.h"

// Takes the quantities as querys left them and prints the report by station, turbo and engine.
// Each formula feeds the next, so the densities come first, then the mass flow, then the corrected
// flow; the arguments are copies, so a later pass still finds its inputs unchanged.
void answers(float tempin, float presin, float presout, float presman, float rpm, float cid,
             float voleff, float compreff, float compratio, float tempout, float tempman)
{
    const float densityin = getdensity(presin, tempin);
    const float densityout = getdensity(presout, tempout);
    const float densityman = getdensity(presman, tempman);
    // Taken at the manifold's density; the one mass flow then serves all three stations, so their
    // ACFM differ only through density.
    const float massflow = getmassflow(cid, densityman, rpm, voleff);
    const float corrflow = getcorrflow(massflow, tempin, presin);

    // Columns line up on 8-wide tab stops: "Pressure, psig:" is 15 characters, so its two tabs
    // reach column 24, as do the three here.
    printf("\t\t\tTurbo Inlet\tTurbo Outlet\tIntake Manifold\n");
    printf("Pressure, psig:\t\t%.1f\t\t%.1f\t\t%.1f\n", widen(presin), widen(presout),
           widen(presman));
    printf("Temperature, deg F:\t%.1f\t\t%.1f\t\t%.1f\n", widen(tempin), widen(tempout),
           widen(tempman));
    printf("Density, lb/ft3:\t%.3f\t\t%.3f\t\t%.3f\n", widen(densityin), widen(densityout),
           widen(densityman));
    // The volume flows stay in double.
    printf("Flow, ACFM:\t\t%.1f\t\t%.1f\t\t%.1f\n\n", getacfm(massflow, densityin),
           getacfm(massflow, densityout), getacfm(massflow, densityman));
    printf("Turbo Data\n");
    printf("Mass Flow, lb/min: %.1f\n", widen(massflow));
    printf("Compression Ratio : %.2f\n", widen(compratio));
    printf("Compression Efficiency, pct: %.1f\n", widen(compreff));
    printf("Corrected Flow, lb/min: %.1f\n", widen(corrflow));
    printf("(Corrected to standard conditions, for use with Brennmarlow catalog)\n\n");
    printf("Engine Data\n");
    printf("Displacement, cid: %.0f\n", widen(cid));
    printf("Engine Speed, rpm: %.0f\n", widen(rpm));
    printf("Volumetric Efficiency, pct: %.1f\n", widen(voleff));
}
