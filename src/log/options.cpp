// The command line of turbocalc-log, checked in full before the log is opened.
#include "options.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "table.h"

namespace options {

namespace {

// An option that names a column, and how its unit is read (none for --rpm and --throttle).
struct ColumnOption {
    const char *name;
    Column Options::*column;
    bool (*unit)(Options &o, const std::string &name);
    const char *units;
    const char *help; // the quantity; --help adds the units
};

template <typename U, U Options::*to> bool unit(Options &o, const std::string &name)
{
    return units::parse(name, o.*to);
}

const ColumnOption kColumns[] = {
    {"--rpm", &Options::rpm, nullptr, nullptr, "engine speed"},
    {"--manifold", &Options::map, unit<units::Pressure, &Options::mapunit>,
     units::names(units::Pressure{}), "manifold pressure"},
    {"--maf", &Options::maf, unit<units::Flow, &Options::mafunit>, units::names(units::Flow{}),
     "mass air flow"},
    {"--iat", &Options::iat, unit<units::Temperature, &Options::iatunit>,
     units::names(units::Temperature{}), "intake air temperature in the manifold"},
    {"--baro", &Options::baro, unit<units::Baro, &Options::barounit>, units::names(units::Baro{}),
     "the site's air pressure"},
    {"--ambient", &Options::ambient, unit<units::Temperature, &Options::ambientunit>,
     units::names(units::Temperature{}), "the air at the turbo inlet"},
    {"--throttle", &Options::throttle, nullptr, nullptr, "throttle, percent"},
};

// An option that takes a number, and the numbers it takes: from low to high, each end in or
// out, a whole number or not.
struct NumberOption {
    const char *name;
    double Options::*to;
    double low, high;
    bool lowin, highin, whole;
    const char *need;
    const char *value, *help;
};

const NumberOption kNumbers[] = {
    {"--cid", &Options::cid, 0, 1e9, false, false, false, "a number above 0", "N",
     "displacement, cubic inches (or --litres)"},
    {"--litres", &Options::litres, 0, 1e9, false, false, false, "a number above 0", "L",
     "displacement, litres (or --cid)"},
    {"--tempin", &Options::tempin, -459.6, 1e6, false, false, false,
     "a temperature above -459.6 deg F", "F",
     "the air at the turbo inlet, deg F, without --ambient"},
    {"--sucvac", &Options::sucvac, -1e6, 29.921, false, false, false, "a vacuum below 29.921 in Hg",
     "INHG", "vacuum at the turbo inlet, in Hg (default 0)"},
    {"--icdrop", &Options::icdrop, 0, 1e6, true, false, false, "a pressure of 0 or more", "PSI",
     "pressure lost across the intercooler (default 0)"},
    {"--compreff", &Options::compreff, 0, 100, false, true, false,
     "a percentage above 0, at most 100", "PCT", "compressor efficiency (default 70)"},
    {"--wot", &Options::wot, 0, 100, true, true, false, "a percentage from 0 to 100", "PCT",
     "full throttle from this throttle (default 95)"},
    {"--noise", &Options::noise, 0, 1e9, true, false, false, "a number of rpm, 0 or more", "RPM",
     "a dip in speed this deep does not end a pull (default 100)"},
    {"--bin", &Options::bin, 0, 1e9, false, false, false, "a number of rpm above 0", "RPM",
     "width of a bin of engine speed (default 250)"},
    {"--min-rows", &Options::minrows, 1, 1e9, true, true, true, "a whole number from 1", "N",
     "fewest rows a bin needs (default 3)"},
};

// "COL:UNIT", split at its last colon.
bool split(const std::string &value, std::string &col, std::string &unit)
{
    const size_t at = value.rfind(':');
    if (at == std::string::npos || at == 0 || at + 1 == value.size())
        return false;
    col = value.substr(0, at);
    unit = value.substr(at + 1);
    return true;
}

bool setcolumn(const ColumnOption &c, const std::string &value, Options &o, std::string &why)
{
    Column &col = o.*c.column;
    col.given = true;
    col.name = value;
    std::string name;
    if (c.unit != nullptr) {
        if (!split(value, col.name, name)) {
            why = std::string(c.name) + " takes COLUMN:UNIT, the unit " + c.units;
            return false;
        }
        if (!c.unit(o, name)) {
            why = std::string(c.name) + ": unit \"" + name + "\" not understood (" + c.units + ")";
            return false;
        }
    }
    if (table::name(col.name).empty()) {
        why = std::string(c.name) + " needs a column name";
        return false;
    }
    return true;
}

bool setnumber(const NumberOption &n, const std::string &value, Options &o, std::string &why)
{
    double v = 0;
    const bool ok = table::number(value, '.', v) && (n.lowin ? v >= n.low : v > n.low) &&
                    (n.highin ? v <= n.high : v < n.high) && (!n.whole || v == std::floor(v));
    if (!ok) {
        why = std::string(n.name) + " takes " + n.need;
        return false;
    }
    o.*n.to = v;
    return true;
}

// What the options leave to check once all are read: the one log, the columns and constants
// that go together.
bool settle(Options &o, const std::vector<std::string> &logs, std::string &why)
{
    if (logs.size() > 1) {
        why = "one log at most (see --help)";
        return false;
    }
    if (!logs.empty() && logs[0] != "-")
        o.log = logs[0];
    // Each column at most once, whichever options name it.
    for (const ColumnOption &a : kColumns)
        for (const ColumnOption *b = &a + 1; b != std::end(kColumns); ++b) {
            const Column &x = o.*a.column, &y = o.*b->column;
            if (x.given && y.given && table::name(x.name) == table::name(y.name)) {
                why = "column \"" + y.name + "\" mapped twice (" + a.name + " and " + b->name + ")";
                return false;
            }
        }
    for (const Column *c : {&o.rpm, &o.map, &o.maf})
        if (!c->given) {
            why = std::string(c->option) + " is needed (see --help)";
            return false;
        }
    if (o.intercooler && !o.iat.given)
        why = "--iat is needed (the manifold temperature), unless --no-intercooler";
    else if (o.hascid == o.haslitres)
        why = o.hascid ? "--cid and --litres both given: one displacement"
                       : "--cid or --litres is needed (the displacement)";
    else if (o.hastempin == o.ambient.given)
        why = o.hastempin ? "--tempin and --ambient both given: one inlet temperature"
                          : "--tempin or --ambient is needed (the air at the inlet)";
    return why.empty();
}

// Each option and what it sets in o, in the order --help shows them.
std::vector<cli::Option> definitions(Options &o)
{
    std::vector<cli::Option> all;
    for (const ColumnOption &c : kColumns) {
        std::string help = c.help;
        if (c.units != nullptr)
            help += std::string(": ") + c.units;
        all.push_back(
            {c.name, c.unit != nullptr ? "COL:UNIT" : "COL", help, [&c, &o](const std::string &v) {
                 std::string why;
                 return setcolumn(c, v, o, why) ? std::string() : why;
             }});
    }
    all.front().section = "The log's columns (names in any case):";
    for (const NumberOption &n : kNumbers) {
        all.push_back({n.name, n.value, n.help, [&n, &o](const std::string &v) {
                           std::string why;
                           return setnumber(n, v, o, why) ? std::string() : why;
                       }});
        if (n.to == &Options::cid)
            all.back().section = "The engine:";
        if (n.to == &Options::wot)
            all.back().section = "Which rows count:";
    }
    // The engine's last: after --compreff, before the rows' options.
    const auto wot = std::find_if(all.begin(), all.end(), [](const cli::Option &x) {
        return std::string(x.name) == "--wot";
    });
    all.insert(wot, {"--no-intercooler", nullptr,
                     "no intercooler: the manifold has the compressor's outlet air",
                     [&o](const std::string &) {
                         o.intercooler = false;
                         return std::string();
                     }});
    return all;
}

const cli::Program &program()
{
    static const cli::Program p = {
        "turbocalc-log",
        "--rpm COL --manifold COL:UNIT --maf COL:UNIT\n"
        "                     --iat COL:UNIT (--cid N | --litres L)\n"
        "                     (--tempin F | --ambient COL:UNIT) [OPTION]... [LOG]",
        "Reads an engine's datalog (CSV, from LOG or standard input), keeps its\n"
        "full-throttle pulls, bins them by engine speed and writes a table for\n"
        "turbocalc-sweep on standard output: one row a bin, the median of each column,\n"
        "and the volumetric efficiency at which the calculator's mass flow is the logged\n"
        "one.\n",
        "Exit status: 0 done, 1 a bad log, 2 a file could not be read or written, 64 a\n"
        "bad option.\n",
        1,
        "log",
        {{"--map", "--map is now --manifold COL:UNIT, the manifold pressure (--map is "
                   "turbocalc-sweep's compressor map)"}}};
    return p;
}

} // namespace

cli::Result parse(int argc, char **argv, Options &o)
{
    cli::Result r = cli::parse(program(), definitions(o), argc, argv);
    if (r.error || !r.answer.empty())
        return r;
    o.hascid = r.has("--cid");
    o.haslitres = r.has("--litres");
    o.hastempin = r.has("--tempin");
    std::string why;
    if (!settle(o, r.operands, why))
        r.error = cli::usage(why);
    return r;
}

} // namespace options
