// A plot's box on the canvas and what every plot draws: the grid, the axes with their ticks,
// the title, the points' marks and the legend's rows.
#ifndef TURBOCALC_CHART_PLOT_H
#define TURBOCALC_CHART_PLOT_H

#include "chart/chart.h"
#include "chart/labels.h"
#include "chart/svg.h"

#include <string>
#include <vector>

namespace chart {

// The plot's box on the canvas and its axes' ticks.
struct Scale {
    double left, top, width, height;
    Ticks x, y;
    std::string clip = "plot"; // the id of the clip path of its box
    double px(double v) const { return left + (v - x.lo) / (x.hi - x.lo) * width; }
    double py(double v) const { return top + height - (v - y.lo) / (y.hi - y.lo) * height; }
    bool inside(double vx, double vy) const
    {
        return vx >= x.lo && vx <= x.hi && vy >= y.lo && vy <= y.hi;
    }
};

void grid(Out &s, const Scale &c);

// The axis lines (classes axis-x and axis-y, with data-min and data-max), their ticks, and
// the tick labels placed on labels first of all; the x labels only when xlabels.
void axes(Out &s, const Scale &c, Labels &labels, bool xlabels, const std::string &suffix = "");

// The title at x, y in bold, then a note in grey, cut with an ellipsis to end before right.
void title(Out &s, double x, double y, double right, const std::string &title,
           const std::string &note);

// What the pointer shows over a point (an SVG title's text, escaped): its line, rpm, ratio,
// flow, margins, shaft speed, efficiencies and verdict, each where it is known.
std::string hover(const Series &l, const Point &p, const map::Map *m);

// A line's colour: its own, or the next of the chart's.
std::string colour(const std::vector<Series> &lines, size_t i);

// The legend's rows, from top at x: a sample drawn by the caller (centred at x + 10) and a
// name after it.
struct Legend {
    Out &s;
    double x, y;
    double right; // where a name must end
    // Starts a row: the y of its middle.
    double row(const std::string &name);
};

// About how wide text is drawn at size (erring wide), and the text cut with an ellipsis to be
// drawn within width pixels.
double textwidth(const std::string &t, double size, bool bold);
std::string cut(const std::string &t, double width, double size, bool bold);

} // namespace chart

#endif
