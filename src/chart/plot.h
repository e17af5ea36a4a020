// A plot's box on the canvas and what every plot draws: the grid, the axes with their ticks,
// the title, the points' marks and the legend's rows.
#ifndef TURBOCALC_CHART_PLOT_H
#define TURBOCALC_CHART_PLOT_H

#include "chart/chart.h"
#include "chart/labels.h"
#include "chart/svg.h"

#include <cmath>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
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

// Which points of the lines get a mark: all of them up to kAllPoints; above it every bad point
// whose verdict has no mark yet at its pixel, and every so many of the others for a sample of
// about kSampled, counted in thinned(). The lines are counted through once when it is made;
// then each point is asked of in order, lines first to last.
class Sampler {
  public:
    explicit Sampler(const std::vector<Series> &lines);
    bool thin() const { return thin_; }
    // Whether a point of verdict v at x, y on the canvas (NaN: not shown) gets a mark.
    bool marked(double x, double y, Verdict v);
    Drawn::Thinned thinned() const { return t_; }

  private:
    bool thin_ = false;
    size_t every_ = 1, goods_ = 0;
    std::unordered_set<long long> seen_; // a bad mark's verdict and pixel
    Drawn::Thinned t_;
};

// A line through points on the canvas, as runs of points to draw each as a polyline: one run
// of them all, or when thinning only the segments that ink a pixel of the canvas that no
// segment of the line before inked, consecutive ones joined. What is drawn then covers the
// same pixels as the whole line, in at most as many segments as the canvas has pixels.
// ink: the canvas's pixels inked so far (nullptr: no thinning), which it inks further.
// The canvas's pixels, a byte each: whether a segment has inked it.
class Ink {
  public:
    Ink(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * static_cast<size_t>(h), 0) {}
    // Inks the segment, half a pixel at a time; true when a pixel was new.
    bool segment(double x0, double y0, double x1, double y1)
    {
        const double d = std::min(std::hypot(x1 - x0, y1 - y0), 4.0 * (w_ + h_));
        const auto n = static_cast<long>(std::ceil(2 * d)) + 1;
        bool fresh = false;
        for (long k = 0; k <= n; ++k) {
            const double t = static_cast<double>(k) / static_cast<double>(n);
            fresh = dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t) || fresh;
        }
        return fresh;
    }
    bool dot(double x, double y)
    {
        if (!(x >= 0 && y >= 0 && x < w_ && y < h_))
            return false; // off the canvas (or no number): clipped, nothing to ink
        unsigned char &p = px_[static_cast<size_t>(static_cast<long>(y)) * static_cast<size_t>(w_) +
                               static_cast<size_t>(static_cast<long>(x))];
        const bool fresh = p == 0;
        p = 1;
        return fresh;
    }

  private:
    int w_, h_;
    std::vector<unsigned char> px_;
};

using Run = std::vector<std::pair<double, double>>;
std::vector<Run> runs(const Run &pts, Ink *ink);

// The same runs made as the points come, one at a time (add), then taken (done).
class Runner {
  public:
    explicit Runner(Ink *ink) : ink_(ink) {}
    void add(double x, double y);
    std::vector<Run> done();

  private:
    Ink *ink_;
    size_t n_ = 0;
    std::pair<double, double> first_, prev_;
    Run all_, run_; // every point (without ink); the run being made
    std::vector<Run> out_;
};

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
