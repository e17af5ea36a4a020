// turbocalc-sweep's command line: what one run is asked to do.
#ifndef TURBOCALC_SWEEP_SETTINGS_H
#define TURBOCALC_SWEEP_SETTINGS_H

#include <algorithm>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "cli/cli.h"
#include "map/map.h"

namespace sweep {

struct Settings {
    std::string svg;      // "-": standard output (the CSV then goes to --output)
    bool drawing = false; // --svg was given (its file may be named "", which cannot be written)
    std::string svgrpm;   // --svg-rpm: the pull against engine speed; "-" as for svg
    bool rpmdrawing = false;
    std::string output;        // the CSV's file; "": standard output
    bool powercolumns = false; // --power: the columns comphp and compkw
    // --csv: the output's separator, ',' or ';' (decimal commas); 0: the table's.
    char separator = 0;
    chart::Options chart;
    // The compressor map, and where its options were given (for "needs --map").
    std::vector<std::string> maps;
    map::Unit mapunit = map::Unit::none;
    map::Ref mapref;
    int turbos = 1;
    bool efffrommap = false;
    double wheel = 0;                    // mm, the compressor wheel's diameter: tip speeds into rpm
    std::string savemap;                 // the map as read, in the long form; "-": standard output
    std::vector<std::string> mapcolumns; // --map-columns: a headerless map file's columns
    std::vector<std::string> mapoptions;
    // The fuel of a power target, 0 where not given: the air-fuel ratio, lb/hp/h.
    double afr = 0, bsfc = 0;
    // The candidate maps of --compare, each with the axis options given before it.
    struct Candidate {
        std::string file;
        map::Unit unit = map::Unit::none;
        map::Ref ref;
        int turbos = 1;
        double wheel = 0;
        std::vector<std::string> columns; // --map-columns
    };
    std::vector<Candidate> candidates;
    bool compare = false;
    std::string underlay;
    bool boxed = false;
    std::vector<std::string> inputs; // every table, in order ("-": standard input)
    bool readsinput() const
    {
        return inputs.empty() || std::find(inputs.begin(), inputs.end(), "-") != inputs.end();
    }
    std::string html; // --html: the page; "-" as for svg
    bool paging = false;
    bool charting() const { return drawing || rpmdrawing || paging; } // the points are kept
    bool writesoutput() const
    {
        return output.empty() || svg == "-" || svgrpm == "-" || html == "-" || savemap == "-";
    }
};

// The command line read into s. An error is status 64; with --help or --version the result's
// answer is to be printed and nothing more done. Nothing is printed here.
cli::Result parse(int argc, char **argv, Settings &s);

// The options, each setting s, in the order --help and the manual page show them; the program
// as --help shows it.
std::vector<cli::Option> options(Settings &s);
const cli::Program &program();

extern const char *const kMe;

} // namespace sweep

#endif
