// The steps of one turbocalc-sweep run, for main.cpp: the run's files, the table read through
// once, the charts drawn. Each returns false with the failure set, for main to tell.
#ifndef TURBOCALC_SWEEP_SWEEP_H
#define TURBOCALC_SWEEP_SWEEP_H

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "cli/outputs.h"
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

// The run's outputs, each through cli::Output: checked against the run's inputs and one another
// (status 64), then opened before any work, so that a folder or a path that cannot be written
// fails at once; a regular file is written beside its place and renamed there when the run has
// gone through (a failed run leaves a file that was there as it was); standard output is held
// until then.
struct Outputs {
    cli::Output csv; // --output, or standard output
    cli::Output svg, rpm;
    cli::Output map;  // --save-map
    cli::Output html; // --html
};
bool openoutputs(const Settings &s, Outputs &o, cli::Error &f);

// The result, held until now, into the CSV's output.
bool copyout(FILE *out, cli::Output &csv, cli::Error &f);

// Every output put in place, once the whole run has gone through.
bool commit(Outputs &o, cli::Error &f);

// A chart point put on a map: its flow from the calculator's corrected flow to the map's axis
// (an infinite one stays beyond both), and the map's figures there, NaN where it says nothing.
void onmap(chart::Point &p, const map::Figures &f);

// The row a chart's point came from, for the messages about the point.
struct Origin {
    long number, line;
    std::vector<std::string> cells; // as the table gives them, for --html only
};

// A table's chart points, each with its row, as the table is read: written to scratch files
// as they come (a point's figures, its row's number and line; its cells, when there are any,
// into a second), read back in order as often as the charts and the page need them. Only the count
// is held, so that a chart's memory is the chart's, not the table's.
class Points {
  public:
    using Each = std::function<void(size_t, const chart::Point &, const Origin &)>;
    Points() = default;
    Points(const Points &) = delete;
    Points &operator=(const Points &) = delete;
    ~Points();
    // False when the scratch file cannot be made or written (errno says why).
    bool add(const chart::Point &p, const Origin &o);
    size_t size() const { return n_; }
    // each(i, point, origin) for every point in order, its origin's cells read only when cells
    // (else empty); false when the file could not be read back (and failed() from then on).
    bool read(const Each &each, bool cells = false) const;
    bool failed() const { return failed_; }

  private:
    FILE *file_ = nullptr;  // the points' figures and rows, a record each
    FILE *cells_ = nullptr; // their cells, when there are any
    size_t n_ = 0;
    mutable bool failed_ = false;
};

// A chart point as a candidate's map places it (its flow the calculator's corrected flow).
chart::Point placed(const plan::Candidate &c, chart::Point p);

// What --compare found: the candidates, each one's summary (running while the tables are
// read, each row judged as it comes: no row is kept for them), and their order by rank.
struct Compared {
    std::vector<plan::Candidate> candidates;
    std::vector<plan::Summary> all;
    std::vector<size_t> order;
    std::string verdict; // the verdict on the choice in words (plan::verdict), once ranked
};

// What the run's tables give beyond their own rows: the header written, the charts' lines
// (only when a chart is asked for) and the candidates' summaries for --compare.
struct Gathered {
    std::string header;               // the first table's output header
    char separator = 0;               // the output's, set by the first table (or --csv)
    std::vector<chart::Series> lines; // a table each, its points read from points
    std::vector<std::unique_ptr<Points>> points;
    // Under --compare with a chart, the same points placed on each candidate's map (by the
    // candidate's index, then the table's).
    std::vector<std::vector<std::unique_ptr<Points>>> placed;
    std::vector<std::vector<std::string>> heads; // each table's header as it gives it
    bool target = false;                         // a table gives a power target
    Compared *compared = nullptr;                // --compare: every row judged on each candidate
    // With --eff-from-map: how many rows the map could give no efficiency (each keeps the
    // table's), and the first few of them ("row 3 (line 4)", after the table's name with
    // several).
    long unplaced = 0;
    std::vector<std::string> kept;
};

// Whether a point of the tables could not be read back: f set.
bool unread(const Gathered &g, cli::Error &f);

// Reads one table through, working each row out and writing its line to out as it goes; with
// several tables each line starts with the table's name, and the header is the first table's.
bool pass(const Settings &s, const Input &in, bool several, const map::Map *m,
          const map::Axis &axis, FILE *out, Gathered &g, cli::Error &f);

// The candidates' maps read (before any table), their summaries begun.
bool candidates(const Settings &s, Compared &c, cli::Error &f);

// A row's point placed on every candidate, into its running summary.
void judge(Compared &c, const Worked &w);

// The candidates ranked on the operating line: the verdict and the rule as comments, then one
// row each, to out; the verdict on standard error too when no candidate holds every point.
bool ranked(FILE *out, Compared &c, cli::Error &f);

// The charts drawn (under --compare, a panel a candidate), and what they left out named on
// standard error.
bool draw(const Settings &s, const Gathered &g, const Compared &c, const std::vector<Input> &ins,
          const cli::Output &svgfile, const cli::Output &rpmfile, cli::Error &f);

// The options of the pull against rpm under --compare: on the best candidate's map (side: the
// panels in the order of the rank), titled so.
chart::Options alongbest(const Settings &s, const std::vector<chart::Panel> &side);

// What standard error is told of a chart thinned (chart: its option), or nothing.
void thinned(const char *chart, const chart::Drawn::Thinned &t);

// Under --compare, one panel a candidate in the order of the rank: the operating lines placed
// on its map, on its own flow axis, its rank in the title.
std::vector<chart::Panel> panels(const Settings &s, const Gathered &g, const Compared &c);

// The page of --html: the summary, the charts and the table, into its output.
bool page(const Settings &s, const Gathered &g, const Compared &c, const cli::Output &html,
          cli::Error &f);

} // namespace sweep

#endif
