// The command line of turbocalc-log, checked in full before the log is opened.
#include "options.h"

#include <cmath>
#include <vector>

#include "table.h"

namespace options {

namespace {

bool number(const std::string &text, double &v) { return table::number(text, '.', v); }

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

template <typename U>
bool column(const std::string &opt, const std::string &value, Column &c, U &unit, std::string &why)
{
    std::string name;
    if (!split(value, c.name, name)) {
        why = opt + " takes COLUMN:UNIT, the unit " + units::names(unit);
        return false;
    }
    if (!units::parse(name, unit)) {
        why = opt + ": unit \"" + name + "\" not understood (" + units::names(unit) + ")";
        return false;
    }
    return true;
}

} // namespace

bool parse(int argc, char **argv, Options &o, std::string &why)
{
    std::vector<std::string> logs;
    bool constants[9] = {}; // each numeric option given once
    bool noic = false, minrowsgiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i], value;
        if (arg == "--") {
            for (++i; i < argc; ++i)
                logs.emplace_back(argv[i]);
            break;
        }
        if (arg.size() < 2 || arg[0] != '-') {
            logs.push_back(arg);
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            o.help = true;
            continue;
        }
        if (arg == "--version") {
            o.version = true;
            continue;
        }
        if (arg == "--no-intercooler") {
            if (noic) {
                why = "--no-intercooler given twice";
                return false;
            }
            noic = true;
            o.intercooler = false;
            continue;
        }
        const size_t eq = arg.find('=');
        bool inline_value = false;
        if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inline_value = true;
        }
        static const char *const columns[] = {"--rpm",  "--map",     "--iat",     "--maf",
                                              "--baro", "--ambient", "--throttle"};
        static const char *const numbers[] = {"--cid",    "--litres", "--tempin",
                                              "--sucvac", "--icdrop", "--compreff",
                                              "--wot",    "--bin",    "--noise"};
        int col = -1, num = -1;
        for (int k = 0; k < 7; ++k)
            if (arg == columns[k])
                col = k;
        for (int k = 0; k < 9; ++k)
            if (arg == numbers[k])
                num = k;
        const bool minrows = arg == "--min-rows";
        if (col < 0 && num < 0 && !minrows) {
            why = "unknown option " + arg + " (see --help)";
            return false;
        }
        if (!inline_value) {
            if (i + 1 >= argc) {
                why = arg + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        if (col >= 0) {
            Column *const all[] = {&o.rpm,  &o.map,     &o.iat,     &o.maf,
                                   &o.baro, &o.ambient, &o.throttle};
            Column &c = *all[col];
            if (c.given) {
                why = arg + " given twice";
                return false;
            }
            c.given = true;
            bool ok = true;
            switch (col) {
            case 1:
                ok = column(arg, value, c, o.mapunit, why);
                break;
            case 2:
                ok = column(arg, value, c, o.iatunit, why);
                break;
            case 3:
                ok = column(arg, value, c, o.mafunit, why);
                break;
            case 4:
                ok = column(arg, value, c, o.barounit, why);
                break;
            case 5:
                ok = column(arg, value, c, o.ambientunit, why);
                break;
            default:
                c.name = value;
            }
            if (!ok)
                return false;
            if (table::name(c.name).empty()) {
                why = arg + " needs a column name";
                return false;
            }
            continue;
        }
        if (minrows) {
            double v = 0;
            if (minrowsgiven) {
                why = "--min-rows given twice";
                return false;
            }
            minrowsgiven = true;
            if (!number(value, v) || v < 1 || v > 1e9 || v != std::floor(v)) {
                why = "--min-rows takes a whole number from 1";
                return false;
            }
            o.minrows = static_cast<long>(v);
            continue;
        }
        if (constants[num]) {
            why = arg + " given twice";
            return false;
        }
        constants[num] = true;
        double v = 0;
        const bool isnum = number(value, v);
        bool ok = isnum;
        const char *need = "a number";
        switch (num) {
        case 0: // --cid
        case 1: // --litres
            ok = isnum && v > 0 && v < 1e9;
            need = "a number above 0";
            break;
        case 2: // --tempin
            ok = isnum && v > -459.6 && v < 1e6;
            need = "a temperature above -459.6 deg F";
            break;
        case 3: // --sucvac
            ok = isnum && v > -1e6 && v < 29.921;
            need = "a vacuum below 29.921 in Hg";
            break;
        case 4: // --icdrop
            ok = isnum && v >= 0 && v < 1e6;
            need = "a pressure of 0 or more";
            break;
        case 5: // --compreff
            ok = isnum && v > 0 && v <= 100;
            need = "a percentage above 0, at most 100";
            break;
        case 6: // --wot
            ok = isnum && v >= 0 && v <= 100;
            need = "a percentage from 0 to 100";
            break;
        case 7: // --bin
            ok = isnum && v > 0 && v < 1e9;
            need = "a number of rpm above 0";
            break;
        case 8: // --noise
            ok = isnum && v >= 0 && v < 1e9;
            need = "a number of rpm, 0 or more";
            break;
        }
        if (!ok) {
            why = arg + " takes " + need;
            return false;
        }
        double *const to[] = {&o.cid,      &o.litres, &o.tempin, &o.sucvac, &o.icdrop,
                              &o.compreff, &o.wot,    &o.bin,    &o.noise};
        *to[num] = v;
    }
    o.hascid = constants[0];
    o.haslitres = constants[1];
    o.hastempin = constants[2];
    if (o.help || o.version)
        return true;

    if (logs.size() > 1) {
        why = "one log at most (see --help)";
        return false;
    }
    if (!logs.empty() && logs[0] != "-")
        o.log = logs[0];

    // Each column at most once, whichever options name it.
    const Column *const all[] = {&o.rpm, &o.map, &o.iat, &o.maf, &o.baro, &o.ambient, &o.throttle};
    for (int a = 0; a < 7; ++a)
        for (int b = a + 1; b < 7; ++b)
            if (all[a]->given && all[b]->given &&
                table::name(all[a]->name) == table::name(all[b]->name)) {
                why = "column \"" + all[b]->name + "\" mapped twice (" + all[a]->option + " and " +
                      all[b]->option + ")";
                return false;
            }
    for (const Column *c : {&o.rpm, &o.map, &o.maf})
        if (!c->given) {
            why = std::string(c->option) + " is needed (see --help)";
            return false;
        }
    if (o.intercooler && !o.iat.given) {
        why = "--iat is needed (the manifold temperature), unless --no-intercooler";
        return false;
    }
    if (o.hascid == o.haslitres) {
        why = o.hascid ? "--cid and --litres both given: one displacement"
                       : "--cid or --litres is needed (the displacement)";
        return false;
    }
    if (o.hastempin == o.ambient.given) {
        why = o.hastempin ? "--tempin and --ambient both given: one inlet temperature"
                          : "--tempin or --ambient is needed (the air at the inlet)";
        return false;
    }
    return true;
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
