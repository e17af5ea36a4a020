// The pulls against engine speed: panels of the figures a tuner reads along a pull, one above
// the other on one rpm axis.
#include "chart/chart.h"
#include "chart/plot.h"

#include <algorithm>
#include <cmath>

namespace chart {

namespace {

constexpr int L = 80, T = 40, W = 560, PH = 120, GAP = 34; // a panel's box, and between two
constexpr int KW = 180, CW = L + W + 20 + KW;

// A figure drawn in a panel, and how its line is dashed.
struct Figure {
    const char *name;
    double Point::*value;
    const char *dash; // "" for a solid line
};

struct Quantity {
    const char *name;
    std::vector<Figure> figures;
    bool zero; // the axis holds 0
};

std::vector<Quantity> quantities(bool onmap)
{
    std::vector<Quantity> p = {
        {"Pressure, psig",
         {{"discharge", &Point::presout, ""}, {"manifold", &Point::presman, "5 3"}},
         true},
        {"Mass flow, lb/min", {{"mass flow", &Point::massflow, ""}}, true},
        {"Efficiency, %",
         {{"volumetric", &Point::voleff, ""}, {"compressor", &Point::compreff, "5 3"}},
         false},
    };
    if (onmap)
        p.push_back({"Surge margin, %", {{"surge margin", &Point::surge, ""}}, true});
    return p;
}

// The round limits of a figure's values over every line.
Ticks range(const std::vector<Series> &lines, const Quantity &p)
{
    double lo = p.zero ? 0 : HUGE_VAL, hi = p.zero ? 0 : -HUGE_VAL;
    for (const Series &l : lines)
        for (const Point &pt : l.pts)
            for (const Figure &f : p.figures) {
                const double v = pt.*f.value;
                if (std::isfinite(v) && std::isfinite(pt.rpm))
                    lo = std::min(lo, v), hi = std::max(hi, v);
            }
    if (!(lo <= hi))
        lo = 0, hi = 1;
    if (hi == lo)
        hi = lo + 1;
    return ticks(lo, hi, false, true, 5);
}

// A figure's line through the points where it is known, broken where it is not, and a mark a
// point with its value under the pointer.
void figure(Out &s, const Series &l, const std::string &col, const Figure &f, const Scale &c,
            int panel)
{
    std::string run;
    auto flush = [&]() {
        if (run.find(' ') != std::string::npos)
            s << "<polyline class=\"figure\" data-figure=\"" << f.name << "\" points=\"" << run
              << "\" fill=\"none\" stroke=\"" << col << "\" stroke-width=\"1.8\""
              << (*f.dash ? std::string(" stroke-dasharray=\"") + f.dash + "\"" : "") << "/>\n";
        run.clear();
    };
    for (const Point &p : l.pts) {
        const double v = p.*f.value;
        if (!std::isfinite(v) || !std::isfinite(p.rpm)) {
            flush();
            continue;
        }
        run += (run.empty() ? "" : " ") + px(c.px(p.rpm)) + "," + px(c.py(v));
    }
    flush();
    for (const Point &p : l.pts) {
        const double v = p.*f.value;
        if (!std::isfinite(v) || !std::isfinite(p.rpm))
            continue;
        s << "<circle class=\"value\" data-panel=\"" << panel << "\" data-rpm=\""
          << format::general(p.rpm, 10) << "\" data-value=\"" << format::general(v, 10)
          << "\" cx=\"" << px(c.px(p.rpm)) << "\" cy=\"" << px(c.py(v)) << "\" r=\"2.5\" fill=\""
          << col << "\"><title>"
          << escape((l.name.empty() ? "" : l.name + ": ") + format::fixed(p.rpm, 0) + " rpm, " +
                    f.name + " " + format::fixed(v, 1))
          << "</title></circle>\n";
    }
}

} // namespace

Drawn writerpm(FILE *out, const std::vector<Series> &lines, const Options &o)
{
    Drawn d;
    const std::vector<Quantity> ps = quantities(o.map != nullptr);
    const int ch = T + static_cast<int>(ps.size()) * (PH + GAP) + 30;
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (size_t k = 0; k < lines.size(); ++k)
        for (size_t i = 0; i < lines[k].pts.size(); ++i) {
            const double r = lines[k].pts[i].rpm;
            if (std::isnan(r))
                d.unnumbered.push_back({k, i});
            else if (std::isfinite(r))
                lo = std::min(lo, r), hi = std::max(hi, r);
        }
    if (!(lo <= hi))
        lo = 0, hi = 1000;
    if (hi == lo)
        lo -= 500, hi += 500;
    const Ticks x = ticks(lo, hi, false, true);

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
    for (size_t n = 0; n < ps.size(); ++n) {
        const Quantity &p = ps[n];
        const double top = T + static_cast<double>(n) * (PH + GAP) + 14;
        const Scale c{L, top, W, PH, x, range(lines, p)};
        const bool last = n + 1 == ps.size();
        s << "<g class=\"panel\" data-name=\"" << p.name << "\">\n";
        text(s, "panel-name", L, top - 6, 's', p.name, " font-weight=\"bold\" font-size=\"11\"");
        grid(s, c);
        if (p.zero && c.y.lo < 0)
            s << "<line class=\"zero\" x1=\"" << px(L) << "\" y1=\"" << px(c.py(0)) << "\" x2=\""
              << px(L + W) << "\" y2=\"" << px(c.py(0)) << "\" stroke=\"#888\"/>\n";
        axes(s, c, labels, last, "");
        for (size_t k = 0; k < lines.size(); ++k)
            for (const Figure &f : p.figures)
                figure(s, lines[k], colour(lines, k), f, c, static_cast<int>(n));
        // What each dash is, right of the panel.
        Legend key{s, L + W + 20.0, top + 8, CW - 6.0};
        for (const Figure &f : p.figures) {
            const double y = key.row(f.name);
            s << "<line x1=\"" << px(key.x) << "\" y1=\"" << px(y) << "\" x2=\"" << px(key.x + 20)
              << "\" y2=\"" << px(y) << "\" stroke=\"#333\" stroke-width=\"1.8\""
              << (*f.dash ? std::string(" stroke-dasharray=\"") + f.dash + "\"" : "") << "/>\n";
        }
        if (n == 0 && lines.size() > 1)
            for (size_t k = 0; k < lines.size(); ++k) {
                const double y = key.row(lines[k].name.empty() ? "operating line" : lines[k].name);
                s << "<line x1=\"" << px(key.x) << "\" y1=\"" << px(y) << "\" x2=\""
                  << px(key.x + 20) << "\" y2=\"" << px(y) << "\" stroke=\"" << colour(lines, k)
                  << "\" stroke-width=\"3\"/>\n";
            }
        s << "</g>\n";
    }
    text(s, "name-x", L + W / 2.0, ch - 8, 'm', "Engine speed, rpm");
    s << "</svg>\n";
    d.ok = s.ok();
    return d;
}

} // namespace chart
