// Numbers as the programs write them: std::to_chars, so the same bytes under any locale and on
// Windows, correctly rounded, with printf's "%.Nf" for a precision of N.
#ifndef TABLE_FORMAT_H
#define TABLE_FORMAT_H

#include <string>

namespace format {

// v to the given decimals, as printf's "%.*f" writes it: a minus on a negative figure, -0.0
// too (the calculator's report keeps it), "inf", "-inf", "nan" or "-nan" for no number.
void fixed(std::string &out, double v, int decimals);
std::string fixed(double v, int decimals);

// The same, but a figure that rounds to zero has no minus: "0.0", never "-0.0" (a derived
// figure, where the minus of a rounded zero tells nothing).
void figure(std::string &out, double v, int decimals);
std::string figure(double v, int decimals);

} // namespace format

#endif
