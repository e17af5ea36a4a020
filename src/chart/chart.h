// The charts of a sweep: the operating lines on a compressor map (corrected flow across,
// pressure ratio up, and a scan of the map under it when given), and the same pulls against
// engine speed.
#ifndef TURBOCALC_CHART_CHART_H
#define TURBOCALC_CHART_CHART_H

#include "map/map.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace chart {

// Where a point sits on a map, as the map's placement gives it; none without a map.
using map::Verdict;
using map::verdictname;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// One operating point: NaN where a figure is not known (or was no number).
struct Point {
    double flow = kNan;  // on the chart's flow axis: the map's with a map, else the corrected flow
    double ratio = kNan; // pressure ratio
    double rpm = kNan;   // engine speed
    double presout = kNan, presman = kNan; // discharge and manifold pressure, psig
    double massflow = kNan;                // lb/min
    double voleff = kNan, compreff = kNan; // percent
    double tempman = kNan;                 // the manifold's temperature, deg F
    double hp = kNan;                      // the power: a target's, or what the air supports
    // On a map:
    double surge = kNan, choke = kNan; // margins, percent
    double shaft = kNan;               // the compressor's speed, rpm
    double mapeff = kNan;              // the map's efficiency there, percent
    Verdict verdict = Verdict::none;
};

// What is done with each point of a line read through: its index and the point.
using Each = std::function<void(size_t, const Point &)>;

// One operating line: a pull, or a table of points, drawn in the order given. Its points are
// held (pts), or, for a line longer than memory should hold, read through in order by read
// as often as a chart needs them (count of them; pts then unused).
struct Series {
    std::string name;   // in the legend; empty: "operating line"
    std::string colour; // an SVG colour; empty: the next of the chart's own
    std::vector<Point> pts;
    std::function<void(const Each &)> read = nullptr;
    size_t count = 0;
    size_t size() const { return read ? count : pts.size(); }
    // each(i, point) for every point in order.
    void each(const Each &f) const
    {
        if (read)
            read(f);
        else
            for (size_t i = 0; i < pts.size(); ++i)
                f(i, pts[i]);
    }
};

// An image to lay under the plot: its type and its bytes.
struct Image {
    std::string mime; // "image/png" or "image/jpeg"
    std::string bytes;
};

// Reads a PNG or JPEG file (told by its first bytes). False with why when it cannot be read or
// is neither.
bool load(const std::string &path, Image &image, std::string &why);

// What a chart calls the file given as path: the path, or where it is a descriptor (the
// shell's "/dev/fd/63" for "<(...)", "-", "/dev/stdin") the file behind it, else "WHAT from
// standard input" or "WHAT from a pipe".
std::string filename(const std::string &path, const std::string &what);

// How the chart on the map is drawn.
struct Options {
    double flowmax = 0;              // where the flow axis ends; 0: a round limit that holds all
    double ratiomax = 0;             // where the ratio axis ends; 0: the same
    const map::Map *map = nullptr;   // drawn under the operating lines, on its own axis
    std::string flowname;            // the flow axis' name; empty: the calculator's
    std::string title;               // a line over the plot; empty: none
    bool titled = false;             // the title is the user's (even empty): no default for it
    bool transparent = false;        // no background
    const Image *underlay = nullptr; // laid so that its edges land on these flows and ratios:
    double box[4] = {0, 0, 0, 0};    // left, right, bottom, top
    double opacity = 0.5;            // the underlay's, so that the digitised lines show over it
    std::string ids;                 // before the chart's element ids: apart from another's
};

// A point of a line, by the line's and the point's index.
struct Which {
    size_t line, point;
    bool operator==(const Which &o) const { return line == o.line && point == o.point; }
};

// What a chart left as it was not given: points drawn at the edge of the axes, and points left
// out because a figure they need is not a number.
struct Drawn {
    bool ok = false; // written
    std::vector<Which> beyond, unnumbered;
    // A chart of more than kAllPoints points is thinned to what it can show: its lines through
    // the points that change a pixel, a mark at every bad point (one a pixel and verdict: more
    // at the same place show nothing more) and at a sample of the others.
    struct Thinned {
        size_t points = 0;        // the chart's (0: not thinned)
        size_t line = 0;          // of them, on the lines drawn
        size_t bad = 0, good = 0; // surge, choke, overspeed, off-map; the others
        size_t badmarked = 0, goodmarked = 0;
    } thinned;
};

// Up to this many points a chart draws and marks every one; above it, it is thinned (Drawn),
// and marks a sample of about kSampled of its good points.
constexpr size_t kAllPoints = 5000;
constexpr size_t kSampled = 500;

// The chart on the map (or on the calculator's corrected flow without one), written to out.
Drawn write(FILE *out, const std::vector<Series> &lines, const Options &o);

// One panel of charts side by side: its lines over its own map, with its own flow axis' name,
// title and underlay (from its options).
struct Panel {
    std::vector<Series> lines;
    Options options;
};

// Panels in rows of at most two, each as large as the chart of one map and on its own axes:
// limits that hold its points, map and scan, or its flowmax and ratiomax; under each, when
// there are several, a note that its axes are its own map's. The first panel's transparent
// holds for all. A point in Drawn is by the index of its line counted through the panels in
// order (the first panel's lines first).
Drawn write(FILE *out, const std::vector<Panel> &panels);

// The same pulls against engine speed, in panels sharing one rpm axis: discharge and manifold
// pressure, mass flow, the efficiencies (volumetric, compressor, and the map's with a map), the
// manifold temperature, with a map the surge and choke margins, and the power where a point
// has one. Each point marked by its verdict, its figures under the pointer as on the map.
Drawn writerpm(FILE *out, const std::vector<Series> &lines, const Options &o);

} // namespace chart

#endif
