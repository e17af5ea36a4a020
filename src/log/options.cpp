// The command line of turbocalc-log, checked in full before the log is opened.
#include "options.h"

#include <cmath>
#include <vector>

#include "table.h"

namespace options {

namespace {

// The options that name a column.
Column Options::*const kColumns[] = {&Options::rpm,   &Options::map,     &Options::boost,
                                     &Options::inlet, &Options::iat,     &Options::maf,
                                     &Options::baro,  &Options::ambient, &Options::throttle};

// The columns and units of the loggers' usual exports: each a column option and "NAME" or
// "NAME:UNIT".
struct Preset {
    const char *logger;
    Column Options::*column;
    const char *value;
};

const Preset kPresets[] = {
    {"me7", &Options::rpm, "nmot:rpm"},       {"me7", &Options::map, "ps_w:mbar"},
    {"me7", &Options::boost, "pvdks_w:mbar"}, {"me7", &Options::baro, "pus_w:mbar"},
    {"me7", &Options::maf, "mshfm_w:g/s"},    {"me7", &Options::iat, "tans:C"},
    {"me7", &Options::throttle, "wdkba"},     {"ds1", &Options::rpm, "nmot_w:rpm"},
    {"ds1", &Options::map, "psrg_w:hpa"},     {"ds1", &Options::boost, "pvdg1_w:hpa"},
    {"ds1", &Options::inlet, "pvv_w:hpa"},    {"ds1", &Options::baro, "pu_w:hpa"},
    {"ds1", &Options::maf, "msdkhfs_w:kg/h"}, {"ds1", &Options::iat, "tans:C"},
    {"ds1", &Options::ambient, "tavv_w:C"},   {"ds1", &Options::throttle, "wdkba"},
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
    {"--header-line", &Options::headerline, 1, 1e9, true, true, true, "a whole number from 1"},
};
constexpr size_t kNumberCount = sizeof kNumbers / sizeof kNumbers[0];

// "COL" or "COL:UNIT" into the column: the text after the last colon is its unit when it is
// one of the column's kind, and else part of its name (kept, to be named if no column has the
// whole name).
void setname(Column &col, const std::string &value)
{
    col.name = value;
    col.unitgiven = false;
    col.badunit.clear();
    const size_t at = value.rfind(':');
    if (!col.hasunit || at == std::string::npos)
        return;
    if (units::parse(col.kind, value.substr(at + 1), col.unit) && at > 0) {
        col.name = value.substr(0, at);
        col.unitgiven = true;
    } else {
        col.badunit = value.substr(at + 1);
    }
}

bool setcolumn(Column &col, const std::string &value, std::string &why)
{
    if (col.given) {
        why = std::string(col.option) + " given twice";
        return false;
    }
    col.given = true;
    setname(col, value);
    if (table::name(col.name).empty()) {
        why = std::string(col.option) + " needs a column name";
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

// The preset's columns, for those the options leave unnamed: not the ambient column with
// --tempin, the inlet's with --sucvac, the boost's with --icdrop.
bool preset(Options &o, std::string &why)
{
    if (o.logger.empty())
        return true;
    bool known = false;
    for (const Preset &p : kPresets) {
        if (o.logger != p.logger)
            continue;
        known = true;
        Column &col = o.*p.column;
        if (col.given || (p.column == &Options::ambient && o.hastempin) ||
            (p.column == &Options::inlet && o.hassucvac) ||
            (p.column == &Options::boost && o.hasicdrop))
            continue;
        setname(col, p.value);
        col.given = true;
        col.fallback = col.unitgiven;
        col.unitgiven = false;
        col.preset = p.logger;
    }
    if (!known)
        why = "--logger takes me7 or ds1";
    return known;
}

// What the options leave to check once all are read: the columns and constants that go
// together.
bool settle(Options &o, std::string &why)
{
    if (!preset(o, why))
        return false;
    // Each column at most once, whichever options name it.
    for (auto a = std::begin(kColumns); a != std::end(kColumns); ++a)
        for (auto b = a + 1; b != std::end(kColumns); ++b) {
            const Column &x = o.**a, &y = o.**b;
            if (x.given && y.given && table::name(x.name) == table::name(y.name)) {
                why = "column \"" + y.name + "\" mapped twice (" + x.option + " and " + y.option +
                      ")";
                return false;
            }
        }
    for (const Column *c : {&o.baro, &o.inlet})
        if (c->given && c->unitgiven && units::gauge(c->unit.pressure)) {
            why = std::string(c->option) + " is an absolute pressure: " + units::name(c->unit) +
                  " is a gauge unit";
            return false;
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
    else if (o.hassucvac && o.inlet.given)
        why = "--sucvac and --inlet both given: one inlet vacuum";
    else if (o.hasicdrop && o.boost.given)
        why = "--icdrop and --boost both given: one discharge pressure";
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
    Column *col = nullptr;
    for (Column Options::*c : kColumns)
        col = arg == (o.*c).option ? &(o.*c) : col;
    if (arg == "--logger") {
        if (!inlined && i + 1 >= argc) {
            why = arg + " needs a value";
            return false;
        }
        if (!o.logger.empty()) {
            why = arg + " given twice";
            return false;
        }
        o.logger = inlined ? value : argv[++i];
        return true;
    }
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
        return setcolumn(*col, value, why);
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
    std::vector<std::string> &logs = o.logs;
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
    o.hassucvac = given[3];
    o.hasicdrop = given[4];
    return o.help || o.version || settle(o, why);
}

const char *usage()
{
    return "usage: turbocalc-log --rpm COL --map COL[:UNIT] --maf COL[:UNIT] --iat COL[:UNIT]\n"
           "                     (--cid N | --litres L) (--tempin F | --ambient COL[:UNIT])\n"
           "                     [OPTION]... [LOG]...\n"
           "       turbocalc-log --logger me7|ds1 (--cid N | --litres L) [OPTION]... [LOG]...\n"
           "Reads an engine's datalogs (CSV, from each LOG or standard input), keeps their\n"
           "full-throttle pulls, bins them by engine speed and writes a turbocalc-sweep table on\n"
           "standard output: one row a bin, the median of each column, the logged mass flow and\n"
           "the volumetric efficiency at which the calculator's mass flow is the logged one.\n"
           "\n"
           "The log's columns (by header text, by the variable in parentheses, or by the long\n"
           "name in a row below the header; in any case). UNIT may be left out where the log\n"
           "states it (a units row, or \"(UNIT)\" at the end of the header's name):\n"
           "  --rpm COL[:UNIT]      engine speed: rpm or 1/min\n"
           "  --map COL[:UNIT]      manifold pressure: psig, psia, kpa, kpag, bar, barg, mbar,\n"
           "                        hpa or inhg\n"
           "  --maf COL[:UNIT]      mass air flow: g/s, kg/h, lb/min or lb/h\n"
           "  --iat COL[:UNIT]      intake air temperature in the manifold: F, C or K\n"
           "  --boost COL[:UNIT]    pressure after the compressor, before the throttle\n"
           "  --inlet COL[:UNIT]    pressure before the compressor, absolute\n"
           "  --baro COL[:UNIT]     the site's air pressure, absolute\n"
           "  --ambient COL[:UNIT]  the air at the turbo inlet: F, C or K\n"
           "  --throttle COL        throttle, percent\n"
           "  --logger me7|ds1      the columns and units of those loggers' exports\n"
           "  --header-line N       the header is line N (default: the first line, within the\n"
           "                        first 200, that holds every column named)\n"
           "The engine:\n"
           "  --cid N, --litres L   displacement (one of them)\n"
           "  --tempin F            the air at the turbo inlet, deg F, without --ambient\n"
           "  --sucvac INHG         vacuum at the turbo inlet, in Hg (default 0), without --inlet\n"
           "  --icdrop PSI          pressure lost across the intercooler (default 0), without\n"
           "                        --boost\n"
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
