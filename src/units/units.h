// The units a logger writes its columns in, as logs and users write them, and each one's value
// in the calculator's units.
#ifndef TURBOCALC_UNITS_UNITS_H
#define TURBOCALC_UNITS_UNITS_H

#include <string>

#include "calc/constants.h"
#include "units/factors.h"

namespace units {

// What a column holds, and so which units it takes.
enum class Kind { speed, pressure, temperature, flow, percent };

// A pressure: absolute (psia, kpa, bar, mbar, hpa, inhg) or gauge (psig, kpag, barg); psi,
// and kpa and bar as a log writes them, say neither (framed() is false): the column's name or
// its values tell. mbar, hPa and inHg are a barometer's units, absolute.
enum class Pressure { psig, psia, kpa, kpag, bar, barg, mbar, hpa, inhg, psi };
enum class Temperature { f, c, k };
// A mass flow; cfm is a volume flow, read as one of standard air (kStandardAir).
enum class Flow { gs, kgh, lbmin, lbh, cfm };

// A unit of one of the kinds.
struct Unit {
    Kind kind = Kind::speed;
    Pressure pressure = Pressure::psig;
    Temperature temperature = Temperature::f;
    Flow flow = Flow::gs;
    bool operator==(const Unit &u) const;
    bool operator!=(const Unit &u) const { return !(*this == u); }
};

// A unit's name as a user or a log writes it ("kPa", "1/min", "°C", "Grad C", "degF"), in any
// case; false when it is none of that kind's.
bool parse(Kind kind, const std::string &name, Unit &u);

// The names a kind of unit takes, for messages and --help.
const char *names(Kind kind);
// The unit's own name, as messages show it.
std::string name(const Unit &u);

bool gauge(Pressure u);
// Whether the unit says gauge or absolute: all but psi, kpa and bar.
bool framed(Pressure u);
// The pressure in psi: absolute for an absolute unit, gauge for a gauge one.
double psi(Pressure u, double v);
// deg F, deg C with 9/5 and 32, and kelvin from the exact 459.67 deg F of absolute zero.
double fahrenheit(Temperature u, double v);
double lbmin(Flow u, double v);

} // namespace units

#endif
