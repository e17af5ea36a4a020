// The units of a log's columns, converted with the factors the README gives.
#include "units/units.h"

#include "table/table.h"

namespace units {

namespace {

// Pairs one accepted spelling with the unit it stands for. Several spellings may share a unit, and
// parse() scans the pairs in order.
struct Named {
    const char *name;
    Unit unit;
};

// The overloads of of() set the kind together with the one field that goes with it; operator== and
// name() read no other field for that kind.
Unit of(Pressure p)
{
    Unit u;
    u.kind = Kind::pressure;
    u.pressure = p;
    return u;
}

Unit of(Temperature t)
{
    Unit u;
    u.kind = Kind::temperature;
    u.temperature = t;
    return u;
}

Unit of(Kind k)
{
    Unit u;
    u.kind = k;
    return u;
}

Unit of(Flow f)
{
    Unit u;
    u.kind = Kind::flow;
    u.flow = f;
    return u;
}

// Every name, as table::name() leaves it (lower case, blanks around taken off), blanks inside
// taken out too.
const Named kNames[] = {
    {"rpm", Unit{}},
    {"1/min", Unit{}},
    {"u/min", Unit{}},
    {"min-1", Unit{}},
    {"%", of(Kind::percent)},
    {"psi", of(Pressure::psi)},
    {"psig", of(Pressure::psig)},
    {"psia", of(Pressure::psia)},
    {"kpa", of(Pressure::kpa)},
    {"kpag", of(Pressure::kpag)},
    {"bar", of(Pressure::bar)},
    {"barg", of(Pressure::barg)},
    {"mbar", of(Pressure::mbar)},
    {"hpa", of(Pressure::hpa)},
    {"inhg", of(Pressure::inhg)},
    {"f", of(Temperature::f)},
    {"\xc2\xb0"
     "f",
     of(Temperature::f)},
    {"degf", of(Temperature::f)},
    {"c", of(Temperature::c)},
    {"\xc2\xb0"
     "c",
     of(Temperature::c)},
    {"degc", of(Temperature::c)},
    {"*c", of(Temperature::c)},
    {"\xc2\xba"
     "c",
     of(Temperature::c)},
    {"*f", of(Temperature::f)},
    {"gradc", of(Temperature::c)},
    {"k", of(Temperature::k)},
    {"g/s", of(Flow::gs)},
    {"kg/h", of(Flow::kgh)},
    {"lb/min", of(Flow::lbmin)},
    {"lb/h", of(Flow::lbh)},
    {"cfm", of(Flow::cfm)},
};

} // namespace

// Only the field that the kind selects is compared, so whatever the other fields hold cannot make
// two units differ. psi and psig stay unequal although psi() converts them alike.
bool Unit::operator==(const Unit &u) const
{
    if (kind != u.kind)
        return false;
    switch (kind) {
    case Kind::speed:
    case Kind::percent:
        return true;
    case Kind::pressure:
        return pressure == u.pressure;
    case Kind::temperature:
        return temperature == u.temperature;
    case Kind::flow:
        return flow == u.flow;
    }
    return true;
}

// A name counts only under the kind asked for: "c" parses as a temperature but fails as a
// pressure. On failure u is left untouched.
bool parse(Kind kind, const std::string &name, Unit &u)
{
    std::string n;
    // The conversion to UTF-8 comes first, so that a Windows-1252 "\xb0C" becomes "\xc2\xb0" and
    // "c", as kNames spells it. Dropping inner blanks lets "kg / h" match "kg/h".
    for (const char c : table::name(table::utf8(name)))
        if (c != ' ' && c != '\t')
            n.push_back(c);
    for (const Named &k : kNames)
        if (n == k.name && k.unit.kind == kind) {
            u = k.unit;
            return true;
        }
    return false;
}

const char *names(Kind kind)
{
    switch (kind) {
    case Kind::speed:
        return "rpm or 1/min";
    case Kind::pressure:
        return "psig, psia, psi, kpa, kpag, bar, barg, mbar, hpa or inhg";
    case Kind::temperature:
        return "F, C or K";
    case Kind::flow:
        return "g/s, kg/h, lb/min, lb/h or cfm";
    case Kind::percent:
        return "%";
    }
    return "";
}

std::string name(const Unit &u)
{
    // These arrays are indexed by the enumerators' values, so their order must follow the enum
    // declarations. Each spelling, once lower-cased, is also in kNames.
    static const char *const pressures[] = {"psig", "psia", "kPa", "kPag", "bar",
                                            "barg", "mbar", "hPa", "inHg", "psi"};
    static const char *const temperatures[] = {"F", "C", "K"};
    static const char *const flows[] = {"g/s", "kg/h", "lb/min", "lb/h", "cfm"};
    switch (u.kind) {
    case Kind::speed:
        return "rpm";
    case Kind::pressure:
        return pressures[static_cast<int>(u.pressure)];
    case Kind::temperature:
        return temperatures[static_cast<int>(u.temperature)];
    case Kind::flow:
        return flows[static_cast<int>(u.flow)];
    case Kind::percent:
        return "%";
    }
    return "";
}

bool gauge(Pressure u) { return u == Pressure::psig || u == Pressure::kpag || u == Pressure::barg; }

// False for psi, kpa and bar, whose names do not say whether they are gauge or absolute.
bool framed(Pressure u)
{
    return gauge(u) || u == Pressure::psia || u == Pressure::mbar || u == Pressure::hpa ||
           u == Pressure::inhg;
}

// Only the scale changes, never the reference: 10 psig and 10 psia both give 10. A caller has to
// add or take off the air pressure itself.
double psi(Pressure u, double v)
{
    switch (u) {
    case Pressure::psig:
    case Pressure::psia:
    case Pressure::psi:
        return v;
    case Pressure::kpa:
    case Pressure::kpag:
        return v * kKpaPsi;
    case Pressure::bar:
    case Pressure::barg:
        return v * kBarPsi;
    case Pressure::mbar:
    case Pressure::hpa:
        // Ten mbar or hPa make a kPa: 1013.25 becomes 101.325 kPa, then about 14.696 psi.
        return v / 10 * kKpaPsi;
    case Pressure::inhg:
        return v * kInhgPsi;
    }
    return v;
}

double fahrenheit(Temperature u, double v)
{
    switch (u) {
    case Temperature::f:
        return v;
    case Temperature::c:
        // Multiplying first keeps the arithmetic in double, where 9 / 5 alone would be the integer
        // 1: 25 gives 225, 45, then 77.
        return v * 9 / 5 + 32;
    case Temperature::k:
        return v * 9 / 5 - calc::kExactRankine;
    }
    return v;
}

double lbmin(Flow u, double v)
{
    switch (u) {
    case Flow::gs:
        return v * 60 / kGramsLb;
    case Flow::kgh:
        // Kilograms to grams, hours to minutes, then pounds: 360 kg/h is 6000 g/min, about 13.23
        // lb/min, the same as 100 g/s.
        return v * 1000 / 60 / kGramsLb;
    case Flow::lbmin:
        return v;
    case Flow::lbh:
        return v / 60;
    case Flow::cfm:
        // A volume becomes a mass at standard density, whatever the site's own air: 100 cfm gives
        // about 7.65 lb/min.
        return v * kStandardAir;
    }
    return v;
}

} // namespace units
