// The calculator's frame: its 14.7 psia air, a site's gauges put into it, and its gas law.
#ifndef LOG_FRAME_H
#define LOG_FRAME_H

#include <string>

#include "site.h"

namespace frame {

constexpr double kAir = 14.7; // the calculator's absolute air pressure, psia

// A row's vacuum (in Hg) and gauge pressures (psi), as gauges show them.
using Gauges = site::Gauges;

// The same absolute pressures in the calculator's frame, for gauges read at a site whose air
// is at b psia: turbocalc-sweep's own translation of its site columns (the round-trip test runs
// the table written here through it): P1 = b - sucvac * 14.696 / 29.921, P2 = b + presout,
// Pm = b + presman give sucvac = (14.7 - P1) * 29.921 / 14.696, presout = P2 - 14.7,
// presman = Pm - 14.7.
Gauges tocalc(double b, const Gauges &gauges);
// The inlet's absolute pressure that the calculator works with for a vacuum, psia.
double inlet(double sucvac);

// The digits that read back as the float nearest x: what the calculator is to be given.
std::string digits(double x);
// The float that the calculator stores for a reply (its scanf-like read of the text).
float stored(const std::string &reply);

// The manifold density the calculator prints for a manifold pressure (psig, in its frame) and
// temperature (deg F), with its own constants and float steps.
float density(float presman, float tempman);
// The volumetric efficiency (percent) at which the calculator's mass flow is lbmin: the
// inverse of its mass flow, cid / 2 / 1728 * density * rpm * voleff / 100.
double voleff(double lbmin, float cid, float rpm, float density);

} // namespace frame

#endif
