// turbocalc-log's command line: the log's columns with their units, the engine's constants and
// the filter.
#ifndef LOG_OPTIONS_H
#define LOG_OPTIONS_H

#include <string>

#include "cli.h"
#include "units.h"

namespace options {

// A column of the log, as an option names it.
struct Column {
    std::string name;   // as given; matched to the header in any case
    const char *option; // the option that named it
    bool given = false;
};

struct Options {
    // map: the manifold pressure (--manifold)
    Column rpm{"", "--rpm"}, map{"", "--manifold"}, iat{"", "--iat"}, maf{"", "--maf"},
        baro{"", "--baro"}, ambient{"", "--ambient"}, throttle{"", "--throttle"};
    units::Pressure mapunit = units::Pressure::psig;
    units::Temperature iatunit = units::Temperature::f, ambientunit = units::Temperature::f;
    units::Flow mafunit = units::Flow::gs;
    units::Baro barounit = units::Baro::kpa;

    bool hascid = false, haslitres = false, hastempin = false;
    double cid = 0, litres = 0, tempin = 0;
    double sucvac = 0, icdrop = 0, compreff = 70;
    bool intercooler = true;

    double wot = 95, bin = 250, noise = 100;
    double minrows = 3; // a whole number

    std::string log; // the log's file; empty (or "-") for standard input
};

// Reads the command line into o. An error is status 64; with --help or --version the result's
// answer is to be printed and nothing more done. Nothing is printed here.
cli::Result parse(int argc, char **argv, Options &o);

} // namespace options

#endif
