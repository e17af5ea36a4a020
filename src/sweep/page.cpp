// The page of --html: what the run found said in words, the charts inline, and the table with
// each row's verdict, as one file a browser opens from disk.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "chart/page.h"
#include "cli/outputs.h"
#include "sweep/sweep.h"
#include "table/format.h"

namespace sweep {

namespace {

// A chart drawn into a string, through a scratch file.
bool drawn(const std::function<chart::Drawn(FILE *)> &draw, std::string &svg, cli::Error &f,
           chart::Drawn *d = nullptr)
{
    FILE *t = cli::scratch();
    if (t == nullptr)
        return fail(f, 2, "cannot make a scratch file" + reason(errno));
    const chart::Drawn done = draw(t);
    if (d != nullptr)
        *d = done;
    const bool ok = done.ok;
    rewind(t);
    char b[65536];
    size_t n = 0;
    while (ok && (n = fread(b, 1, sizeof b, t)) > 0)
        svg.append(b, n);
    const bool read = ok && !ferror(t);
    fclose(t);
    return read || fail(f, 2, "cannot write a scratch file");
}

std::string fixed(double v, int decimals)
{
    return std::isfinite(v) ? format::figure(v, decimals) : std::string();
}

std::string rpm(double v) { return std::isfinite(v) ? format::general(v, 10) : "?"; }

// "N points" / "1 point".
std::string count(size_t n, const char *one, const char *many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Where a line's points are of a verdict: their count and the first and last rpm, "3 points in
// surge at 2500-3000 rpm".
struct Where {
    size_t n = 0;
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    void add(double r)
    {
        ++n;
        if (std::isfinite(r))
            lo = std::min(lo, r), hi = std::max(hi, r);
    }
    std::string at() const
    {
        if (!(lo <= hi))
            return "";
        return lo == hi ? " at " + rpm(lo) + " rpm" : " at " + rpm(lo) + "-" + rpm(hi) + " rpm";
    }
};

const map::Verdict kBad[] = {map::Verdict::surge, map::Verdict::choke, map::Verdict::overspeed,
                             map::Verdict::offmap};

std::string kindname(map::Verdict v)
{
    switch (v) {
    case map::Verdict::surge:
        return "in surge";
    case map::Verdict::choke:
        return "in choke";
    case map::Verdict::overspeed:
        return "over the top speed line";
    case map::Verdict::offmap:
        return "off the map";
    default:
        return "ok";
    }
}

// What fails where on one map: "3 points in surge at 2500-3000 rpm, 1 point in choke at 6500
// rpm"; "" when every point is ok. The counts of the verdicts before it, "12 ok, 3 in surge".
std::string tally(const std::vector<chart::Series> &lines)
{
    size_t ok = 0;
    Where w[std::size(kBad)];
    for (const chart::Series &l : lines)
        l.each([&](size_t, const chart::Point &p) {
            ok += p.verdict == map::Verdict::ok;
            for (size_t v = 0; v < std::size(kBad); ++v)
                if (p.verdict == kBad[v])
                    w[v].add(p.rpm);
        });
    std::string bad;
    for (size_t v = 0; v < std::size(kBad); ++v)
        if (w[v].n > 0)
            bad += (bad.empty() ? "" : ", ") + count(w[v].n, "point", "points") + " " +
                   kindname(kBad[v]) + w[v].at();
    return std::to_string(ok) + " ok" + (bad.empty() ? "" : ", " + bad);
}

// The lowest of a margin over the lines, and where: "12.3 % at 4500 rpm".
std::string lowest(const std::vector<chart::Series> &lines, double chart::Point::*margin,
                   bool several)
{
    double lo = HUGE_VAL, at = chart::kNan;
    const chart::Series *in = nullptr;
    for (const chart::Series &l : lines)
        l.each([&](size_t, const chart::Point &p) {
            if (std::isfinite(p.*margin) && p.*margin < lo)
                lo = p.*margin, at = p.rpm, in = &l;
        });
    if (in == nullptr)
        return "";
    return format::figure(lo, 1) + " % at " + rpm(at) + " rpm" +
           (several ? " (" + in->name + ")" : "");
}

size_t points(const std::vector<chart::Series> &lines)
{
    size_t n = 0;
    for (const chart::Series &l : lines)
        n += l.size();
    return n;
}

// The summary of a run on one map (or none).
void alone(const Settings &s, const Gathered &g, chart::Page &p)
{
    const std::vector<chart::Series> &lines = g.lines;
    const bool several = lines.size() > 1;
    const size_t n = points(lines);
    std::string tables;
    for (const chart::Series &l : lines)
        tables += (tables.empty() ? "" : ", ") + l.name;
    p.summary.push_back(count(n, "row", "rows") + " from " + tables + ".");
    const map::Map *m = s.chart.map;
    if (m == nullptr) {
        p.summary.push_back("No map was given (--map), so the points have no verdict.");
    } else {
        p.summary.push_back("On the map: " + tally(lines) + ".");
        const std::string surge = lowest(lines, &chart::Point::surge, several),
                          choke = lowest(lines, &chart::Point::choke, several);
        p.summary.push_back("The lowest surge margin: " + (surge.empty() ? "none" : surge) +
                            "; the lowest choke margin: " + (choke.empty() ? "none" : choke) + ".");
    }
}

// The pressures each row's power target needs, where the tables give one.
void boost(const Gathered &g, chart::Page &p)
{
    if (!g.target)
        return;
    if (points(g.lines) > chart::kAllPoints) {
        p.summary.push_back("The manifold pressure each row's power target needs is in the "
                            "output's presman column (psig).");
        return;
    }
    const std::vector<chart::Series> &lines = g.lines;
    const bool several = lines.size() > 1;
    chart::Sheet boost;
    boost.caption = "The boost each rpm needs for its power target";
    if (several)
        boost.header.emplace_back("table");
    for (const char *h : {"rpm", "power, hp", "manifold, psig", "discharge, psig"})
        boost.header.emplace_back(h);
    long i = 0;
    for (const chart::Series &l : lines)
        l.each([&](size_t, const chart::Point &pt) {
            std::vector<std::string> row;
            if (several)
                row.push_back(l.name);
            for (const std::string &cell :
                 {rpm(pt.rpm), fixed(pt.hp, 1), fixed(pt.presman, 2), fixed(pt.presout, 2)})
                row.push_back(cell);
            boost.rows.push_back(row);
            boost.points.push_back(i++);
        });
    p.summary.push_back("The manifold pressure each row's power target needs is in the table "
                        "below (psig, the boost gauge's reading at the site's air pressure).");
    p.figures.push_back(boost);
}

// The summary of a comparison: the verdict on the choice and the ranking.
void choice(const Gathered &g, const Compared &c, chart::Page &p)
{
    const size_t n = points(g.lines);
    p.summary.push_back(count(n, "point", "points") + " on the operating line, judged on " +
                        count(c.candidates.size(), "candidate", "candidates") + ".");
    // The comparison's own verdict on the choice, as its table's comment line has it.
    if (!c.verdict.empty())
        p.summary.push_back(
            static_cast<char>(std::toupper(static_cast<unsigned char>(c.verdict[0]))) +
            c.verdict.substr(1) + ".");
    p.summary.push_back("Each candidate's chart below is on the flow and ratio axes of its own "
                        "map; the chart against rpm is on the best one's.");
    chart::Sheet rank;
    rank.caption = "The ranking";
    rank.header = {"rank",
                   "candidate",
                   "ok",
                   "surge",
                   "choke",
                   "overspeed",
                   "off-map",
                   "lowest surge margin",
                   "lowest choke margin",
                   "what fails where"};
    for (size_t k = 0; k < c.order.size(); ++k) {
        const plan::Summary &m = c.all[c.order[k]];
        std::vector<std::string> row = {std::to_string(m.rank), m.name};
        for (int v = 0; v < plan::kVerdicts; ++v)
            row.push_back(std::to_string(m.count[v]));
        row.push_back(m.hassurge ? format::figure(m.surge, 1) + " % at " + rpm(m.surgerpm) + " rpm"
                                 : std::string());
        row.push_back(m.haschoke ? format::figure(m.choke, 1) + " % at " + rpm(m.chokerpm) + " rpm"
                                 : std::string());
        const std::string bad = plan::fails(m);
        row.push_back(bad.empty() ? "nothing" : bad);
        rank.rows.push_back(row);
    }
    p.figures.push_back(rank);
}

bool fine(map::Verdict v) { return v == map::Verdict::ok || v == map::Verdict::none; }

// Whether a point is good: its verdict, and under --compare its verdict on every candidate.
bool good(const chart::Point &p, const Compared &c, bool compare)
{
    bool all = fine(p.verdict);
    for (size_t n = 0; compare && all && n < c.order.size(); ++n)
        all = fine(placed(c.candidates[c.order[n]], p).verdict);
    return all;
}

// Which rows the page's table shows: every one up to chart::kAllPoints; above it, as a thinned
// chart marks them, every bad one (up to kAllPoints of them) and a sample of the others, asked
// of in order (shows()).
struct Shown {
    bool thin;
    size_t every;
    size_t bad = 0, seen = 0, count = 0;
    Shown(const Gathered &g, const Compared &c, bool compare)
    {
        size_t goods = 0;
        for (const chart::Series &l : g.lines)
            l.each([&](size_t, const chart::Point &p) { goods += good(p, c, compare); });
        thin = points(g.lines) > chart::kAllPoints;
        every = std::max<size_t>(1, (goods + chart::kSampled - 1) / chart::kSampled);
    }
    bool shows(bool isgood)
    {
        const bool shown = !thin || (isgood ? seen++ % every == 0 : bad++ < chart::kAllPoints);
        count += shown;
        return shown;
    }
};

// The table of rows: each table's cells as given, then the figures and the verdict (one a
// candidate under --compare).
chart::Sheet rows(const Settings &s, const Gathered &g, const Compared &c,
                  const std::vector<chart::Panel> &side)
{
    chart::Sheet t;
    const bool several = g.lines.size() > 1;
    const std::vector<std::string> given =
        g.heads.empty() ? std::vector<std::string>() : g.heads.front();
    if (several)
        t.header.emplace_back("table");
    t.header.insert(t.header.end(), given.begin(), given.end());
    const bool onmap = s.chart.map != nullptr;
    const std::vector<std::string> figures =
        side.empty() ? (onmap ? std::vector<std::string>{"ratio", "map flow", "surge margin %",
                                                         "choke margin %", "speed"}
                              : std::vector<std::string>{"ratio", "corrected flow"})
                     : std::vector<std::string>{"ratio", "corrected flow"};
    t.header.insert(t.header.end(), figures.begin(), figures.end());
    if (g.target)
        for (const char *h : {"manifold psig", "discharge psig"})
            t.header.emplace_back(h);
    if (!side.empty())
        for (const chart::Panel &panel : side) {
            t.verdicts.push_back(t.header.size());
            t.header.push_back(panel.options.title);
        }
    else if (onmap) {
        t.verdicts.push_back(t.header.size());
        t.header.emplace_back("verdict");
    }
    Shown which(g, c, !side.empty());
    long i = -1;
    for (size_t k = 0; k < g.lines.size(); ++k)
        g.points[k]->read(
            [&](size_t, const chart::Point &pt, const Origin &o) {
                ++i;
                if (!which.shows(good(pt, c, !side.empty())))
                    return;
                std::vector<std::string> row;
                if (several)
                    row.push_back(g.lines[k].name);
                std::vector<std::string> cells = o.cells;
                cells.resize(given.size());
                row.insert(row.end(), cells.begin(), cells.end());
                row.push_back(fixed(pt.ratio, 2));
                row.push_back(fixed(pt.flow, side.empty() && onmap ? 3 : 1));
                if (side.empty() && onmap)
                    for (const std::string &cell :
                         {fixed(pt.surge, 1), fixed(pt.choke, 1), fixed(pt.shaft, 0)})
                        row.push_back(cell);
                if (g.target) {
                    row.push_back(fixed(pt.presman, 2));
                    row.push_back(fixed(pt.presout, 2));
                }
                for (const size_t n : c.order)
                    if (!side.empty())
                        row.emplace_back(map::verdictname(placed(c.candidates[n], pt).verdict));
                if (side.empty() && onmap)
                    row.emplace_back(map::verdictname(pt.verdict));
                t.rows.push_back(row);
                t.points.push_back(i);
            },
            true);
    const size_t showing = which.count;
    const size_t n = points(g.lines);
    t.caption =
        "The table: " +
        (showing == n ? count(n, "row", "rows")
                      : std::to_string(showing) + " of its " + std::to_string(n) +
                            " rows (every bad one, up to " + std::to_string(chart::kAllPoints) +
                            ", and a sample of the others)") +
        ", each with the cells its table gives, then its figures";
    return t;
}

} // namespace

bool page(const Settings &s, const Gathered &g, const Compared &c, const cli::Output &html,
          cli::Error &f)
{
    const std::vector<chart::Panel> side =
        s.compare ? panels(s, g, c) : std::vector<chart::Panel>();
    chart::Page p;
    p.title = s.chart.title;
    if (side.empty())
        alone(s, g, p);
    else
        choice(g, c, p);
    boost(g, p);
    std::string rpm;
    // Under --compare the pull against rpm is on the best candidate's map.
    const chart::Options along = side.empty() ? s.chart : alongbest(s, side);
    const std::vector<chart::Series> *lines = side.empty() ? &g.lines : &side[0].lines;
    // Each candidate's panel a chart of its own, so that they flow side by side on a screen
    // and are each a page's width printed.
    std::vector<chart::Panel> each = side;
    for (size_t k = 0; k < each.size(); ++k)
        each[k].options.ids = "c" + std::to_string(k + 1) + "-";
    if (each.empty())
        each.push_back({g.lines, s.chart});
    chart::Drawn first;
    for (const chart::Panel &panel : each) {
        std::string svg;
        if (!drawn([&](FILE *out) { return chart::write(out, {panel}); }, svg, f,
                   p.charts.empty() ? &first : nullptr))
            return false;
        p.charts.push_back(svg);
    }
    thinned("--html", first.thinned);
    if (!drawn([&](FILE *out) { return chart::writerpm(out, *lines, along); }, rpm, f))
        return false;
    p.charts.push_back(rpm);
    p.table = rows(s, g, c, side);
    if (unread(g, f))
        return false;
    if (!chart::writepage(html.file(), p)) {
        f = html.failure();
        return false;
    }
    return true;
}

} // namespace sweep
