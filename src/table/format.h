// Numbers as the programs write them: std::to_chars, so the same bytes under any locale and on
// Windows, correctly rounded. Every number the companions write goes through one of these.
#ifndef TURBOCALC_TABLE_FORMAT_H
#define TURBOCALC_TABLE_FORMAT_H

#include <string>

namespace format {

// v to the given decimals (0 to 20), as printf's "%.*f" writes it: a minus on a negative
// figure, -0.0 too (the calculator's report keeps it), every digit of a huge value (the largest
// double is 309 digits before the point), "inf", "-inf", "nan" or "-nan" for no number.
void fixed(std::string &out, double v, int decimals);
std::string fixed(double v, int decimals);

// The same, but a figure that rounds to zero has no minus: "0.0", never "-0.0" (a derived
// figure, where the minus of a rounded zero tells nothing). -0.0 itself writes "0.0".
void figure(std::string &out, double v, int decimals);
std::string figure(double v, int decimals);

// The fewest digits that read back (strtod, strtof, the calculator's read) as v itself: plain
// notation for 0 and for a magnitude below 1e12 whose digits begin at 0.0001 or above ("70",
// "0.8", "0.0001" for the float just below it, "999999995904"), exponent form beyond
// ("9.99e-05", "2e+12", "1.7976931348623157e+308"). -0.0 writes "-0"; "inf",
// "-inf", "nan" or "-nan" for no number. The float form gives the digits of the float (0.1f is
// "0.1"), so a table cell written from a stored figure gives the calculator that float again.
void shortest(std::string &out, double v);
std::string shortest(double v);
void shortest(std::string &out, float v);
std::string shortest(float v);

// v to the given significant digits (1 to 17), as printf's "%.*g" writes it: the trailing zeros
// dropped, exponent form below 1e-4 and from 10^digits ("1e-05", "1e+12", "1e+39"), "-0" for
// -0.0, "inf", "-inf", "nan" or "-nan". For a figure in a message or a label, where six digits
// (the default) say enough.
void general(std::string &out, double v, int digits = 6);
std::string general(double v, int digits = 6);

} // namespace format

#endif
