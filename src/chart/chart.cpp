// The chart on the map: the operating lines over the compressor map, a scan of it under them,
// each point marked by its verdict with its figures under the pointer, and a legend.
#include "chart/chart.h"
#include "chart/effmarks.h"
#include "chart/mapdraw.h"
#include "chart/plot.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace chart {

namespace {

constexpr int L = 80, T = 40, W = 560, H = 400;      // the plot's box on the canvas
constexpr int KW = 180;                              // the legend's column, right of the plot
constexpr int CW = L + W + 20 + KW, CH = T + H + 60; // the canvas

// Panels side by side in rows of at most two, each a chart's full size, and the room under
// each for the note of its axes.
constexpr size_t kColumns = 2;
constexpr int kNote = 20;

struct Grid {
    size_t columns, rows;
    int height; // of a panel's cell
    double x(size_t n) const { return CW * static_cast<double>(n % columns); }
    double y(size_t n) const
    {
        const size_t row = n / columns; // whole rows above it
        return height * static_cast<double>(row);
    }
};

Grid layout(size_t panels)
{
    const size_t columns = std::min(panels, kColumns);
    return {columns, (panels + columns - 1) / columns, CH + (panels > 1 ? kNote : 0)};
}

// A panel's axes: from 0 and from 1 to round limits that hold its points, map and scan, or to
// the ones its options give.
Scale limits(const Panel &panel)
{
    double fmax = 0, rmax = 0;
    auto reach = [&](double f, double r) {
        if (std::isfinite(f) && f > fmax)
            fmax = f;
        if (std::isfinite(r) && r > rmax)
            rmax = r;
    };
    const Options &o = panel.options;
    for (const Series &l : panel.lines)
        l.each([&reach](size_t, const Point &p) { reach(p.flow, p.ratio); });
    if (o.map)
        for (const map::Line &l : o.map->lines)
            for (const map::Pt &p : l.pts)
                reach(p.flow, p.ratio);
    if (o.underlay)
        reach(std::max(o.box[0], o.box[1]), std::max(o.box[2], o.box[3]));
    // A limit that cannot be drawn (not above the axis' start, or not finite) is none.
    const bool flowgiven = o.flowmax > 0 && std::isfinite(o.flowmax);
    const bool ratiogiven = o.ratiomax > 1 && std::isfinite(o.ratiomax);
    Scale c{L, T, W, H, {}, {}};
    c.x = ticks(0, flowgiven ? o.flowmax : fmax > 0 ? fmax : 1, flowgiven);
    c.y = ticks(1, ratiogiven ? o.ratiomax : rmax > 1 ? rmax : 2, ratiogiven);
    return c;
}

// The clip path of the nth panel's plot.
std::string clipid(const std::vector<Panel> &panels, size_t n)
{
    return panels[0].options.ids + (n == 0 ? "plot" : "plot-" + std::to_string(n + 1));
}

// The document's head and the background.
void head(Out &s, const std::vector<Panel> &panels, const Grid &g)
{
    const bool images = std::any_of(panels.begin(), panels.end(),
                                    [](const Panel &p) { return p.options.underlay != nullptr; });
    const std::string width = std::to_string(CW * static_cast<int>(g.columns));
    const std::string height = std::to_string(g.height * static_cast<int>(g.rows));
    const std::string &first = panels[0].options.title;
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\""
      << (images ? " xmlns:xlink=\"http://www.w3.org/1999/xlink\"" : "") << " width=\"" << width
      << "\" height=\"" << height << "\" viewBox=\"0 0 " << width << " " << height
      << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    s << "<title>"
      << (first.empty() ? "Operating line: corrected flow and pressure ratio" : escape(first))
      << "</title>\n";
    s << "<defs>";
    for (size_t n = 0; n < panels.size(); ++n)
        s << "<clipPath id=\"" << clipid(panels, n) << "\"><rect x=\""
          << format::general(L + g.x(n)) << "\" y=\"" << format::general(T + g.y(n))
          << "\" width=\"" << W << "\" height=\"" << H << "\"/></clipPath>";
    s << "</defs>\n";
    if (!panels[0].options.transparent)
        s << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
}

// The scan under a panel's plot.
void underlay(Out &s, const Options &o, const Scale &c)
{
    const double x0 = c.px(o.box[0]), x1 = c.px(o.box[1]);
    const double y0 = c.py(o.box[3]), y1 = c.py(o.box[2]);
    s << "<image class=\"underlay\" clip-path=\"url(#" << c.clip << ")\" x=\"" << px(x0)
      << "\" y=\"" << px(y0) << "\" width=\"" << px(x1 - x0) << "\" height=\"" << px(y1 - y0)
      << "\" opacity=\"" << format::general(o.opacity, 3)
      << "\" preserveAspectRatio=\"none\" xlink:href=\"data:" << o.underlay->mime << ";base64,"
      << base64(o.underlay->bytes) << "\"/>\n";
}

// What the title's note says of the map: its file, or its folder, or how many files.
std::string mapnote(const map::Map *m)
{
    if (!m || m->files.empty())
        return "";
    if (m->files.size() == 1) {
        const std::string name = filename(m->files[0], "map");
        return (name != m->files[0] && name.rfind("map from ", 0) == 0 ? "on a " : "on the map ") +
               name;
    }
    auto folder = [](const std::string &path) {
        const std::string f = filename(path, "map");
        const size_t slash = f.find_last_of("/\\");
        return f != path && f.rfind("map from ", 0) == 0 ? f
               : slash == std::string::npos              ? std::string(".")
                                                         : f.substr(0, slash);
    };
    const std::string dir = folder(m->files[0]);
    const std::string n = std::to_string(m->files.size());
    for (const std::string &f : m->files)
        if (folder(f) != dir)
            return "on a map of " + n + " files";
    return dir.rfind("map from ", 0) == 0 ? "on a map of " + n + " files"
                                          : "on a map of " + n + " files in " + dir;
}

// A point of an operating line on the canvas: one beyond the axes is at the edge it passes.
struct Spot {
    double x = 0, y = 0;
    bool shown = false, beyond = false;
    bool marked = false; // its mark drawn (every shown one, but in a thinned chart)
};

// A point that gets a mark: its line, its index there, the point and its place.
struct Marked {
    size_t line, i;
    Point pt;
    Spot spot;
};

// What a panel draws of its lines, found in one read of each: the points that get a mark
// (Sampler) and each line's runs to draw (runs()) on a canvas of width by height, counted in
// thinned when thinned. The points left out or at the edge go into d, their lines counted from
// first.
struct Thinning {
    std::vector<Marked> marked;
    std::vector<std::vector<Run>> paths;
    Drawn::Thinned thinned;
};

Thinning thinning(const std::vector<Series> &lines, const Scale &c, Drawn &d, size_t first,
                  int width, int height)
{
    Sampler sampler(lines);
    const bool thin = sampler.thin();
    Thinning t;
    size_t drawn = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        Ink ink(thin ? width : 0, thin ? height : 0);
        Runner run(thin ? &ink : nullptr);
        lines[k].each([&](size_t i, const Point &pt) {
            Spot p;
            const double f = pt.flow, r = pt.ratio;
            if (std::isnan(f) || std::isnan(r)) {
                d.unnumbered.push_back({first + k, i});
            } else {
                const double cf = std::clamp(f, c.x.lo, c.x.hi);
                const double cr = std::clamp(r, c.y.lo, c.y.hi);
                p = {c.px(cf), c.py(cr), true, !(cf == f && cr == r)};
                if (p.beyond)
                    d.beyond.push_back({first + k, i});
                run.add(p.x, p.y);
            }
            p.marked = sampler.marked(p.shown ? p.x : kNan, p.shown ? p.y : kNan, pt.verdict);
            if (p.marked)
                t.marked.push_back({k, i, pt, p});
        });
        t.paths.push_back(run.done());
        if (thin)
            for (const Run &r : t.paths.back())
                drawn += r.size();
    }
    t.thinned = sampler.thinned();
    t.thinned.line = drawn;
    return t;
}

