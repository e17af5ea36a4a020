// A digitised compressor map: read, put on its own flow axis, and each operating point placed on
// it: surge and choke margin, shaft speed, efficiency and a verdict.
#ifndef TURBOCALC_MAP_MAP_H
#define TURBOCALC_MAP_MAP_H

#include <string>
#include <vector>

#include "cli/error.h"

namespace map {

// What went wrong, and the program's status for it: 1 a bad map, 2 a file, 64 an option.
struct Pt {
    double flow, ratio;
    double eff = -1; // the efficiency in percent at this point, where the map gives one a point
};

enum class Kind { surge, choke, speed, island };

// One digitised line: its points in the order they were given (m.lines keeps them so).
struct Line {
    Kind kind = Kind::surge;
    double value = 0; // a speed line's rpm (m/s for a tip speed), an island's efficiency in %
    std::vector<Pt> pts;
    std::string name;  // as named in its file: "surge", "speed 120000", ...
    std::string where; // its file, and the line it starts on where there is one
    std::string part;  // an island's part ("top", "first half"), joined with the others
    bool tip = false;  // a speed line labelled by its tip speed in m/s
    bool made = false; // synthesised (a surge or choke line from the speed lines' ends)
    // Made by finish(): a speed line's points as the file listed them (pts is then the line in
    // order along its curve, from its low-flow surge end to its choke end, duplicates
    // dropped); and for an island, the segment pts[closing] to pts[closing + 1] (the last one
    // wraps to the first) that closes an outline left open, or -1.
    std::vector<Pt> digitised;
    int closing = -1;
    bool byratio = false; // made by finish(): pts run by ratio, rising (a lookup may halve)
};

// The map's model, made by finish() from its speed lines in order: every speed line resampled
// to the same number of points along its length (scaled by the map's spans), point j of each
// at beta j / (betas - 1), 0 at its surge end and 1 at its choke end. Between two neighbouring
// speed lines and two neighbouring betas lies a cell, a small quadrilateral; a point's speed
// and beta come from inverting the bilinear map of the cell it lies in, found by an index.
struct Grid {
    size_t lines = 0, betas = 0; // no grid (lines 0) with fewer than two speed lines
    std::vector<double> speed;   // each line's speed, rising (rpm, or m/s for tip speeds)
    // lines x betas nodes, line after line: node(i, j) = nodes[i * betas + j]. Its eff is the
    // efficiency there (from the points' own, or the islands'), -1 where none is given.
    std::vector<Pt> nodes;
    const Pt &node(size_t i, size_t j) const { return nodes[i * betas + j]; }
    // The efficiency on a finer grid: across - 1 lines more between two speed lines, each
    // through the points at s = k / across of the cells between them (the same cells, cut), so
    // that the islands' shape between speed lines far apart is kept. eff(k, j) with k from 0
    // (the lowest line) to (lines - 1) * across (the top one); -1 where none is given.
    size_t across = 1;
    std::vector<Pt> fine; // its nodes, (lines - 1) * across + 1 rows of betas, with their eff
    double eff(size_t k, size_t j) const { return fine[k * betas + j].eff; }
    // The index: binsf x binsr bins over the nodes' extent, from (flow0, ratio0) in steps of
    // binflow and binratio; bin k lists the cells cells[start[k]] to cells[start[k + 1] - 1],
    // cell c lying between lines c / (betas - 1) and the next, betas c % (betas - 1) and the next.
    double flow0 = 0, ratio0 = 0, binflow = 1, binratio = 1;
    size_t binsf = 0, binsr = 0;
    std::vector<unsigned> start, cells;
    std::vector<unsigned char> convex; // of each cell: a point outside its sides is outside it
    struct Box {
        double f0, f1, r0, r1; // flow low and high, ratio low and high
    };
    std::vector<Box> extent; // of each cell
    // The islands' efficiencies, each once, rising, and each island's extent, made whatever
    // the number of speed lines.
    std::vector<double> levels;
    std::vector<Box> boxes; // of m.islands, in its order
    // Each island's outline in runs of kRun segments (segment k from point k to the next, the
    // last to the first), the extent of each run, so that a point far from a run passes it by.
    static constexpr size_t kRun = 16;
    std::vector<std::vector<Box>> runs;
    // Each cell of the finer grid (row r, beta j: r * (betas - 1) + j): its band, the index in
    // levels of the highest island the whole cell is inside, -1 when it is outside every one,
    // -2 when an outline runs through it.
    std::vector<int> band;
    // For a finer cell an outline runs through: the outlines' segments that meet its extent
    // (island n from its point k to the next, the last to the first), segs[segstart[c]] to
    // segs[segstart[c + 1] - 1], and whether the cell's first corner is inside each island,
    // corner[c * islands + n]; a point's islands are those of the corner, changed by each
    // segment crossed on the way from it. level[n] is island n's index in levels.
    struct Seg {
        unsigned island, k;
    };
    std::vector<unsigned> segstart;
    std::vector<Seg> segs;
    std::vector<unsigned char> corner;
    std::vector<int> level;
};

// Where a point lies in the grid: between lines i and i + 1 at s (0 on line i, 1 on the next)
// and between betas j and j + 1 at b, both in 0..1.
struct Cell {
    size_t i = 0, j = 0;
    double s = 0, b = 0;
};

enum class Unit { none, lbmin, kgmin, kgs, cfm, m3min, m3s };

// A flow reference: temperature in deg R, pressure in psia, and how each was written.
struct Ref {
    double rankine = 0, psia = 0;
    std::string text; // "25 C, 100 kPa"
};

struct Map {
    std::vector<std::string> files;
    std::vector<Line> lines;        // every dataset as read
    std::vector<std::string> notes; // what was guessed or mended, a line each for stderr
    double wheel = 0;               // mm, the wheel's diameter: tip speeds into rpm (0: none);
                                    // set before read() so a headerless file's tip speeds are
                                    // read as such
    Unit unit = Unit::none;         // as a file declares them
    Ref ref;
    std::string unitwhere, refwhere; // where they were declared
    // Set before read(): the columns of a headerless file of as many columns, as
    // --map-columns names them ("flow", "tip", "ratio"); empty: told by the values.
    std::vector<std::string> columns;
    bool columnstaken = false;         // a file was read by them
    std::vector<std::string> unstated; // files read that state no flow axis, not yet noted

