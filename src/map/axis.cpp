// The map's flow axis: its unit and reference, and the calculator's corrected flow put on it.
#include "map/map.h"

#include <cmath>
#include <string>

#include "calc/constants.h"
#include "map/text.h"
#include "units/units.h"

namespace map {

using namespace text;

namespace {

// Each flow unit and its name, as written and as shown.
const struct {
    const char *name;
    Unit unit;
} kUnits[] = {{"lb/min", Unit::lbmin}, {"kg/min", Unit::kgmin}, {"kg/s", Unit::kgs},
              {"cfm", Unit::cfm},      {"m3/min", Unit::m3min}, {"m3/s", Unit::m3s}};

} // namespace

// The text is squeezed and must then equal a name in kUnits exactly, so those names have to stay
// in the form squeeze() yields. On failure u is left as it was.
bool unit(const std::string &text, Unit &u)
{
    const std::string s = squeeze(text);
    for (const auto &x : kUnits)
        if (s == x.name) {
            u = x.unit;
            return true;
        }
    return false;
}

// Searches the same table by unit, so Unit::none, which has no entry, gives an empty string.
const char *unitname(Unit u)
{
    for (const auto &x : kUnits)
        if (u == x.unit)
            return x.name;
    return "";
}

// With before and after empty the list reads "lb/min, kg/min, kg/s, cfm, m3/min or m3/s";
// otherwise the two strings enclose each name.
std::string unitlist(const char *before, const char *after)
{
    std::string list;
    const size_t n = sizeof kUnits / sizeof kUnits[0];
    for (size_t i = 0; i < n; ++i)
        list += std::string(i == 0       ? ""
                            : i + 1 == n ? " or "
                                         : ", ") +
                before + kUnits[i].name + after;
    return list;
}

// Reads a temperature and a pressure, each with its unit, into a local Ref that is copied to out
// at the very end, so a refused text leaves out untouched.
bool reference(const std::string &text, Ref &out)
{
    Ref r;
    // Exactly one comma is accepted, the one between the two values; a decimal comma in either
    // value is therefore refused.
    const size_t comma = text.find(',');
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos)
        return false;
    const std::string t = squeeze(text.substr(0, comma)), p = squeeze(text.substr(comma + 1));
    std::string n;
    double v;
    // Every scale ends as degrees Rankine: R is taken as it stands, the others go through
    // Fahrenheit first, so 25C becomes 77 F and then has kExactRankine added.
    if (endswith(t, "r", n) && plain(n, v)) {
        r.rankine = v;
        r.text = n + " R";
    } else if (endswith(t, "k", n) && plain(n, v)) {
        r.rankine = units::fahrenheit(units::Temperature::k, v) + calc::kExactRankine;
        r.text = n + " K";
    } else if (endswith(t, "f", n) && plain(n, v)) {
        r.rankine = units::fahrenheit(units::Temperature::f, v) + calc::kExactRankine;
        r.text = n + " F";
    } else if (endswith(t, "c", n) && plain(n, v)) {
        r.rankine = units::fahrenheit(units::Temperature::c, v) + calc::kExactRankine;
        r.text = n + " C";
    } else {
        return false;
    }
    if (endswith(p, "psia", n) && plain(n, v)) {
        r.psia = v;
        r.text += ", " + n + " psia";
    } else if (endswith(p, "kpa", n) && plain(n, v)) {
        r.psia = v * units::kKpaPsi;
        r.text += ", " + n + " kPa";
    } else if (endswith(p, "bar", n) && plain(n, v)) {
        r.psia = v * units::kBarPsi;
        r.text += ", " + n + " bar";
    } else if (endswith(p, "inhg", n) && plain(n, v)) {
        r.psia = v * units::kInhgPsi;
        r.text += ", " + n + " inHg";
    } else {
        return false;
    }
    // Written as a negated conjunction so that a NaN fails too. Because psia is above 0 in each
    // accepted Ref, axis() and declarations() can take psia > 0 to mean that a reference was
    // given.
    if (!(r.rankine > 0 && r.psia > 0 && std::isfinite(r.rankine) && std::isfinite(r.psia)))
        return false;
    out = r;
    return true;
}

// The caller's unit and reference each outrank the map's own, independently of the other. The axis
// is filled in before the checks, so it may be incomplete when this returns false.
bool axis(const Map &m, Unit u, const Ref &r, int turbos, Axis &a, cli::Error &e)
{
    a.unit = u != Unit::none ? u : m.unit;
    a.ref = r.psia > 0 ? r : m.ref;
    a.turbos = turbos;
    if (a.unit == Unit::none)
        return fail(e, 64, "the map's flow unit is not given: --map-unit " + unitlist());
    if (a.ref.psia <= 0)
        return fail(e, 64,
                    "the map's flow reference is not given: --map-ref T,P with units on both, "
                    "as 545R,13.949psia or 25C,100kPa");
    return true;
}

// Converts to lb/min at the map's reference for one compressor: with the reference at 545 R and
// 13.949 psia both factors are 1, and 100 lb/min over two turbos gives 50. A count of 0 or less
// divides by 1.
double flow(double corrflow, const Axis &a)
{
    // The calculator's corrected flow is referred to 545 R and 13.949 psia.
    const double w = corrflow * std::sqrt(calc::kStdRankine / a.ref.rankine) *
                     (a.ref.psia / calc::kStdPsia) / (a.turbos > 0 ? a.turbos : 1);
    // Density is taken at the map's reference, not at the calculator's, because a volume flow on
    // the map is stated at that condition.
    const double density =
        a.ref.psia * calc::kMolarMass / (calc::kGasConstant * a.ref.rankine); // lb/ft3
    // Here w is in lb/min: mass units scale it directly, volume units divide by density first, and
    // the per-second units divide by 60.
    switch (a.unit) {
    case Unit::kgmin:
        return w * 0.45359237;
    case Unit::kgs:
        return w * 0.45359237 / 60;
    case Unit::cfm:
        return w / density;
    case Unit::m3min:
        return w / density * 0.0283168466;
    case Unit::m3s:
        return w / density * 0.0283168466 / 60;
    case Unit::lbmin:
    case Unit::none:
        break;
    }
    return w;
}

std::string axisname(const Axis &a)
{
    return std::string("Corrected flow, ") + unitname(a.unit) + " at " + a.ref.text +
           (a.turbos > 1 ? " (one of " + std::to_string(a.turbos) + " compressors)" : "");
}

} // namespace map
