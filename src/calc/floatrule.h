// The float rule of the calculator's arithmetic: every stored quantity is a float, every step
// between two stores is done in double (widen, tofloat).
#ifndef TURBOCALC_CALC_FLOATRULE_H
#define TURBOCALC_CALC_FLOATRULE_H

#include <cfloat>
#include <cmath>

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
