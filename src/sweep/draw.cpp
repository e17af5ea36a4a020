// The charts drawn into their files or to standard output, and what they left out named on
// standard error.
#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "cli/outputs.h"
#include "sweep/sweep.h"
#include "table/format.h"

namespace sweep {

namespace {

// One chart into its output (a file, or standard output for "-").
bool drawto(const cli::Output &file, const std::function<chart::Drawn(FILE *)> &draw,
            chart::Drawn &d, cli::Error &f)
{
    d = draw(file.file());
    if (!d.ok)
        f = file.failure();
    return d.ok;
}

} // namespace

std::vector<chart::Panel> panels(const Settings &s, const Gathered &g, const Compared &c)
{
    std::vector<chart::Panel> all;
    for (const size_t i : c.order) {
        const plan::Candidate &cand = c.candidates[i];
        chart::Panel p;
        p.options = s.chart;
        p.options.map = &cand.map;
        p.options.flowname = map::axisname(cand.axis);
        p.options.title = "rank " + std::to_string(c.all[i].rank) + ": " + cand.name;
        p.options.titled = true;
        p.options.underlay = nullptr;
        for (chart::Series line : g.lines) {
            for (chart::Point &pt : line.pts) { // pt.flow: the calculator's corrected flow
                onmap(pt, map::place(cand.map, cand.axis, pt.flow, pt.ratio));
            }
            p.lines.push_back(line);
        }
        all.push_back(p);
    }
    return all;
}

bool draw(const Settings &s, const Gathered &g, const Compared &c, const std::vector<Input> &ins,
          const cli::Output &svgfile, const cli::Output &rpmfile, cli::Error &f)
{
    const std::vector<chart::Series> &lines = g.lines;
    const std::vector<chart::Panel> side =
        s.compare ? panels(s, g, c) : std::vector<chart::Panel>();
    // A point as the chart on the map counts it: through the panels, each the tables' lines.
    std::vector<const chart::Series *> drawnlines;
    for (const chart::Panel &p : side)
        for (const chart::Series &l : p.lines)
            drawnlines.push_back(&l);
    if (side.empty())
        for (const chart::Series &l : lines)
            drawnlines.push_back(&l);
    chart::Drawn d, rpm;
    const auto onmap = [&](FILE *out) {
        return side.empty() ? chart::write(out, lines, s.chart) : chart::write(out, side);
    };
    if (s.drawing && !drawto(svgfile, onmap, d, f))
        return false;
    // Under --compare the pull against rpm is on the best candidate's map, as on the page.
    const chart::Options along = side.empty() ? s.chart : alongbest(s, side);
    const std::vector<chart::Series> &pulled = side.empty() ? lines : side[0].lines;
    if (s.rpmdrawing &&
        !drawto(
            rpmfile, [&](FILE *out) { return chart::writerpm(out, pulled, along); }, rpm, f))
        return false;
    auto where = [&](const chart::Which &w) {
        const size_t table = w.line % lines.size();
        const Origin &r = g.origins[table][w.point];
        return ins[table].at + "row " + std::to_string(r.number) + " (line " +
               std::to_string(r.line) + ") (rpm " +
               format::general(lines[table].pts[w.point].rpm, 10) + ")";
    };
    for (const chart::Which &w : s.drawing ? d.unnumbered : rpm.unnumbered)
        fprintf(stderr, "%s: %s: its figures are not numbers; left out of the chart\n", kMe,
                where(w).c_str());
    for (const chart::Which &w : d.beyond)
        fprintf(stderr,
                "%s: %s: flow %s, ratio %s is beyond the chart's axes; drawn at their edge\n", kMe,
                where(w).c_str(),
                format::general(drawnlines[w.line]->pts[w.point].flow, 10).c_str(),
                format::general(drawnlines[w.line]->pts[w.point].ratio, 10).c_str());
    if (s.drawing)
        thinned("--svg", d.thinned);
    if (s.rpmdrawing)
        thinned("--svg-rpm", rpm.thinned);
    return true;
}

chart::Options alongbest(const Settings &s, const std::vector<chart::Panel> &side)
{
    chart::Options o = s.chart;
    o.map = side[0].options.map;
    o.title = s.chart.title + " on " + side[0].options.title;
    return o;
}

void thinned(const char *chart, const chart::Drawn::Thinned &t)
{
    if (t.points == 0)
        return;
    const std::string line =
        t.line > 0 ? " (" + std::to_string(t.line) + " of its points)" : std::string();
    fprintf(stderr,
            "%s: %s: %zu points, more than the %zu a chart draws whole: its lines drawn where "
            "they ink a pixel no part before inked%s, a mark at %zu of the %zu bad points (one a "
            "verdict and pixel) and at %zu of the %zu others\n",
            kMe, chart, t.points, chart::kAllPoints, line.c_str(), t.badmarked, t.bad, t.goodmarked,
            t.good);
}

} // namespace sweep
