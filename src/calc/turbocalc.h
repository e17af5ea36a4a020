// The calculator's logic: the input dialogue of one pass and the report, the whole run as a
// function, and the float rule (widen, tofloat).
#ifndef TURBOCALC_H
#define TURBOCALC_H

#include <cfloat>
#include <cmath>
#include <cstdint>

// Asks the inputs of one pass (all of them on the first pass, the line chosen from the edit list
// on a later one), derives the compressor state and settles the manifold temperature.
void querys(float &ptempin, float &ppresin, float &ppresout, float &ppresman, float &prpm,
            float &pcid, float &pvoleff, float &pcompreff, float &pcompratio, float &ptempout,
            float &ptempman, float &psucvac, int16_t &pcount, char &pch1);

// Computes the densities, flows and corrected flow of the current quantities and prints the
// report. Keeps nothing.
void answers(float tempin, float presin, float presout, float presman, float rpm, float cid,
             float voleff, float compreff, float compratio, float tempout, float tempman);

// The whole run (the program's main, built under this name as the turbocalc_calcmain library),
// for a program that runs the calculator's dialogue in its own process with the replies and the
// output in memory (console.h): call it with argc 1, and it runs the dialogue as `turbocalc`
// does. Its return is the run's status.
int turbocalc_main(int argc, char **argv);

// Widens a stored quantity for the arithmetic of a formula: every step between two stores is
// done in double. The calculator's code is built with a float guard (-Wdouble-promotion,
// -Wfloat-conversion and, under clang, -Wimplicit-float-conversion). Both compilers then warn
// where a float meets a double in an expression or goes to printf without widen(), and where a
// double is stored or returned as a float without tofloat(); clang also where a float is
// returned or stored as a double. No compiler warns about a step done wholly in float, such as
// x * y / 100 on two floats stored as a float: nothing is converted there. The tests catch
// those: tests/reference.py works every report out again in double and compares the digits,
// on worked cases that each print another digit when one step slips to single precision.
inline double widen(float x) { return static_cast<double>(x); }

// Stores a double result as a float, rounded to nearest as IEEE arithmetic rounds it: a value
// beyond the float range becomes FLT_MAX or an infinity instead of the undefined conversion
// C++ leaves it to.
inline float tofloat(double x)
{
    const double half = 0x1.ffffffp+127; // halfway between FLT_MAX and 2^128; a tie goes up
    if (x >= half)
        return HUGE_VALF;
    if (x <= -half)
        return -HUGE_VALF;
    const double top = static_cast<double>(FLT_MAX);
    if (x > top)
        return FLT_MAX;
    if (x < -top)
        return -FLT_MAX;
    return static_cast<float>(x);
}

#endif
