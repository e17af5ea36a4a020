// The figures of the table as the calculator is to read them, and the site's gauges put into
// its 14.7 psia frame.
#ifndef LOG_FRAME_H
#define LOG_FRAME_H

#include <string>

#include "site.h"

namespace frame {

// A row's vacuum (in Hg) and gauge pressures (psi), as gauges show them.
using Gauges = site::Gauges;

// The same absolute pressures in the calculator's frame, for gauges read at a site whose air
// is at b psia: turbocalc-sweep's own translation of its site columns, so that the table
// written here gives the sweep the floats the efficiency was worked out on.
Gauges tocalc(double b, const Gauges &gauges);

// The digits that read back as the float nearest x: what the calculator is to be given. Plain
// notation from 1e-4 to below 1e12 (and 0), exponent form beyond.
std::string digits(double x);
// The float that the calculator stores for a reply (its scanf-like read of the text).
float stored(const std::string &reply);

} // namespace frame

#endif
