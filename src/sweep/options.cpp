// turbocalc-sweep's options, each defined once: its name, its value, its help and what it sets.
#include "sweep/settings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "table/table.h"

namespace sweep {

namespace {

bool positive(const std::string &s, double above, double &v)
{
    return table::number(s, '.', v) && std::isfinite(v) && v > above;
}

// --csv's value: the output's separator.
std::string csvform(const std::string &v, char &separator)
{
    separator = v == "comma" ? ',' : v == "semicolon" ? ';' : '\0';
    return separator != 0 ? "" : "--csv takes comma or semicolon";
}

// A number above 0 into v, or what the option takes (a setter's answer).
std::string above(const std::string &s, double &v, const char *why)
{
    return positive(s, 0, v) ? "" : why;
}

// --candidate's value: a candidate with the map options in force.
std::string candidate(const std::string &v, Settings &s)
{
    s.candidates.push_back({v, s.mapunit, s.mapref, s.turbos, s.wheel, s.mapcolumns});
    return v.empty() ? "--candidate takes a map: a file, a folder or FILE,FILE,..." : "";
}

// --map-columns' value: a headerless map file's columns.
std::string mapcolumns(const std::string &v, Settings &s)
{
    s.mapoptions.emplace_back("--map-columns");
    std::string why;
    return map::columnnames(v, s.mapcolumns, why) ? "" : "--map-columns: " + why;
}

// Each option and what it sets in s. A setter gives "" when the value is good, else why not.
std::vector<cli::Option> options(Settings &s)
{
    return {
        {"--output", "FILE",
         "write the CSV to FILE (in place of standard output; a file "
         "that was there is replaced only when the run succeeds)",
         [&s](const std::string &v) {
             s.output = v == "-" ? std::string() : v;
             return v.empty() ? "--output takes a file name" : "";
         }},
        {"--svg", "FILE",
         "also write the operating line as an SVG chart to FILE (- for "
         "standard output, when the CSV goes to --output)",
         [&s](const std::string &v) {
             s.svg = v;
             s.drawing = true;
             return "";
         }},
        {"--svg-rpm", "FILE",
         "also write the pull against engine speed as an SVG chart to FILE (- for standard "
         "output, when the CSV goes to --output)",
         [&s](const std::string &v) {
             s.svgrpm = v;
             s.rpmdrawing = true;
             return "";
         }},
        {"--html", "FILE",
         "also write one page with a summary, the charts and the table, as HTML that a "
         "browser opens from disk alone, to FILE (- for standard output, when the CSV goes to "
         "--output)",
         [&s](const std::string &v) {
             s.html = v;
             s.paging = true;
             return "";
         }},
        {"--title", "TEXT", "the charts' title (default: the table's file name; empty: none)",
         [&s](const std::string &v) {
             s.chart.title = v;
             s.chart.titled = true;
             return "";
         }},
        {"--flow-max", "N", "the corrected flow at the chart's right end (above 0)",
         [&s](const std::string &v) {
             return positive(v, 0, s.chart.flowmax) ? "" : "--flow-max takes a number above 0";
         }},
        {"--ratio-max", "N", "the pressure ratio at the chart's top (above 1)",
         [&s](const std::string &v) {
             return positive(v, 1, s.chart.ratiomax) ? "" : "--ratio-max takes a number above 1";
         }},
        {"--csv", "FORM",
         "the output as comma or semicolon (with decimal commas): the table's "
         "own without it",
         [&s](const std::string &v) { return csvform(v, s.separator); }},
        {"--map", "FILE", "a digitised compressor map (repeatable: the files make one map)",
         [&s](const std::string &v) {
             s.maps.push_back(v);
             return "";
         },
         true},
        {"--map-unit", "UNIT", "the map's flow: " + map::unitlist(),
         [&s](const std::string &v) {
             s.mapoptions.emplace_back("--map-unit");
             return map::unit(v, s.mapunit) ? "" : "--map-unit takes " + map::unitlist();
         }},
        {"--map-ref", "T,P", "the map's flow reference, units on both: 25C,100kPa",
         [&s](const std::string &v) {
             s.mapoptions.emplace_back("--map-ref");
             return map::reference(v, s.mapref)
                        ? ""
                        : "--map-ref takes a temperature (R, K, F or C) and a pressure (psia, "
                          "kPa, bar or inHg) with their units, as 545R,13.949psia";
         }},
        {"--turbos", "N", "N compressors in parallel share the flow",
         [&s](const std::string &v) {
             s.mapoptions.emplace_back("--turbos");
             double n = 0;
             if (!table::number(v, '.', n) || n < 1 || n > INT_MAX || n != std::floor(n) ||
                 v.find_first_of(".eE") != std::string::npos)
                 return "--turbos takes a whole number above 0";
             s.turbos = static_cast<int>(n);
             return "";
         }},
        {"--eff-from-map", nullptr, "each row's compressor efficiency from the map at its point",
         [&s](const std::string &) {
             s.efffrommap = true;
             s.mapoptions.emplace_back("--eff-from-map");
             return "";
         }},
        {"--wheel", "MM", "the compressor wheel's diameter: a map's tip speeds into rpm",
         [&s](const std::string &v) {
             s.mapoptions.emplace_back("--wheel");
             return positive(v, 0, s.wheel)
                        ? ""
                        : "--wheel takes the wheel's diameter in mm, a number above 0";
         }},
        {"--map-columns", "LIST",
         "the columns of a map file without a header, in order: flow, ratio and speed (or "
         "rpm), tip or eff, or both, as flow,tip,ratio",
         [&s](const std::string &v) { return mapcolumns(v, s); }},
        {"--save-map", "FILE",
         "write the map as read to FILE, in the long form, when the run succeeds (- for "
         "standard output, when the CSV goes to --output)",
         [&s](const std::string &v) {
             s.savemap = v;
             s.mapoptions.emplace_back("--save-map");
             return v.empty() ? "--save-map takes a file name" : "";
         }},
        {"--candidate", "MAP",
         "a candidate compressor's map for --compare: a file, a folder or FILE,FILE,... "
         "(repeatable; the map options given before it set its axis where its files do not)",
         [&s](const std::string &v) { return candidate(v, s); }, true},
        {"--compare", nullptr, "one row a candidate, ranked, in place of the rows",
         [&s](const std::string &) {
             s.compare = true;
             return "";
         }},
        {"--afr", "N", "the air-fuel ratio of a power target's fuel (above 0)",
         [&s](const std::string &v) { return above(v, s.afr, "--afr takes a number above 0"); }},
        {"--bsfc", "N", "its brake-specific fuel consumption, lb/hp/h (above 0)",
         [&s](const std::string &v) {
             return above(v, s.bsfc, "--bsfc takes a number above 0 (lb/hp/h)");
         }},
        {"--underlay", "IMAGE", "a scan of the map (PNG or JPEG) under the chart",
         [&s](const std::string &v) {
             s.underlay = v;
             return "";
         }},
        {"--underlay-box", "X0,X1,Y0,Y1", "the flows and ratios at the scan's edges",
         [&s](const std::string &v) {
             const char *const why =
                 "--underlay-box takes X0,X1,Y0,Y1: the flow at the image's left and right "
                 "edges and the ratio at its bottom and top, each pair rising";
             double *b = s.chart.box;
             std::string t = v;
             for (int k = 0; k < 4; ++k) {
                 const size_t comma = k < 3 ? t.find(',') : t.size();
                 if (comma == std::string::npos)
                     return why;
                 if (!table::number(table::name(t.substr(0, comma)), '.', b[k]) ||
                     !std::isfinite(b[k]))
                     return why;
                 t.erase(0, k < 3 ? comma + 1 : comma);
             }
             s.boxed = true;
             return b[0] < b[1] && b[2] < b[3] ? "" : why;
         }},
        {"--underlay-opacity", "N", "the scan's opacity, 0 to 1 (default 0.5)",
         [&s](const std::string &v) {
             return table::number(v, '.', s.chart.opacity) && s.chart.opacity >= 0 &&
                            s.chart.opacity <= 1
                        ? ""
                        : "--underlay-opacity takes a number from 0 to 1";
         }},
        {"--transparent", nullptr, "no background in the chart, to lay it over another image",
         [&s](const std::string &) {
             s.chart.transparent = true;
             return "";
         }},
        {"--power", nullptr, "add the compressor's power: columns comphp and compkw",
         [&s](const std::string &) {
             s.powercolumns = true;
             return "";
         }},
    };
}

// Tables after one another: as many as are given (a chart's colours repeat).
constexpr int kTables = INT_MAX;

const cli::Program &program()
{
    static const cli::Program p = {
        "turbocalc-sweep",
        "[OPTION]... [TABLE]...",
        "Reads a CSV table of operating points (TABLE or standard input; several one\n"
        "after another), writes the calculator's figures for each point as CSV on\n"
        "standard output (or to --output) and, with --svg, the operating line as an SVG\n"
        "chart.\n",
        "Columns: tempin sucvac presout presman rpm cid voleff compreff, and tempman\n"
        "(optional: a point with a value there is intercooled). An empty cell keeps the\n"
        "value of the row before. Metric: tempin_c tempman_c sucvac_kpa presout_kpa\n"
        "presman_kpa presout_bar presman_bar litres. The site (at most one): baro (in Hg)\n"
        "baro_kpa altitude (ft) altitude_m. The intercooler: icdrop, icdrop_kpa or\n"
        "icdrop_bar in place of presman, iceff (percent) in place of tempman. massflow\n"
        "(lb/min) fixes the mass flow: voleff is solved for it. A power target: hp or kw\n"
        "in place of presman and presout, with afr and bsfc or bsfc_gkwh (g/kWh), as\n"
        "columns or --afr and --bsfc: the manifold pressure is solved, and written in\n"
        "psig and in the table's kPa or bar.\n"
        "Exit status: 0 done, 1 a bad table, 2 a file, 64 a bad option.\n",
        kTables,
        "table",
        {}};
    return p;
}

// What the options say only together, once all are read.
std::string together(const Settings &s)
{
    if (s.maps.empty())
        for (const std::string &o : s.mapoptions)
            if (s.candidates.empty() || o == "--eff-from-map" || o == "--save-map")
                return o + " needs --map";
    if (s.compare && s.candidates.empty())
        return "--compare needs --candidate";
    if (!s.compare && !s.candidates.empty())
        return "--candidate needs --compare";
    if (s.compare && !s.maps.empty())
        return "--compare takes its maps as --candidate, not --map";
    if (std::count(s.inputs.begin(), s.inputs.end(), "-") > 1)
        return "standard input is one table: - given twice";
    if (!s.underlay.empty() && !s.boxed)
        return "--underlay needs --underlay-box X0,X1,Y0,Y1";
    if (s.underlay.empty() && s.boxed)
        return "--underlay-box needs --underlay";
    if (!s.underlay.empty() && !s.drawing)
        return "--underlay needs --svg (it lies under the chart)";
    if (s.svgrpm == "-" && (s.output.empty() || s.svg == "-"))
        return "--svg-rpm - needs --output FILE and --svg to a file (one takes standard output)";
    if (s.html == "-" && (s.output.empty() || s.svg == "-" || s.svgrpm == "-"))
        return "--html - needs --output FILE and the charts to files (one takes standard output)";
    if (s.svg == "-" && s.output.empty())
        return "--svg - needs --output FILE (the CSV takes standard output)";
    if (s.savemap == "-" && s.output.empty())
        return "--save-map - needs --output FILE (the CSV takes standard output)";
    if (s.savemap == "-" && (s.svg == "-" || s.svgrpm == "-" || s.html == "-"))
        return std::string("--save-map - and ") +
               (s.svg == "-"      ? "--svg"
                : s.svgrpm == "-" ? "--svg-rpm"
                                  : "--html") +
               " - both on standard output: one takes it";
    return "";
}

} // namespace

cli::Result parse(int argc, char **argv, Settings &s)
{
    cli::Result r = cli::parse(program(), options(s), argc, argv);
    if (r.error)
        return r;
    s.inputs = r.operands;
    if (s.inputs.empty())
        s.inputs.emplace_back("-");
    // --help and --version too answer only a good line.
    const std::string why = together(s);
    if (!why.empty()) {
        r.error = cli::usage(why);
        r.answer.clear();
    }
    return r;
}

} // namespace sweep
