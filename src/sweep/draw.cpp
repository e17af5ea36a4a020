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
        for (size_t t = 0; t < g.lines.size(); ++t) {
            chart::Series line = g.lines[t]; // its points as placed on the candidate's map
            const Points &on = *g.placed[i][t];
            line.read = [&on](const chart::Each &each) {
                on.read([&each](size_t n, const chart::Point &pt, const Origin &) { each(n, pt); });
            };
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
    // The points of a list (in the order of their lines, as a chart gives them) told, each with
    // its row and the point as the chart drew it (a line's index counted through the panels,
    // each the tables' lines), in one read of the points of each line in it.
    auto tell = [&](const std::vector<chart::Which> &list,
                    const std::function<void(const std::string &, const chart::Point &)> &say) {
        for (size_t at = 0; at < list.size();) {
            const size_t line = list[at].line, table = line % lines.size();
            const plan::Candidate *cand =
                side.empty() ? nullptr : &c.candidates[c.order[line / lines.size()]];
            g.points[table]->read([&](size_t i, const chart::Point &p, const Origin &r) {
                for (; at < list.size() && list[at].line == line && list[at].point == i; ++at)
                    say(ins[table].at + "row " + std::to_string(r.number) + " (line " +
                            std::to_string(r.line) + ") (rpm " + format::general(p.rpm, 10) + ")",
                        cand != nullptr ? placed(*cand, p) : p);
            });
            for (; at < list.size() && list[at].line == line; ++at) // none unread
                ;
        }
    };
    tell(s.drawing ? d.unnumbered : rpm.unnumbered,
         [](const std::string &where, const chart::Point &) {
             fprintf(stderr, "%s: %s: its figures are not numbers; left out of the chart\n", kMe,
                     where.c_str());
         });
    tell(d.beyond, [](const std::string &where, const chart::Point &p) {
        fprintf(stderr,
                "%s: %s: flow %s, ratio %s is beyond the chart's axes; drawn at their edge\n", kMe,
                where.c_str(), format::general(p.flow, 10).c_str(),
                format::general(p.ratio, 10).c_str());
    });
    if (unread(g, f))
        return false;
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
