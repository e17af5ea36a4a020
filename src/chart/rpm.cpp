// The pulls against engine speed: panels of the figures a tuner reads along a pull, one above
// the other on one rpm axis.
#include "chart/chart.h"
#include "chart/plot.h"

#include <algorithm>
#include <cmath>

namespace chart {

namespace {

// Draws the pulls as a column of panels, one a quantity, and returns which points had no rpm and
// whether the writing succeeded. writerpm first scans the lines for the rpm limits, then takes the
// panels from quantities and for each one gets a y axis from range, draws grid and axes, and lets
// figure add lines and marks. The x axis is worked out once and shared, so an rpm stands at the
// same x in each panel. Colour tells the operating lines apart, dashes the figures within a panel.
constexpr int L = 80, T = 40, W = 560, PH = 120, GAP = 34; // a panel's box, and between two
// 80 + 560 + 20 + 180 = 840 pixels, the last 180 for the key right of the panels.
constexpr int KW = 180, CW = L + W + 20 + KW;

// A figure drawn in a panel, and how its line is dashed.
struct Figure {
    const char *name;
    double Point::*value;
    const char *dash; // "" for a solid line
    const char *unit; // after its value under the pointer
};

// How a panel's axis is found from its values: from 0 (a pressure, a flow, a power), or from
// the values alone with a margin so that no line runs on the axis (an efficiency, a
// temperature), or holding 0 with a margin both ways and a zero line (a margin).
enum class Reach { zero, data, across };

struct Quantity {
    const char *name;
    std::vector<Figure> figures;
    Reach reach;
};

// Whether any point of the lines has a map efficiency, and a power.
struct Has {
    bool mapeff = false, hp = false;
};

Has has(const std::vector<Series> &lines)
{
    Has h;
    for (const Series &l : lines)
        l.each([&h](size_t, const Point &p) {
            h.mapeff = h.mapeff || (std::isfinite(p.mapeff) && std::isfinite(p.rpm));
            h.hp = h.hp || (std::isfinite(p.hp) && std::isfinite(p.rpm));
        });
    return h;
}

std::vector<Quantity> quantities(const std::vector<Series> &lines, bool onmap)
{
    std::vector<Quantity> p = {
        {"Pressure, psig",
         {{"discharge", &Point::presout, "", " psig"},
          {"manifold", &Point::presman, "5 3", " psig"}},
         Reach::zero},
        {"Mass flow, lb/min", {{"mass flow", &Point::massflow, "", " lb/min"}}, Reach::zero},
        {"Efficiency, %",
         {{"volumetric", &Point::voleff, "", " %"}, {"compressor", &Point::compreff, "5 3", " %"}},
         Reach::data},
        {"Manifold temperature, \xC2\xB0"
         "F",
         {{"manifold", &Point::tempman, "",
           " \xC2\xB0"
           "F"}},
         Reach::data},
    };
    const Has h = has(lines);
    if (onmap) {
        if (h.mapeff)
            p[2].figures.push_back({"map", &Point::mapeff, "1.5 2.5", " %"});
        p.push_back(
            {"Surge margin, %", {{"surge margin", &Point::surge, "", " %"}}, Reach::across});
        p.push_back(
            {"Choke margin, %", {{"choke margin", &Point::choke, "", " %"}}, Reach::across});
    }
    if (h.hp)
        p.push_back({"Power, hp", {{"power", &Point::hp, "", " hp"}}, Reach::zero});
    return p;
}

// The round limits of a quantity's values, from the lowest and highest of them.
Ticks range(const Quantity &p, double lo, double hi)
{
    if (!(lo <= hi))
        lo = 0, hi = 1;
    if (p.reach != Reach::data)
        lo = std::min(lo, 0.0), hi = std::max(hi, 0.0);
    if (p.reach == Reach::zero && hi == lo)
        hi = lo + 1;
    if (p.reach != Reach::zero) {
        // A twentieth of the span beyond the values each way (or 1 about one value), before
        // the ends are rounded out: the lowest and the highest stand off the box's edges.
        const double margin = hi > lo ? (hi - lo) / 20 : std::max(1.0, std::fabs(lo) / 20);
        lo -= margin, hi += margin;
    }
    return ticks(lo, hi, false, true, 5);
}

// The round limits of each quantity's values over every line.
std::vector<Ticks> ranges(const std::vector<Series> &lines, const std::vector<Quantity> &ps)
{
    std::vector<double> lo(ps.size(), HUGE_VAL), hi(ps.size(), -HUGE_VAL);
    for (const Series &l : lines)
        l.each([&](size_t, const Point &pt) {
            if (!std::isfinite(pt.rpm))
                return;
            for (size_t n = 0; n < ps.size(); ++n)
                for (const Figure &f : ps[n].figures) {
                    const double v = pt.*f.value;
                    if (std::isfinite(v))
                        lo[n] = std::min(lo[n], v), hi[n] = std::max(hi[n], v);
                }
        });
    std::vector<Ticks> out;
    for (size_t n = 0; n < ps.size(); ++n)
        out.push_back(range(ps[n], lo[n], hi[n]));
    return out;
}

// A point that gets a mark, by its index in its line.
using Marked = std::vector<std::pair<size_t, Point>>;

// A figure's line through the points where it is known, broken where it is not, and each of
// the marked points marked by its verdict with its value and its figures under the pointer.
void figure(Out &s, const Series &l, size_t before, const std::string &col, const Figure &f,
            const Scale &c, int panel, const map::Map *m, const Marked &marked, bool thin,
            int height)
{
    // The points where the figure is known, a piece a gap; each piece drawn as it ends
    // (thinned, its pixels on one canvas for the whole figure's line).
    Ink ink(thin ? CW : 0, thin ? height : 0);
    Ink *inked = thin ? &ink : nullptr;
    auto draw = [&](Runner &piece) {
        for (const Run &r : piece.done()) {
            if (r.size() < 2)
                continue;
            std::string points;
            for (const auto &p : r)
                points += (points.empty() ? "" : " ") + px(p.first) + "," + px(p.second);
            s << "<polyline class=\"figure\" data-figure=\"" << f.name << "\" points=\"" << points
              << "\" fill=\"none\" stroke=\"" << col << "\" stroke-width=\"1.8\""
              << (*f.dash ? std::string(" stroke-dasharray=\"") + f.dash + "\"" : "") << "/>\n";
        }
    };
    Runner piece(inked);
    bool empty = true;
    l.each([&](size_t, const Point &p) {
        const double v = p.*f.value;
        if (!std::isfinite(v) || !std::isfinite(p.rpm)) {
            if (!empty) {
                draw(piece);
                piece = Runner(inked);
                empty = true;
            }
            return;
        }
        piece.add(c.px(p.rpm), c.py(v));
        empty = false;
    });
    draw(piece);
    for (const auto &ip : marked) {
        const Point &p = ip.second;
        const double v = p.*f.value;
        if (!std::isfinite(v) || !std::isfinite(p.rpm))
            continue;
        s << "<g class=\"value\" data-i=\"" << std::to_string(before + ip.first)
          << "\" data-panel=\"" << panel << "\" data-figure=\"" << f.name << "\" data-rpm=\""
          << format::general(p.rpm, 10) << "\" data-value=\"" << format::general(v, 10)
          << "\" data-verdict=\"" << verdictname(p.verdict) << "\" transform=\"translate("
          << px(c.px(p.rpm)) << "," << px(c.py(v)) << ")\"><title>"
          << escape(f.name + std::string(" ") + format::fixed(v, 1) + f.unit) << "\n"
          << hover(l, p, m) << "</title>" << mark(p.verdict, col) << "</g>\n";
    }
}

// A dash's sample in the key right of a panel.
void sample(Legend &key, const std::string &name, const std::string &stroke, double width,
            const char *dash)
{
    const double y = key.row(name);
    key.s << "<line x1=\"" << px(key.x) << "\" y1=\"" << px(y) << "\" x2=\"" << px(key.x + 20)
          << "\" y2=\"" << px(y) << "\" stroke=\"" << stroke << "\" stroke-width=\""
          << format::general(width) << "\""
          << (*dash ? std::string(" stroke-dasharray=\"") + dash + "\"" : "") << "/>\n";
}

// Which points of each line get a mark (Sampler) on the rpm axis x, counted in t.
std::vector<Marked> marks(const std::vector<Series> &lines, const Ticks &x, Drawn::Thinned &t)
{
    Sampler sampler(lines);
    std::vector<Marked> marked(lines.size());
    for (size_t k = 0; k < lines.size(); ++k)
        lines[k].each([&](size_t i, const Point &p) {
            const double r = p.rpm;
            const double at = std::isfinite(r) ? L + (r - x.lo) / (x.hi - x.lo) * W : kNan;
            if (sampler.marked(at, std::isfinite(r) ? 0.0 : kNan, p.verdict))
                marked[k].emplace_back(i, p);
        });
    t = sampler.thinned();
    return marked;
}

} // namespace

Drawn writerpm(FILE *out, const std::vector<Series> &lines, const Options &o)
{
    Drawn d;
    const std::vector<Quantity> ps = quantities(lines, o.map != nullptr);
    const int ch = T + static_cast<int>(ps.size()) * (PH + GAP) + 30;
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (size_t k = 0; k < lines.size(); ++k)
        lines[k].each([&](size_t i, const Point &p) {
            const double r = p.rpm;
            if (std::isnan(r))
                d.unnumbered.push_back({k, i});
            else if (std::isfinite(r))
                lo = std::min(lo, r), hi = std::max(hi, r);
        });
    if (!(lo <= hi))
        lo = 0, hi = 1000;
    if (hi == lo)
        lo -= 500, hi += 500;
    // The first and last points stand off the panels' edges, their marks whole.
    const double off = (hi - lo) / 40;
    const Ticks x = ticks(lo - off, hi + off, false, true);
    // Above kAllPoints, the marks of the bad points one a verdict and rpm pixel, and a sample
    // of the others; the lines through the points that change a pixel.
    const std::vector<Marked> marked = marks(lines, x, d.thinned);
    const bool thin = d.thinned.points > 0;

    Out s(out);
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << CW << "\" height=\"" << ch
      << "\" viewBox=\"0 0 " << CW << " " << ch
      << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    s << "<title>" << (o.title.empty() ? "The pull against engine speed" : escape(o.title))
      << "</title>\n";
    if (!o.transparent)
        s << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    title(s, L, 22, CW - 10, o.title, "");
    Labels labels(CW, ch);
    const std::vector<Ticks> limits = ranges(lines, ps);
    // The verdicts' marks in the key of the first panel of one figure, where there is room.
    bool verdicts = o.map == nullptr;
    for (size_t n = 0; n < ps.size(); ++n) {
        const Quantity &p = ps[n];
        const double top = T + static_cast<double>(n) * (PH + GAP) + 14;
        const Scale c{L, top, W, PH, x, limits[n]};
        const bool last = n + 1 == ps.size();
        s << "<g class=\"panel\" data-name=\"" << p.name << "\">\n";
        text(s, "panel-name", L, top - 6, 's', p.name, " font-weight=\"bold\" font-size=\"11\"");
        grid(s, c);
        if (p.reach == Reach::across)
            s << "<line class=\"zero\" x1=\"" << px(L) << "\" y1=\"" << px(c.py(0)) << "\" x2=\""
              << px(L + W) << "\" y2=\"" << px(c.py(0)) << "\" stroke=\"#555\"/>\n";
        axes(s, c, labels, last, "");
        size_t before = 0;
        for (size_t k = 0; k < lines.size(); before += lines[k].size(), ++k)
            for (const Figure &f : p.figures)
                figure(s, lines[k], before, colour(lines, k), f, c, static_cast<int>(n), o.map,
                       marked[k], thin, ch);
        // What each dash is, right of the panel.
        Legend key{s, L + W + 20.0, top + 8, CW - 6.0};
        for (const Figure &f : p.figures)
            sample(key, f.name, "#333", 1.8, f.dash);
        if (n == 0 && lines.size() > 1)
            for (size_t k = 0; k < lines.size(); ++k)
                sample(key, lines[k].name.empty() ? "operating line" : lines[k].name,
                       colour(lines, k), 3, "");
        if (!verdicts && p.figures.size() == 1 && (n > 0 || lines.size() == 1)) {
            verdicts = true;
            key.y += 4;
            for (Verdict v : {Verdict::ok, Verdict::surge, Verdict::choke, Verdict::overspeed,
                              Verdict::offmap}) {
                const double at = key.row(verdictname(v));
                s << "<g transform=\"translate(" << px(key.x + 10) << "," << px(at) << ")\">"
                  << mark(v, "") << "</g>\n";
            }
        }
        s << "</g>\n";
    }
    text(s, "name-x", L + W / 2.0, ch - 8, 'm', "Engine speed, rpm");
    s << "</svg>\n";
    d.ok = s.ok();
    return d;
}

} // namespace chart
