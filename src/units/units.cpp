// The units of a log's columns, converted with the factors the README gives.
#include "units.h"

#include "table.h"

namespace units {

namespace {

template <typename U, size_t N>
bool find(const std::string &name, const char *const (&all)[N], const U (&unit)[N], U &u)
{
    const std::string n = table::name(name);
    for (size_t k = 0; k < N; ++k)
        if (n == all[k]) {
            u = unit[k];
            return true;
        }
    return false;
}

} // namespace

bool parse(const std::string &name, Pressure &u)
{
    static const char *const all[] = {"psig", "psia", "kpa", "kpag", "bar", "barg"};
    static const Pressure unit[] = {Pressure::psig, Pressure::psia, Pressure::kpa,
                                    Pressure::kpag, Pressure::bar,  Pressure::barg};
    return find(name, all, unit, u);
}

bool parse(const std::string &name, Temperature &u)
{
    static const char *const all[] = {"f", "c"};
    static const Temperature unit[] = {Temperature::f, Temperature::c};
    return find(name, all, unit, u);
}

bool parse(const std::string &name, Flow &u)
{
    static const char *const all[] = {"g/s", "kg/h", "lb/min"};
    static const Flow unit[] = {Flow::gs, Flow::kgh, Flow::lbmin};
    return find(name, all, unit, u);
}

bool parse(const std::string &name, Baro &u)
{
    static const char *const all[] = {"kpa", "hpa", "psia", "inhg"};
    static const Baro unit[] = {Baro::kpa, Baro::hpa, Baro::psia, Baro::inhg};
    return find(name, all, unit, u);
}

const char *names(Pressure) { return "psig, psia, kpa, kpag, bar or barg"; }
const char *names(Temperature) { return "F or C"; }
const char *names(Flow) { return "g/s, kg/h or lb/min"; }
const char *names(Baro) { return "kpa, hpa, psia or inhg"; }

bool gauge(Pressure u) { return u == Pressure::psig || u == Pressure::kpag || u == Pressure::barg; }

double psi(Pressure u, double v)
{
    switch (u) {
    case Pressure::psig:
    case Pressure::psia:
        return v;
    case Pressure::kpa:
    case Pressure::kpag:
        return v * kKpaPsi;
    case Pressure::bar:
    case Pressure::barg:
        return v * kBarPsi;
    }
    return v;
}

double fahrenheit(Temperature u, double v) { return u == Temperature::c ? v * 9 / 5 + 32 : v; }

double lbmin(Flow u, double v)
{
    switch (u) {
    case Flow::gs:
        return v * 60 / kGramsLb;
    case Flow::kgh:
        return v * 1000 / 60 / kGramsLb;
    case Flow::lbmin:
        return v;
    }
    return v;
}

double psia(Baro u, double v)
{
    switch (u) {
    case Baro::kpa:
        return v * kKpaPsi;
    case Baro::hpa:
        return v / 10 * kKpaPsi;
    case Baro::psia:
        return v;
    case Baro::inhg:
        return v * kInhgPsi;
    }
    return v;
}

} // namespace units
