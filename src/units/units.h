// The units a logger writes its columns in, and each one's value in the calculator's units.
#ifndef LOG_UNITS_H
#define LOG_UNITS_H

#include <string>

namespace units {

// Manifold pressure: absolute (psia, kpa, bar) or gauge (psig, kpag, barg).
enum class Pressure { psig, psia, kpa, kpag, bar, barg };
enum class Temperature { f, c };
enum class Flow { gs, kgh, lbmin };
// The air pressure of the site.
enum class Baro { kpa, hpa, psia, inhg };

constexpr double kKpaPsi = 0.145038;         // psi in a kPa
constexpr double kBarPsi = 14.5038;          // psi in a bar
constexpr double kInhgPsi = 14.696 / 29.921; // psi in an inch of mercury, as the calculator has it
constexpr double kGramsLb = 453.59237;       // grams in a pound
constexpr double kLitreCid = 61.0237;        // cubic inches in a litre

// A unit's name as the user writes it, in any case; false when it is none of them.
bool parse(const std::string &name, Pressure &u);
bool parse(const std::string &name, Temperature &u);
bool parse(const std::string &name, Flow &u);
bool parse(const std::string &name, Baro &u);

// The names each kind of unit takes, for messages and --help.
const char *names(Pressure);
const char *names(Temperature);
const char *names(Flow);
const char *names(Baro);

bool gauge(Pressure u);
// The pressure in psi: absolute for an absolute unit, gauge for a gauge one.
double psi(Pressure u, double v);
double fahrenheit(Temperature u, double v);
double lbmin(Flow u, double v);
double psia(Baro u, double v);

} // namespace units

#endif