// An rpm label placed, and the line whose point it names.
struct Rpm {
    Label label;
    size_t line;
};

// The colour of a line's rpm labels: a darker red for the one line of the usual chart, else
// the line's own.
std::string labelcolour(const std::vector<Series> &lines, size_t k)
{
    return lines.size() == 1 && lines[0].colour.empty() ? "#900" : colour(lines, k);
}

// The operating lines, their points' marks, and the rpm labels placed for them.
void operating(Out &s, const std::vector<Series> &lines, const Thinning &t,
               const std::vector<Rpm> &rpms, const map::Map *m)
{
    for (size_t k = 0; k < lines.size(); ++k)
        for (const Run &r : t.paths[k]) {
            s << "<polyline class=\"line\" data-name=\"" << escape(lines[k].name) << "\" points=\"";
            bool first = true;
            for (const auto &p : r) {
                s << (first ? "" : " ") << px(p.first) << "," << px(p.second);
                first = false;
            }
            s << "\" fill=\"none\" stroke=\"" << colour(lines, k) << "\" stroke-width=\"2\"/>\n";
        }
    for (const Rpm &r : rpms)
        if (r.label.leader)
            s << "<line class=\"leader\" x1=\"" << px(r.label.px) << "\" y1=\"" << px(r.label.py)
              << "\" x2=\"" << px(r.label.lx) << "\" y2=\"" << px(r.label.ly) << "\" stroke=\""
              << labelcolour(lines, r.line) << "\" stroke-width=\"0.6\"/>\n";
    // The points of the lines before: a point's index among the chart's.
    std::vector<size_t> before(lines.size(), 0);
    for (size_t k = 1; k < lines.size(); ++k)
        before[k] = before[k - 1] + lines[k - 1].size();
    for (const Marked &mk : t.marked) {
        const std::string col = colour(lines, mk.line);
        const Spot &p = mk.spot;
        const Point &pt = mk.pt;
        s << "<g class=\"point\" data-i=\"" << std::to_string(before[mk.line] + mk.i)
          << "\" data-flow=\"" << format::general(pt.flow, 10) << "\" data-ratio=\""
          << format::general(pt.ratio, 10) << "\" data-verdict=\"" << verdictname(pt.verdict)
          << "\" transform=\"translate(" << px(p.x) << "," << px(p.y) << ")\"><title>"
          << hover(lines[mk.line], pt, m) << "</title>" << mark(pt.verdict, col) << "</g>\n";
        if (p.beyond)
            s << "<circle class=\"beyond\" cx=\"" << px(p.x) << "\" cy=\"" << px(p.y)
              << "\" r=\"8\" fill=\"none\" stroke=\"" << col
              << "\" stroke-width=\"1.5\" stroke-dasharray=\"2 2\"/>\n";
    }
    for (const Rpm &r : rpms)
        text(s, "rpm", r.label.x, r.label.y, r.label.anchor, r.label.text,
             " fill=\"" + labelcolour(lines, r.line) + "\"");
}

