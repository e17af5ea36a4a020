// turbocalc-log's command line: the log's columns with their units, the engine's constants and
// the filter.
#ifndef TURBOCALC_LOG_OPTIONS_H
#define TURBOCALC_LOG_OPTIONS_H

#include <string>
#include <vector>

#include "cli/cli.h"
#include "units/units.h"

namespace options {

// A column of the log, as an option (or a --logger preset) names it.
struct Column {
    Column(const char *opt, bool units, units::Kind k) : option(opt), hasunit(units), kind(k) {}
    std::string name; // as given; matched to the header in any case
    // A preset's names for it, the first found in the log taken: name is the first.
    std::vector<std::string> names;
    const char *option; // the option that named it
    bool hasunit;       // it takes a unit (of kind)
    units::Kind kind;
    bool given = false;
    bool none = false;      // "none": left out on purpose, not looked for in the log
    bool unitgiven = false; // unit was given; else the log's own is used
    units::Unit unit;
    std::string badunit;          // the text after the name's last colon, when it is no unit
    const char *preset = nullptr; // the --logger that named it
    bool fallback = false;        // unit is the preset's, used where the log states none
};

struct Options {
    // map: the manifold pressure (--manifold)
    Column rpm{"--rpm", true, units::Kind::speed}, map{"--manifold", true, units::Kind::pressure},
        boost{"--boost", true, units::Kind::pressure},
        inlet{"--inlet", true, units::Kind::pressure}, iat{"--iat", true, units::Kind::temperature},
        maf{"--maf", true, units::Kind::flow}, baro{"--baro", true, units::Kind::pressure},
        ambient{"--ambient", true, units::Kind::temperature},
        throttle{"--throttle", false, units::Kind::percent},
        ve{"--ve", false, units::Kind::percent}, fuel{"--fuel", true, units::Kind::flow},
        lambda{"--lambda", false, units::Kind::percent}, afr{"--afr", false, units::Kind::percent};

    bool hascid = false, haslitres = false, hastempin = false, hassucvac = false, hasicdrop = false;
    double cid = 0, litres = 0, tempin = 0;
    double sucvac = 0, icdrop = 0, compreff = 70;
    bool hasvoleff = false;
    double voleff = 0; // --voleff: every bin's volumetric efficiency, without a mass flow
    bool intercooler = true;

    double wot = 95, bin = 250, noise = 100;
    double minrows = 3;    // a whole number
    double headerline = 0; // the header's line, a whole number; 0: the first that fits
    std::string logger;    // the preset named, or empty

    std::vector<std::string> logs; // the log files; "-" or none for standard input
};

// Reads the command line into o. An error is status 64; with --help or --version the result's
// answer is to be printed and nothing more done. Nothing is printed here.
cli::Result parse(int argc, char **argv, Options &o);

// The options, each setting o, in the order --help and the manual page show them; the program
// as --help shows it.
std::vector<cli::Option> definitions(Options &o);
const cli::Program &program();

} // namespace options

#endif
