// turbocalc-sweep: the calculator's arithmetic over a table of operating points, CSV in, CSV
// and an SVG chart out. Every figure comes from the calculator's own formulas on the floats it
// would hold for the row's replies; the report's figures are written in the report's format.
//
// Exit statuses: 0 done; 1 a bad table (the message names the row and column) or a bad map
// (its file and line, or the dataset); 2 a file could not be read or written, or an underlay is
// no PNG or JPEG; 64 a bad option, a map's axis not stated among them. Nothing goes to
// standard output after a failure: the table is read once, and the result is held in a scratch
// file until the whole table and the chart are done.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "chart/chart.h"
#include "cli/cli.h"
#include "cli/files.h"
#include "cli/paths.h"
#include "map/map.h"
#include "sweep/settings.h"
#include "sweep/sweep.h"

namespace sweep {

const char *const kMe = "turbocalc-sweep";

} // namespace sweep

namespace {

using namespace sweep;

// The map's files read into m and its axis made; the chart is then drawn on it.
bool readmap(Settings &s, map::Map &m, map::Axis &axis, cli::Error &f)
{
    m.wheel = s.wheel; // before the files: a headerless file's tip speeds need it
    m.columns = s.mapcolumns;
    for (const std::string &file : s.maps)
        if (!map::read(file, m, f))
            return false;
    map::untaken(m);
    if (!map::finish(m, f) || !map::axis(m, s.mapunit, s.mapref, s.turbos, axis, f))
        return false;
    for (const std::string &note : m.notes) // what was guessed or mended
        fprintf(stderr, "%s: %s\n", kMe, note.c_str());
    s.chart.map = &m;
    s.chart.flowname = map::axisname(axis);
    return true;
}

// With --eff-from-map, the rows the map gave no efficiency: one line for them all.
void tellkept(const Gathered &g)
{
    if (g.unplaced == 0)
        return;
    std::string first;
    for (const std::string &k : g.kept)
        first += (first.empty() ? "" : ", ") + k;
    fprintf(stderr,
            "%s: --eff-from-map: the map gives no efficiency at the point of %ld row%s, which "
            "keep%s the table's (%s%s)\n",
            kMe, g.unplaced, g.unplaced == 1 ? "" : "s", g.unplaced == 1 ? "s" : "", first.c_str(),
            g.unplaced > static_cast<long>(g.kept.size()) ? ", ..." : "");
}

bool run(Settings &s, cli::Error &f)
{
    if (!s.chart.titled)
        for (const std::string &t : s.inputs)
            s.chart.title +=
                (s.chart.title.empty() ? "" : ", ") +
                (t == "-" ? std::string("standard input") : chart::filename(t, "table"));
    // The outputs first: one that cannot be written fails before the map is read.
    Outputs outs; // each left as it was unless the run goes through
    if (!openoutputs(s, outs, f))
        return false;
    map::Map m;
    map::Axis axis;
    if (!s.maps.empty() && !readmap(s, m, axis, f))
        return false;
    if (outs.map.isopen()) { // --save-map: the map as read, put in place with the other outputs
        const std::string text = map::longform(m, axis);
        if (fwrite(text.data(), 1, text.size(), outs.map.file()) != text.size()) {
            f = outs.map.failure();
            return false;
        }
    }
    Compared c; // the candidates' maps, read as the map is before any table
    if (s.compare && !candidates(s, c, f))
        return false;
    chart::Image underlay;
    if (!s.underlay.empty()) {
        std::string why;
        if (!chart::load(s.underlay, underlay, why))
            return fail(f, 2, why);
        s.chart.underlay = &underlay;
    }
    std::vector<Input> ins(s.inputs.size());
    for (size_t i = 0; i < ins.size(); ++i) {
        if (!openinput(s.inputs[i], ins[i], f))
            return false;
        if (ins.size() > 1)
            ins[i].at = ins[i].name + ": ";
    }
    FILE *out = scratch();
    if (out == nullptr)
        return fail(f, 2, "cannot make a scratch file" + reason(errno));
    Gathered g;
    if (s.compare)
        g.compared = &c;
    bool done = true;
    for (size_t i = 0; i < ins.size() && done; ++i)
        done = pass(s, ins[i], ins.size() > 1, m.files.empty() ? nullptr : &m, axis, out, g, f);
    tellkept(g);
    done = done && (!s.compare || ranked(out, c, f)) &&
           (!(s.drawing || s.rpmdrawing) || draw(s, g, c, ins, outs.svg, outs.rpm, f)) &&
           (!s.paging || page(s, g, c, outs.html, f)) && copyout(out, outs.csv, f);
    for (const Input &in : ins)
        if (in.file != nullptr && in.file != stdin)
            fclose(in.file);
    fclose(out);
    if (!done)
        return false;
    // The run went through: its outputs go into place.
    return commit(outs, f);
}

} // namespace

int main(int argc, char **argv)
{
    cli::utf8args(argc, argv);
#ifdef _WIN32
    // Bytes as they are: every line ends in "\n" alone, messages too, as on POSIX. (The
    // sweep links no console code, which does this for the calculator.)
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    Settings s;
    const cli::Result r = parse(argc, argv, s);
    if (r.error)
        return cli::fail(kMe, r.error);
    // Before any file is opened, so that none takes a closed standard descriptor's place.
    const cli::Error closed =
        cli::standard(r.answer.empty() && s.readsinput(), !r.answer.empty() || s.writesoutput());
    if (closed)
        return cli::fail(kMe, closed);
    if (!r.answer.empty())
        return cli::answer(kMe, r.answer);
    cli::Error f;
    if (!run(s, f)) {
        fprintf(stderr, "%s: %s\n", kMe, f.message.c_str());
        return f.status;
    }
    fflush(stderr);
    return 0;
}