// The legend, right of the plot: the lines, what their labels are, the verdicts' marks and the
// map's lines.
void legend(Out &s, const std::vector<Series> &lines, const Options &o, double x0, double y0)
{
    Legend k{s, x0 + L + W + 20.0, y0 + T + 8.0, x0 + CW - 6.0};
    s << "<g class=\"legend\">\n";
    for (size_t i = 0; i < lines.size(); ++i) {
        const double y = k.row(lines[i].name.empty() ? "operating line" : lines[i].name);
        s << "<line x1=\"" << px(k.x) << "\" y1=\"" << px(y) << "\" x2=\"" << px(k.x + 20)
          << "\" y2=\"" << px(y) << "\" stroke=\"" << colour(lines, i)
          << "\" stroke-width=\"2\"/>\n";
    }
    const double y = k.row("engine rpm");
    text(s, "legend-sample", k.x + 10, y + 4, 'm', "2500", " fill=\"#900\" font-size=\"9\"");
    if (!o.map) {
        s << "</g>\n";
        return;
    }
    k.y += 6;
    for (Verdict v :
         {Verdict::ok, Verdict::surge, Verdict::choke, Verdict::overspeed, Verdict::offmap}) {
        const double at = k.row(verdictname(v));
        s << "<g transform=\"translate(" << px(k.x + 10) << "," << px(at) << ")\">" << mark(v, "")
          << "</g>\n";
    }
    k.y += 6;
    maplegend(k, *o.map);
    s << "</g>\n";
}

// Where an rpm label goes near its point, tried in order.
constexpr Where kBeside[] = {
    {'s', 6, -6}, {'s', 6, 14}, {'e', -6, -6}, {'e', -6, 14}, {'s', 6, -18}};
