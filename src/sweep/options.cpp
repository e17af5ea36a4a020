// turbocalc-sweep's options, each defined once: its name, its value, its help and what it sets.
#include "settings.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "table.h"

#ifndef TURBOCALC_VERSION
#define TURBOCALC_VERSION "unknown"
#endif

namespace sweep {

namespace {

bool positive(const char *s, double above, double &v)
{
    return table::number(s, '.', v) && std::isfinite(v) && v > above;
}

struct Option {
    const char *name;
    const char *value; // what it takes, or nullptr for none
    const char *help;
    // Takes the value; false with why (status 64).
    std::function<bool(Settings &, const char *, std::string &)> set;
};

void usage();

const std::vector<Option> &options()
{
    static const std::vector<Option> all = {
        {"--svg", "FILE", "also write the operating line as an SVG chart to FILE",
         [](Settings &s, const char *v, std::string &) {
             s.svg = v;
             s.drawing = true;
             return true;
         }},
        {"--flow-max", "N", "the corrected flow at the chart's right end (above 0)",
         [](Settings &s, const char *v, std::string &why) {
             why = "--flow-max takes a number above 0";
             return positive(v, 0, s.chart.flowmax);
         }},
        {"--ratio-max", "N", "the pressure ratio at the chart's top (above 1)",
         [](Settings &s, const char *v, std::string &why) {
             why = "--ratio-max takes a number above 1";
             return positive(v, 1, s.chart.ratiomax);
         }},
        {"--map", "FILE", "a digitised compressor map (repeatable: the files make one map)",
         [](Settings &s, const char *v, std::string &) {
             s.maps.emplace_back(v);
             return true;
         }},
        {"--map-unit", "UNIT", "the map's flow: lb/min, kg/min, kg/s, cfm, m3/min or m3/s",
         [](Settings &s, const char *v, std::string &why) {
             why = "--map-unit takes lb/min, kg/min, kg/s, cfm, m3/min or m3/s";
             s.mapoptions.emplace_back("--map-unit");
             return map::unit(v, s.mapunit);
         }},
        {"--map-ref", "T,P", "the map's flow reference, units on both: 25C,100kPa",
         [](Settings &s, const char *v, std::string &why) {
             why = "--map-ref takes a temperature (R, K, F or C) and a pressure (psia, kPa, bar "
                   "or inHg) with their units, as 545R,13.949psia";
             s.mapoptions.emplace_back("--map-ref");
             return map::reference(v, s.mapref);
         }},
        {"--turbos", "N", "N compressors in parallel share the flow",
         [](Settings &s, const char *v, std::string &why) {
             why = "--turbos takes a whole number above 0";
             s.mapoptions.emplace_back("--turbos");
             double n = 0;
             if (!table::number(v, '.', n) || n < 1 || n > INT_MAX || n != std::floor(n) ||
                 strpbrk(v, ".eE") != nullptr)
                 return false;
             s.turbos = static_cast<int>(n);
             return true;
         }},
        {"--eff-from-map", nullptr, "each row's compressor efficiency from the map at its point",
         [](Settings &s, const char *, std::string &) {
             s.efffrommap = true;
             s.mapoptions.emplace_back("--eff-from-map");
             return true;
         }},
        {"--candidate", "FILE",
         "a candidate compressor's map for --compare (repeatable; its axis options go before it)",
         [](Settings &s, const char *v, std::string &) {
             s.candidates.push_back({v, s.mapunit, s.mapref, s.turbos});
             return true;
         }},
        {"--compare", nullptr, "one row a candidate, ranked, in place of the rows",
         [](Settings &s, const char *, std::string &) {
             s.compare = true;
             return true;
         }},
        {"--afr", "N", "the air-fuel ratio of a power target's fuel (above 0)",
         [](Settings &s, const char *v, std::string &why) {
             why = "--afr takes a number above 0";
             return positive(v, 0, s.afr);
         }},
        {"--bsfc", "N", "its brake-specific fuel consumption, lb/hp/h (above 0)",
         [](Settings &s, const char *v, std::string &why) {
             why = "--bsfc takes a number above 0 (lb/hp/h)";
             return positive(v, 0, s.bsfc);
         }},
        {"--underlay", "IMAGE", "a scan of the map (PNG or JPEG) under the chart",
         [](Settings &s, const char *v, std::string &) {
             s.underlay = v;
             return true;
         }},
        {"--underlay-box", "X0,X1,Y0,Y1", "the flows and ratios at the scan's edges",
         [](Settings &s, const char *v, std::string &why) {
             why = "--underlay-box takes X0,X1,Y0,Y1: the flow at the image's left and right "
                   "edges and the ratio at its bottom and top, each pair rising";
             double *b = s.chart.box;
             std::string t = v;
             for (int k = 0; k < 4; ++k) {
                 const size_t comma = k < 3 ? t.find(',') : t.size();
                 if (comma == std::string::npos)
                     return false;
                 if (!table::number(table::name(t.substr(0, comma)), '.', b[k]) ||
                     !std::isfinite(b[k]))
                     return false;
                 t.erase(0, k < 3 ? comma + 1 : comma);
             }
             s.boxed = true;
             return b[0] < b[1] && b[2] < b[3];
         }},
        {"--transparent", nullptr, "no background in the chart, to lay it over another image",
         [](Settings &s, const char *, std::string &) {
             s.chart.transparent = true;
             return true;
         }},
        {"--power", nullptr, "add the compressor's power: columns comphp and compkw",
         [](Settings &s, const char *, std::string &) {
             s.power = true;
             return true;
         }},
        {"--help", nullptr, "show this and stop",
         [](Settings &s, const char *, std::string &) {
             usage();
             s.done = true;
             return true;
         }},
        {"--version", nullptr, "show the version and stop",
         [](Settings &s, const char *, std::string &) {
             printf("%s %s\n", kMe, TURBOCALC_VERSION);
             s.done = true;
             return true;
         }},
    };
    return all;
}

void usage()
{
    printf("usage: %s [OPTION]... [TABLE]\n"
           "Reads a CSV table of operating points (TABLE or standard input), writes the "
           "calculator's figures\n"
           "for each point as CSV on standard output and, with --svg, the operating line as an "
           "SVG chart.\n\n",
           kMe);
    for (const Option &o : options()) {
        const std::string left = std::string(o.name) + (o.value ? std::string(" ") + o.value : "");
        printf("  %-16s %s\n", left.c_str(), o.help);
    }
    printf("\nColumns: tempin sucvac presout presman rpm cid voleff compreff, and tempman "
           "(optional: a point\n"
           "with a value there is intercooled). An empty cell keeps the value of the row "
           "before.\n"
           "Metric: tempin_c tempman_c sucvac_kpa presout_kpa presman_kpa presout_bar "
           "presman_bar litres.\n"
           "The site (at most one): baro (in Hg) baro_kpa altitude (ft) altitude_m. The "
           "intercooler:\n"
           "icdrop or icdrop_kpa in place of presman, iceff (percent) in place of tempman.\n"
           "A power target: hp or kw in place of presman and presout, with afr and bsfc or\n"
           "bsfc_gkwh (g/kWh), as columns or --afr and --bsfc: the manifold pressure is solved.\n"
           "Exit status: 0 done, 1 a bad table, 2 a file, 64 a bad option.\n");
}

const Option *lookup(const char *arg)
{
    const char *name = strcmp(arg, "-h") == 0 ? "--help" : arg;
    for (const Option &o : options())
        if (strcmp(name, o.name) == 0)
            return &o;
    return nullptr;
}

} // namespace

Settings parse(int argc, char **argv)
{
    Settings s;
    bool tabled = false, stop = false;
    for (int i = 1; i < argc && !s.done; ++i) {
        const char *a = argv[i];
        if (!stop && strcmp(a, "--") == 0) {
            stop = true;
            continue;
        }
        if (stop || a[0] != '-' || a[1] == '\0') {
            if (tabled)
                die(64, "one table at most (see --help)");
            s.input = a;
            tabled = true;
            continue;
        }
        const Option *o = lookup(a);
        if (o == nullptr)
            die(64, std::string("unknown option ") + a + " (see --help)");
        const char *value = nullptr;
        if (o->value != nullptr) {
            if (i + 1 >= argc)
                die(64, std::string(a) + " needs a value");
            value = argv[++i];
        }
        std::string why;
        if (!o->set(s, value, why))
            die(64, why);
    }
    if (s.done) {
        if (fflush(stdout) != 0 || ferror(stdout))
            die(2, "standard output cannot be written");
        _Exit(0);
    }
    if (s.maps.empty())
        for (const std::string &o : s.mapoptions)
            if (s.candidates.empty() || o == "--eff-from-map")
                die(64, o + " needs --map");
    if (s.compare && s.candidates.empty())
        die(64, "--compare needs --candidate");
    if (!s.compare && !s.candidates.empty())
        die(64, "--candidate needs --compare");
    if (s.compare && !s.maps.empty())
        die(64, "--compare takes its maps as --candidate, not --map");
    if (!s.underlay.empty() && !s.boxed)
        die(64, "--underlay needs --underlay-box X0,X1,Y0,Y1");
    if (s.underlay.empty() && s.boxed)
        die(64, "--underlay-box needs --underlay");
    return s;
}

} // namespace sweep
