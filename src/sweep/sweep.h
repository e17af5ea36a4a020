// The steps of one turbocalc-sweep run, for main.cpp: the run's files, the table read through
// once, the charts drawn. Each returns false with the failure set, for main to tell.
#ifndef TURBOCALC_SWEEP_SWEEP_H
#define TURBOCALC_SWEEP_SWEEP_H

#include <cstdio>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "cli/files.h"
#include "map/map.h"
#include "plan/compare.h"
#include "sweep/row.h"
#include "sweep/settings.h"

namespace sweep {

// ": REASON" for an errno, or nothing.
std::string reason(int err);

// f set to status and message; false.
bool fail(cli::Error &f, int status, const std::string &message);

// A file for this run alone, gone when the run ends.
FILE *scratch();

// The table's file, or standard input; named: what its messages call it.
struct Input {
    FILE *file = nullptr;
    std::string unreadable; // the message when it cannot be read
    std::string name;       // as the table column and the chart's legend name it
    std::string at;         // what its rows' messages start with: "" for one table, else its name
};

// A table's file opened ("-" or "": standard input, taken as it is).
bool openinput(const std::string &input, Input &in, cli::Error &f);

// The charts' files, when there are any, checked and opened before any work, so that a folder
// or a path that cannot be written fails at once. Each is written beside its place
// (cli::Replacement) and renamed there when the run has gone through; a failed run leaves a file
// that was there as it was.
bool openchartfiles(const Settings &s, cli::Replacement &svgfile, cli::Replacement &rpmfile,
                    cli::Error &f);

// The result, held until now, to --output's file (replaced only when all of it is written) or
// to standard output.
bool copyout(FILE *out, const Settings &s, cli::Error &f);

// A chart point put on a map: its flow from the calculator's corrected flow to the map's axis
// (an infinite one stays beyond both), and the map's figures there, NaN where it says nothing.
void onmap(chart::Point &p, const map::Figures &f);

// The row a chart's point came from, for the messages about the point.
struct Origin {
    long number, line;
};

// What the run's tables give beyond their own rows: the header written, the charts' lines and
// the operating line for --compare.
struct Gathered {
    std::string header;               // the first table's output header
    std::vector<chart::Series> lines; // a table each
    std::vector<std::vector<Origin>> origins;
    std::vector<plan::LinePoint> line; // every table's points, for the candidates
    // With --eff-from-map: how many rows the map could give no efficiency (each keeps the
    // table's), and the first few of them ("row 3 (line 4)", after the table's name with
    // several).
    long unplaced = 0;
    std::vector<std::string> kept;
};

// Reads one table through, working each row out and writing its line to out as it goes; with
// several tables each line starts with the table's name, and the header is the first table's.
bool pass(const Settings &s, const Input &in, bool several, const map::Map *m,
          const map::Axis &axis, FILE *out, Gathered &g, cli::Error &f);

// What --compare found: the candidates, each one's summary, and their order by rank.
struct Compared {
    std::vector<plan::Candidate> candidates;
    std::vector<plan::Summary> all;
    std::vector<size_t> order;
};

// The candidates read and judged on the operating line: the rule as a comment, then one row
// each, to out.
bool ranked(const Settings &s, const std::vector<plan::LinePoint> &line, FILE *out, Compared &c,
            cli::Error &f);

// The charts drawn (under --compare, a panel a candidate), and what they left out named on
// standard error.
bool draw(const Settings &s, const Gathered &g, const Compared &c, const std::vector<Input> &ins,
          const cli::Replacement &svgfile, const cli::Replacement &rpmfile, cli::Error &f);

} // namespace sweep

#endif
