// The charts drawn into their files or to standard output, and what they left out named on
// standard error.
#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "chart.h"
#include "files.h"
#include "format.h"
#include "sweep.h"

namespace sweep {

namespace {

// One chart into its file, or to standard output for "-" (the CSV goes to --output).
bool drawto(const std::string &path, const cli::Replacement &file,
            const std::function<chart::Drawn(FILE *)> &draw, chart::Drawn &d, Failure &f)
{
    const bool piped = path == "-";
    d = draw(piped ? stdout : file.file());
    if (piped && (!d.ok || fflush(stdout) != 0 || ferror(stdout)))
        return fail(f, 2, cli::cannotwrite("standard output", errno));
    return d.ok || fail(f, 2, cli::cannotwrite(path, errno));
}

} // namespace

bool draw(const Settings &s, const std::vector<chart::Point> &points,
          const std::vector<Origin> &origins, const cli::Replacement &svgfile,
          const cli::Replacement &rpmfile, Failure &f)
{
    const std::vector<chart::Series> lines = {
        {s.readsinput() ? "standard input" : s.input, "", points}};
    chart::Drawn d, rpm;
    if (s.drawing &&
        !drawto(
            s.svg, svgfile, [&](FILE *out) { return chart::write(out, lines, s.chart); }, d, f))
        return false;
    if (s.rpmdrawing &&
        !drawto(
            s.svgrpm, rpmfile, [&](FILE *out) { return chart::writerpm(out, lines, s.chart); }, rpm,
            f))
        return false;
    auto where = [&](size_t i) {
        return "row " + std::to_string(origins[i].number) + " (line " +
               std::to_string(origins[i].line) + ") (rpm " + format::general(points[i].rpm, 10) +
               ")";
    };
    for (const chart::Which &w : s.drawing ? d.unnumbered : rpm.unnumbered)
        fprintf(stderr, "%s: %s: its figures are not numbers; left out of the chart\n", kMe,
                where(w.point).c_str());
    for (const chart::Which &w : d.beyond)
        fprintf(stderr,
                "%s: %s: flow %s, ratio %s is beyond the chart's axes; drawn at their edge\n", kMe,
                where(w.point).c_str(), format::general(points[w.point].flow, 10).c_str(),
                format::general(points[w.point].ratio, 10).c_str());
    return true;
}

} // namespace sweep