// Up to this many points, a label that finds no place beside its point is put further out
// with a leader line; past it a chart is too full for them to help.
constexpr size_t kLeaders = 200;

} // namespace

namespace {

// A panel at x0, y0 on the canvas, on its own axes; its lines are counted from first in d.
// Under panels of several maps, a note that each is on its own map's axes.
void panel(Out &s, const Panel &panel, double x0, double y0, const std::string &clip, size_t first,
           bool noted, Drawn &d)
{
    const std::vector<Series> &lines = panel.lines;
    const Options &o = panel.options;
    Scale c = limits(panel);
    c.left += x0;
    c.top += y0;
    c.clip = clip;
    if (o.underlay)
        underlay(s, o, c);
    grid(s, c);

    // The labels are placed first to last in what matters: the ticks, the map's names, then
    // the operating lines' rpm, each put where it overlaps none before it.
    Labels labels(static_cast<int>(x0) + CW, static_cast<int>(y0) + CH);
    axes(s, c, labels, true);
    // Every label after the ticks inside the plot: none in the legend's column.
    labels.within({c.left, c.top, c.left + c.width, c.top + c.height});
    const Thinning t =
        thinning(lines, c, d, first, static_cast<int>(x0) + CW, static_cast<int>(y0) + CH);
    if (first == 0)
        d.thinned = t.thinned;
    size_t count = 0;
    // Over a map, where the chart is busy, every label after the ticks keeps clear of the
    // operating lines and their marks. (Without one the rpm labels mind each other only.)
    for (const Series &line : lines)
        count += line.size();
    if (o.map) {
        for (const std::vector<Run> &line : t.paths)
            for (const Run &r : line)
                labels.avoid(r, 5);
        maplines(s, *o.map, c);
        mapnames(s, *o.map, c, labels);
        effmarks(s, *o.map, c, labels);
    }
    std::vector<Rpm> rpms;
    std::vector<const Marked *> unplaced;
    Label at;
    for (const Marked &mk : t.marked) {
        if (!std::isfinite(mk.pt.rpm))
            continue;
        const std::string name = format::general(mk.pt.rpm, 10);
        if (labels.place(name, mk.spot.x, mk.spot.y, kBeside, std::size(kBeside), at))
            rpms.push_back({at, mk.line});
        else
            unplaced.push_back(&mk);
    }
    if (count <= kLeaders)
        for (const Marked *mk : unplaced)
            if (labels.away(format::general(mk->pt.rpm, 10), mk->spot.x, mk->spot.y, 90, at))
                rpms.push_back({at, mk->line});

    const std::string flowname = o.flowname.empty() ? "Corrected flow, lb/min" : o.flowname;
    text(s, "name-x", x0 + L + W / 2.0, y0 + T + H + 40, 'm', flowname);
    text(s, "name-y", x0 + 20, y0 + T + H / 2.0, 'm', "Pressure ratio",
         " transform=\"rotate(-90 " + format::general(x0 + 20) + " " +
             format::general(y0 + T + H / 2.0) + ")\"");
    if (noted)
        text(s, "panel-note", x0 + L + W / 2.0, y0 + T + H + 58, 'm',
             o.map ? "on the flow and ratio axes of its own map" : "on its own flow and ratio axes",
             " fill=\"#555\" font-style=\"italic\"");
    title(s, x0 + L, y0 + 22, x0 + CW - 10, o.title, mapnote(o.map));
    operating(s, lines, t, rpms, o.map);
    legend(s, lines, o, x0, y0);
}

} // namespace

Drawn write(FILE *out, const std::vector<Panel> &panels)
{
    Drawn d;
    if (panels.empty())
        return d;
    const Grid g = layout(panels.size());
    Out s(out);
    head(s, panels, g);
    size_t first = 0;
    for (size_t n = 0; n < panels.size(); ++n) {
        panel(s, panels[n], g.x(n), g.y(n), clipid(panels, n), first, panels.size() > 1, d);
        first += panels[n].lines.size();
    }
    s << "</svg>\n";
    d.ok = s.ok();
    return d;
}

Drawn write(FILE *out, const std::vector<Series> &lines, const Options &o)
{
    return write(out, std::vector<Panel>{{lines, o}});
}

} // namespace chart
