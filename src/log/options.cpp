// The command line of turbocalc-log, checked in full before the log is opened.
#include "options.h"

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
};

template <typename U, U Options::*to> bool unit(Options &o, const std::string &name)
{
    return units::parse(name, o.*to);
}

const ColumnOption kColumns[] = {
    {"--rpm", &Options::rpm, nullptr, nullptr},
    {"--map", &Options::map, unit<units::Pressure, &Options::mapunit>,
     units::names(units::Pressure{})},
    {"--iat", &Options::iat, unit<units::Temperature, &Options::iatunit>,
     units::names(units::Temperature{})},
    {"--maf", &Options::maf, unit<units::Flow, &Options::mafunit>, units::names(units::Flow{})},
    {"--baro", &Options::baro, unit<units::Baro, &Options::barounit>, units::names(units::Baro{})},
    {"--ambient", &Options::ambient, unit<units::Temperature, &Options::ambientunit>,
     units::names(units::Temperature{})},
    {"--throttle", &Options::throttle, nullptr, nullptr},
};

// An option that takes a number, and the numbers it takes: from low to high, each end in or
// out, a whole number or not.
struct NumberOption {
    const char *name;
    double Options::*to;
    double low, high;
    bool lowin, highin, whole;
    const char *need;
};

const NumberOption kNumbers[] = {
    {"--cid", &Options::cid, 0, 1e9, false, false, false, "a number above 0"},
    {"--litres", &Options::litres, 0, 1e9, false, false, false, "a number above 0"},
    {"--tempin", &Options::tempin, -459.6, 1e6, false, false, false,
     "a temperature above -459.6 deg F"},
    {"--sucvac", &Options::sucvac, -1e6, 29.921, false, false, false,
     "a vacuum below 29.921 in Hg"},
    {"--icdrop", &Options::icdrop, 0, 1e6, true, false, false, "a pressure of 0 or more"},
    {"--compreff", &Options::compreff, 0, 100, false, true, false,
     "a percentage above 0, at most 100"},
    {"--wot", &Options::wot, 0, 100, true, true, false, "a percentage from 0 to 100"},
    {"--bin", &Options::bin, 0, 1e9, false, false, false, "a number of rpm above 0"},
    {"--noise", &Options::noise, 0, 1e9, true, false, false, "a number of rpm, 0 or more"},
    {"--min-rows", &Options::minrows, 1, 1e9, true, true, true, "a whole number from 1"},
};
constexpr size_t kNumberCount = sizeof kNumbers / sizeof kNumbers[0];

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
    if (col.given) {
        why = std::string(c.name) + " given twice";
        return false;
    }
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

} // namespace

namespace {

// An option that takes a value, in its next argument or after "=": argv[i] and, when the
// value is the next one, i moved on to it.
bool valued(int argc, char **argv, int &i, Options &o, bool (&given)[kNumberCount],
            std::string &why)
{
    std::string arg = argv[i], value;
    const size_t eq = arg.find('=');
    const bool inlined = arg.compare(0, 2, "--") == 0 && eq != std::string::npos;
    if (inlined) {
        value = arg.substr(eq + 1);
        arg.resize(eq);
    }
    const ColumnOption *col = nullptr;
    for (const ColumnOption &c : kColumns)
        col = arg == c.name ? &c : col;
    size_t num = kNumberCount;
    for (size_t k = 0; k < kNumberCount; ++k)
        num = arg == kNumbers[k].name ? k : num;
    if (col == nullptr && num == kNumberCount) {
        why = "unknown option " + arg + " (see --help)";
        return false;
    }
    if (!inlined && i + 1 >= argc) {
        why = arg + " needs a value";
        return false;
    }
    if (!inlined)
        value = argv[++i];
    if (col != nullptr)
        return setcolumn(*col, value, o, why);
    if (given[num]) {
        why = arg + " given twice";
        return false;
    }
    given[num] = true;
    return setnumber(kNumbers[num], value, o, why);
}

} // namespace

bool parse(int argc, char **argv, Options &o, std::string &why)
{
    std::vector<std::string> logs;
    bool given[kNumberCount] = {};
    bool noic = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            logs.insert(logs.end(), argv + i + 1, argv + argc);
            break;
        }
        if (arg.size() < 2 || arg[0] != '-') {
            logs.push_back(arg);
        } else if (arg == "-h" || arg == "--help" || arg == "--version") {
            (arg == "--version" ? o.version : o.help) = true;
        } else if (arg == "--no-intercooler") {
            if (noic) {
                why = "--no-intercooler given twice";
                return false;
            }
            noic = true;
            o.intercooler = false;
        } else if (!valued(argc, argv, i, o, given, why)) {
            return false;
        }
    }
    o.hascid = given[0];
    o.haslitres = given[1];
    o.hastempin = given[2];
    return o.help || o.version || settle(o, logs, why);
}

const char *usage()
{
    return "usage: turbocalc-log --rpm COL --map COL:UNIT --maf COL:UNIT --iat COL:UNIT\n"
           "                     (--cid N | --litres L) (--tempin F | --ambient COL:UNIT)\n"
           "                     [OPTION]... [LOG]\n"
           "Reads an engine's datalog (CSV, from LOG or standard input), keeps its full-throttle\n"
           "pulls, bins them by engine speed and writes a turbocalc-sweep table on standard\n"
           "output: one row a bin, the median of each column, and the volumetric efficiency at\n"
           "which the calculator's mass flow is the logged one.\n"
           "\n"
           "The log's columns (names in any case):\n"
           "  --rpm COL             engine speed\n"
           "  --map COL:UNIT        manifold pressure: psig, psia, kpa, kpag, bar or barg\n"
           "  --maf COL:UNIT        mass air flow: g/s, kg/h or lb/min\n"
           "  --iat COL:UNIT        intake air temperature in the manifold: F or C\n"
           "  --baro COL:UNIT       the site's air pressure: kpa, hpa, psia or inhg\n"
           "  --ambient COL:UNIT    the air at the turbo inlet: F or C\n"
           "  --throttle COL        throttle, percent\n"
           "The engine:\n"
           "  --cid N, --litres L   displacement (one of them)\n"
           "  --tempin F            the air at the turbo inlet, deg F, without --ambient\n"
           "  --sucvac INHG         vacuum at the turbo inlet, in Hg (default 0)\n"
           "  --icdrop PSI          pressure lost across the intercooler (default 0)\n"
           "  --compreff PCT        compressor efficiency (default 70)\n"
           "  --no-intercooler      no intercooler: the manifold has the compressor's outlet air\n"
           "Which rows count:\n"
           "  --wot PCT             full throttle from this throttle (default 95)\n"
           "  --noise RPM           a dip in speed this deep does not end a pull (default 100)\n"
           "  --bin RPM             width of a bin of engine speed (default 250)\n"
           "  --min-rows N          fewest rows a bin needs (default 3)\n"
           "  --help, --version\n"
           "Exit status: 0 done, 1 a bad log, 2 a file could not be read or written, 64 a bad\n"
           "option.\n";
}

} // namespace options