    // Made by finish(), what a chart draws:
    Line surge;                         // its points ordered by ratio, or else the line
                                        // through the speed lines' surge ends, by speed
    bool surgegiven = false;            // surge is the map's own dataset
    Line choke;                         // the choke dataset ordered by ratio, or else the line
                                        // through the speed lines' choke ends, by speed
    bool chokegiven = false;            // choke is the map's own dataset
    std::vector<Line> speeds;           // by speed, each one's pts in order along its curve
                                        // (pts.front() its surge end, back() its choke end)
    std::vector<Line> islands;          // by efficiency, each as digitised (parts joined, an
                                        // outline that crosses itself put in order along it)
    double flowspan = 1, ratiospan = 1; // of all the map's points, for distances
    bool tipspeeds = false;             // the speeds are tip speeds in m/s (no --wheel)
    bool pointeffs = false;             // the speed lines carry an efficiency at each point
    Grid grid;                          // the model: speed x beta
};

// Reads one map file, or every file of a folder, into m (its datasets join those of the files
// before). The file is read once, so a pipe serves. False with e set: status 2 when it cannot
// be read, 1 when it is not a map.
bool read(const std::string &path, Map &m, cli::Error &e);

// The same from a file's bytes already read; path names it (a single dataset is named by
// it).
bool readtext(const std::string &path, const std::string &text, Map &m, cli::Error &e);

// Checks the whole map and makes it ready to place points on. False with e set (status 1).
bool finish(Map &m, cli::Error &e);

// --map-columns' value into names (squeezed: "flow", "speed", "tip", "ratio", "eff"): flow
// and ratio, and a speed (rpm or tip) or an efficiency or both, each once; false with why.
bool columnnames(const std::string &text, std::vector<std::string> &names, std::string &why);

// A note when the columns were named and no file of the map was read by them.
void untaken(Map &m);

// The flow units as an option's message lists them: "lb/min, kg/min, ... m3/min or m3/s", each
// name between before and after (the manual page's bold).
std::string unitlist(const char *before = "", const char *after = "");

// The option values; false when not understood. Names are case-insensitive, blanks ignored.
bool unit(const std::string &text, Unit &u);
bool reference(const std::string &text, Ref &out); // "545R,13.949psia", "25C,100kPa", "298K,1bar"
const char *unitname(Unit u);                      // "kg/min"

// A dataset name: its kind and value (rpm or percent); false when not understood.
bool dataset(const std::string &name, Kind &k, double &value);

// How the calculator's corrected flow goes onto the map's axis.
struct Axis {
    Unit unit = Unit::lbmin;
    Ref ref;
    int turbos = 1;
};

// The axis from the options (unit none, or ref.psia 0: not given) over the map's declarations.
// False with e (status 64) when a unit or reference is known from neither.
bool axis(const Map &m, Unit unit, const Ref &ref, int turbos, Axis &a, cli::Error &e);

// The calculator's corrected flow (lb/min at 545 R and 13.949 psia) on the map's axis, for one
// compressor.
double flow(double corrflow, const Axis &a);

// The map as finish() made it, in the long form with its axis declared: the datasets joined,
// an island's parts made one, synthesised lines labelled "made". Read back, it places every
// point as m does.
std::string longform(const Map &m, const Axis &a);

// The axis' name on a chart: "Corrected flow, kg/min at 25 C, 100 kPa".
std::string axisname(const Axis &a);

// The cell of the grid a point on the map's axis (flow w, ratio pr) lies in; false outside
// the grid.
bool locate(const Map &m, double w, double pr, Cell &c);

// The grid's efficiency at a point on the map's axis, where it gives one: between its nodes,
// or from the islands where a node of the cell has none. What --eff-from-map searches on.
bool mapeff(const Map &m, double w, double pr, double &eff);

// How a point sits on the map.
enum class Verdict { none, ok, surge, choke, overspeed, offmap };
const char *verdictname(Verdict v); // "ok", "surge", "choke", "overspeed", "off-map" or ""

// A point on the map, every figure as computed (rounded only when written); each has is false
// where the map says nothing there.
struct Figures {
    bool placed = false; // the point had a flow and ratio to place (all below is empty if not)
    double mapflow = 0;  // on the map's axis
    bool hassurge = false, haschoke = false, hasspeed = false, haseff = false;
    double surge_margin = 0, choke_margin = 0; // percent of the flow
    double speed = 0;                          // shaft rpm
    bool hasbeta = false;                      // in the grid, or beyond a line's end there
    double beta = 0; // 0 at the speed lines' surge ends, 1 at their choke ends
    double eff = 0;  // percent
    // The islands it lies between: both (lo-hi), the highest only (>=lo), below the lowest
    // (<hi), or none (a map without islands).
    bool haslo = false, hashi = false;
    double lo = 0, hi = 0;
    Verdict verdict = Verdict::none;
};

// The figures of a point from the calculator's corrected flow (lb/min at 545 R and 13.949
// psia) and compression ratio; nothing is placed where either is no finite number.
Figures place(const Map &m, const Axis &a, double corrflow, double compratio);

// The same from a point already on the map's axis: its flow w and pressure ratio pr.
Figures place(const Map &m, double w, double pr);

// The figures as the output's cells write them: mapflow to 3 decimals, the margins and the
// efficiency to 1, the speed whole; empty where unknown.
struct Written {
    std::string mapflow, surge_margin, choke_margin, speed, mapeff, island, verdict;
};
Written cells(const Figures &f);

// The island cell: "66-72", ">=76", "<60" or "".
std::string island(const Figures &f);
void island(std::string &out, const Figures &f); // the same added to out

} // namespace map

#endif
