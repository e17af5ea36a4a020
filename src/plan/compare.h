// Candidate compressors judged on one operating line: each one's summary over the line's
// points as its map places them, and the rank.
#ifndef TURBOCALC_PLAN_COMPARE_H
#define TURBOCALC_PLAN_COMPARE_H

#include <cstddef>
#include <string>
#include <vector>

#include "map/map.h"

namespace plan {

enum class Verdict { ok, surge, choke, overspeed, offmap };
constexpr int kVerdicts = 5;
// As the placement writes it: "ok", "surge", "choke", "overspeed", "off-map".
const char *verdictname(Verdict v);

// What a candidate's map says of one point of the line; a figure the map does not give is
// left out (its has... false).
struct Placed {
    Verdict verdict = Verdict::offmap;
    bool hassurge = false, haschoke = false, hasspeed = false, haseff = false;
    double surge = 0, choke = 0; // margins, percent (negative beyond the line)
    double speed = 0;            // the shaft's rpm
    double eff = 0;              // the compressor's efficiency, percent
    std::string below;           // outside every island: the band, "<60"
    double rpm = 0;              // the engine's
};

// A point's figures as map::place gives them, at an engine speed.
Placed placed(const map::Figures &f, double rpm);

// A candidate over the whole line.
struct Summary {
    std::string name;
    size_t points = 0;
    size_t count[kVerdicts] = {}; // of each verdict
    bool hassurge = false, haschoke = false, hasspeed = false, haseff = false;
    double surge = 0, surgerpm = 0; // the lowest surge margin, and the engine rpm of its point
    double choke = 0, chokerpm = 0; // the same for choke
    double speed = 0;               // the highest shaft speed, percent of the top speed line
    double mineff = 0, meaneff = 0; // over the points the verdict is ok at, inside an island
    std::string below;              // the band of an ok point outside every island, "<60"
    // Of each verdict with a point (count above 0): the lowest and the highest engine rpm of
    // its points. With count, what the comparison says fails where, for the table's fails
    // column, the verdict line and whatever else shows the choice (the HTML page).
    double lowrpm[kVerdicts] = {}, highrpm[kVerdicts] = {};
    size_t rank = 0; // from 1, set by rank()
    // Running: the efficiencies summed for the mean, and how many.
    double effsum = 0;
    size_t effs = 0;
    // Points in surge, choke, overspeed or off the map.
    size_t bad() const { return points - count[static_cast<int>(Verdict::ok)]; }
    // Every point ok.
    bool holds() const { return points > 0 && bad() == 0; }
};

// One more point of the line in a candidate's running summary; topline is the rpm of its map's
// highest speed line (0: none). The lowest margin found first keeps its rpm. Only running
// figures are kept, so the memory is the same for any length of line.
void add(Summary &s, const Placed &p, double topline);

// The summary of a candidate named name from its points in the line's order, as add() makes
// it.
Summary summarise(const std::string &name, const std::vector<Placed> &points, double topline);

// What fails where: each failing verdict and the rpm of its first and last point, as
// "surge 2500-3000 rpm / overspeed 6000 rpm" (one rpm alone when they are the same); empty when
// every point is ok.
std::string fails(const Summary &s);

// The verdict on the choice, in words, from the summaries and their order by rank: "no
// candidate holds every point: the best, X, has 3 points in surge at 2500-3000 rpm", or "the
// best, X, holds every point (2 of 3 candidates do)". Also standard error's warning when none
// holds.
std::string verdict(const std::vector<Summary> &all, const std::vector<size_t> &order);

// The rank of each candidate by the rule below (equal ones share a rank: 1, 2, 2, 4), and the
// order to list them in: by rank, and in the order given within a rank.
std::vector<size_t> rank(std::vector<Summary> &candidates);

// A candidate: its map, read and on its own axis.
struct Candidate {
    std::string name; // its file, as given
    map::Map map;
    map::Axis axis;
};

// Reads a candidate: given names a file or a folder, or else is several files separated by
// commas (a map of several single-dataset files), read as one map. The unit and reference
// given before it on the command line stand where its files declare none (none, ref.psia 0:
// not given); the compressors and the wheel are the ones given before it (wheel 0: none).
// False with e as map::read, map::finish and map::axis set it, or status 64 for an empty name
// between commas.
bool load(const std::string &given, map::Unit unit, const map::Ref &ref, int turbos, double wheel,
          Candidate &c, cli::Error &e);

// A point of the operating line: the calculator's corrected flow (lb/min at 545 R and 13.949
// psia), its compression ratio and the engine's rpm.
struct LinePoint {
    double corrflow = 0, compratio = 0, rpm = 0;
};

// The candidate's summary over the line.
Summary judge(const Candidate &c, const std::vector<LinePoint> &line);

// One point of the line placed on the candidate's map and added to its running summary.
void judge(const Candidate &c, const LinePoint &p, Summary &s);

// The rule, as the man page and the comment line above the table give it.
extern const char *const kRule;

// A cell as CSV writes it: quoted when it holds a separator, a quote, a line end or blanks at
// an end.
std::string quoted(const std::string &s);

// The comparison table: its header, and one candidate's cells, the figures as the sweep writes
// them (empty where unknown).
std::string header();
std::string cells(const Summary &s);

} // namespace plan

#endif
