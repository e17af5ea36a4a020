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
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include "chart.h"
#include "cli.h"
#include "columns.h"
#include "compare.h"
#include "files.h"
#include "format.h"
#include "goals.h"
#include "map.h"
#include "row.h"
#include "settings.h"
#include "site.h"
#include "table.h"
#include "target.h"
#include "turbocalc.h"

namespace sweep {

const char *const kMe = "turbocalc-sweep";

} // namespace sweep

namespace {

using namespace sweep;

std::string reason(int err) { return err ? std::string(": ") + strerror(err) : std::string(); }

bool fail(Failure &f, int status, const std::string &message)
{
    f = {status, message};
    return false;
}

// A file for this run alone, gone when the run ends.
FILE *scratch()
{
#ifdef _WIN32
    // tmpfile() here makes its file at the root of the drive, where users may not write.
    wchar_t dir[MAX_PATH + 1], name[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, dir);
    if (n == 0 || n > MAX_PATH || GetTempFileNameW(dir, L"tcs", 0, name) == 0)
        return nullptr;
    return _wfopen(name, L"w+bTD");
#else
    return tmpfile();
#endif
}

// The table's file, or standard input; named: what its messages call it.
struct Input {
    FILE *file = nullptr;
    std::string failed; // the message when it cannot be read
    std::string name;   // as the table column and the chart's legend name it
    std::string at;     // what its rows' messages start with: "" for one table, else its name
};

bool open(const std::string &input, Input &in, Failure &f)
{
    const bool named = !input.empty() && input != "-";
    in.failed = named ? input + ": cannot be read" : "standard input cannot be read";
    in.name = named ? input : "standard input";
    if (named) {
        in.file = fopen(input.c_str(), "rb");
        if (in.file == nullptr)
            return fail(f, 2, in.failed + reason(errno));
    } else {
#ifdef _WIN32
        _setmode(_fileno(stdin), _O_BINARY);
#endif
        in.file = stdin;
    }
    struct stat st {};
    if (fstat(fileno(in.file), &st) != 0 || S_ISDIR(st.st_mode))
        return fail(f, 2, in.failed);
    return true;
}

// The charts' files, when there are any, can be written: checked before any work, so that a
// folder or a path that cannot be written fails at once. Each is written beside its place
// (cli::Replacement) and renamed there when the run has gone through; a failed run leaves a file
// that was there as it was.
bool writable(const Settings &s, cli::Replacement &svgfile, cli::Replacement &rpmfile, Failure &f)
{
    const auto open = [&f](cli::Replacement &file, const std::string &path) {
        struct stat st {};
        const bool there = stat(path.c_str(), &st) == 0;
        if (there && S_ISDIR(st.st_mode))
            return fail(f, 2, cli::cannotwrite(path, EISDIR));
        // A file that is there must take writing (opened to append, it stays as it is).
        FILE *file0 = there ? fopen(path.c_str(), "ab") : nullptr;
        if (there && file0 == nullptr)
            return fail(f, 2, cli::cannotwrite(path, errno));
        if (file0 != nullptr)
            fclose(file0);
        const cli::Error e = file.open(path);
        return !e || fail(f, e.status, e.message);
    };
    return (!s.drawing || s.svg == "-" || open(svgfile, s.svg)) &&
           (!s.rpmdrawing || s.svgrpm == "-" || open(rpmfile, s.svgrpm));
}

// The map's files read into m and its axis made; the chart is then drawn on it.
bool readmap(Settings &s, map::Map &m, map::Axis &axis, Failure &f)
{
    map::Error e;
    for (const std::string &file : s.maps)
        if (!map::read(file, m, e))
            return fail(f, e.status, e.message);
    m.wheel = s.wheel;
    if (!map::finish(m, e) || !map::axis(m, s.mapunit, s.mapref, s.turbos, axis, e))
        return fail(f, e.status, e.message);
    for (const std::string &note : m.notes) // what was guessed or mended
        fprintf(stderr, "%s: %s\n", kMe, note.c_str());
    if (!s.savemap.empty() && !map::save(m, axis, s.savemap, e))
        return fail(f, e.status, e.message);
    s.chart.map = &m;
    s.chart.flowname = map::axisname(axis);
    return true;
}

// A point of the chart and the row it came from, for the message when it is beyond the axes.
struct Drawn {
    long number, line;
};

// What stderr is told of a row's efficiency from the map.
void told(const site::Row &row, Source source)
{
    if (source == Source::offmap)
        fprintf(stderr,
                "%s: %s: the point is outside every island of the map; the table's efficiency "
                "(%s) is kept\n",
                kMe, row.where().c_str(), row.text[site::kCompreff].c_str());
    else if (source == Source::unsettled)
        fprintf(stderr,
                "%s: %s: no efficiency on the map's islands is the map's own at the point it "
                "gives; the table's (%s) is kept\n",
                kMe, row.where().c_str(), row.text[site::kCompreff].c_str());
}

// A row's point for the charts, as computed: NaN where the map says nothing.
chart::Point point(const Worked &w, bool onmap)
{
    chart::Point p;
    const map::Figures &f = w.placed;
    p.flow = widen(w.r.corrflow);
    p.ratio = widen(w.r.compratio);
    p.rpm = widen(w.in[site::kRpm]);
    p.presout = widen(w.in[site::kPresout]);
    p.presman = widen(w.in[site::kPresman]);
    p.massflow = widen(w.r.massflow);
    p.voleff = widen(w.in[site::kVoleff]);
    p.compreff = widen(w.in[site::kCompreff]);
    if (onmap) {
        // An infinite flow is beyond the map's axis as it is beyond the calculator's.
        p.flow = std::isinf(p.flow) ? p.flow : f.placed ? f.mapflow : NAN;
        p.surge = f.hassurge ? f.surge_margin : NAN;
        p.choke = f.haschoke ? f.choke_margin : NAN;
        p.shaft = f.hasspeed ? f.speed : NAN;
        p.mapeff = f.haseff ? f.eff : NAN;
        p.verdict = chart::verdict(map::verdictname(f.verdict));
    }
    return p;
}

// The row's manifold and discharge pressures from its power target, through the calculator's
// own formulas, with its manifold temperature as the row's work will give it: its value and
// its text (the digits of the nearest float; at a site, as the site's gauge reads it).
bool aim(site::Row &row, const plan::Goal &g, bool drop, const std::string &at, Failure &f)
{
    plan::Engine e;
    e.tempin = row.value[site::kTempin];
    e.sucvac = row.value[site::kSucvac];
    e.rpm = row.value[site::kRpm];
    e.cid = row.value[site::kCid];
    e.voleff = row.value[site::kVoleff];
    e.compreff = row.value[site::kCompreff];
    e.drop = tofloat(row.drop);
    if (row.iceff >= 0) {
        e.cooling = plan::Engine::Cooling::effectiveness;
        e.cooled = [&row](float tempout) {
            float t = NAN;
            site::cooled(row, tempout, t);
            return t;
        };
    } else if (row.cooled) {
        e.cooling = plan::Engine::Cooling::fixed;
        e.tempman = row.tempman;
    }
    // 100 psig at the site, in the calculator's frame.
    const float limit = tofloat(row.baro + plan::kDischargeLimit - site::kAmbient);
    plan::State st;
    std::string why;
    if (!plan::solve(e, plan::massflow(g.hp, g.f), limit, st, why))
        return fail(f, 1, at + row.where() + ": " + why);
    row.value[site::kPresman] = st.presman;
    row.value[site::kPresout] = st.presout;
    const double local = site::kAmbient - row.baro; // the site's gauge less the calculator's
    if (!drop) // else the drop stands in its place, as the table gives it
        row.text[site::kPresman] = site::digits(widen(st.presman) + local);
    row.text[site::kPresout] = site::digits(widen(st.presout) + local);
    return true;
}

// A row with a power target worked out: with the efficiency from the map, the pressure is
// solved again at the map's efficiency until that moves by less than 0.01 points (20 rounds at
// most), as the map's own efficiency is found to 0.01 points.
bool aimed(site::Row &row, const plan::Goal &g, bool drop, const Rowwork &work,
           const Rowwork &plain, Worked &w, Source &source, const std::string &at, Failure &f)
{
    const float table = row.value[site::kCompreff];
    for (int round = 0; round < 20; ++round) {
        if (!aim(row, g, drop, at, f) || !work.work(row, w, source, f))
            return false;
        // The efficiency the row was worked out with: the map's, or the table's kept.
        const float used = source == Source::map ? w.in[site::kCompreff] : table;
        if (std::fabs(widen(used) - widen(row.value[site::kCompreff])) < 0.01)
            return true;
        row.value[site::kCompreff] = used;
    }
    // A target that moves its point off the islands at the map's efficiency: the table's.
    fprintf(stderr,
            "%s: %s%s: the map's efficiency and the target's pressure did not settle in 20 "
            "rounds; the table's efficiency (%s) is kept\n",
            kMe, at.c_str(), row.where().c_str(), row.text[site::kCompreff].c_str());
    row.value[site::kCompreff] = table;
    source = Source::table;
    return aim(row, g, drop, at, f) && plain.work(row, w, source, f);
}

// What the run's tables give beyond their own rows: the header written, the charts' lines and
// the operating line for --compare.
struct Gathered {
    std::string header;               // the first table's output header
    std::vector<chart::Series> lines; // a table each
    std::vector<std::vector<Drawn>> rows;
    std::vector<plan::LinePoint> line; // every table's points, for the candidates
};

// The power a row's mass flow supports, for the hp and kw cells (empty without the fuel).
void power(std::string &out, char separator, const plan::Goal &g, const Worked &w)
{
    const double hp = plan::power(widen(w.r.massflow), g.f);
    for (const double v : {hp, hp * plan::kKwPerHp}) {
        out += separator;
        if (!g.fuel)
            continue;
        std::string cell = format::figure(v, 1);
        if (separator == ';')
            for (char &c : cell)
                c = c == '.' ? ',' : c;
        out += cell;
    }
}

// The header of one table read: its goals taken out, its layout, the cells it gives.
bool header(table::Reader &reader, const Input &in, plan::Goals &goals, site::Layout &layout,
            Failure &f)
{
    table::Record record;
    if (!reader.next(record))
        return (!reader.failed() || fail(f, 2, in.failed)) && fail(f, 1, in.at + "no header row");
    const std::string at = in.at + "line " + std::to_string(record.line) + ": ";
    if (record.toolong >= 0)
        return fail(f, 1,
                    at + "a header cell of " + std::to_string(table::kLongest) +
                        " characters or more");
    if (record.open)
        return fail(f, 1, at + "a quoted cell is not closed before the end of the table");
    std::string why;
    if (!goals.read(record.cells, why) || !layout.read(record.cells, why, goals.target()))
        return fail(f, 1, at + why);
    return true;
}

// Reads one table through, working each row out and writing its line to out as it goes; with
// several tables each line starts with the table's name, and the header is the first table's.
bool sweep(const Settings &s, const Input &in, bool several, const map::Map *m,
           const map::Axis &axis, FILE *out, Gathered &g, Failure &f)
{
    table::Reader reader(in.file);
    auto readable = [&] { return !reader.failed() || fail(f, 2, in.failed); };
    plan::Goals goals;
    goals.afr = s.afr;
    goals.bsfc = s.bsfc;
    site::Layout layout;
    if (!header(reader, in, goals, layout, f))
        return false;
    site::Rows settle(layout, reader.decimal());
    // The output as the table came in, a ";" table with decimal commas, or as --csv says.
    const char separator = s.csv != 0 ? s.csv : reader.separator() == ';' ? ';' : ',';
    const Columns columns(layout, s.power, m != nullptr, s.efffrommap, separator,
                          m != nullptr && m->tipspeeds);
    const Rowwork work(m, axis, s.efffrommap), plain(m, axis, false);
    const bool fuel = goals.fuel();
    const std::string name = several ? plan::quoted(in.name) + separator : std::string();

    std::string head = (several ? std::string("table") + separator : std::string()) +
                       columns.header() +
                       (fuel ? std::string(1, separator) + "hp" + separator + "kw" : "");
    std::string line;
    if (g.lines.empty()) {
        g.header = head;
        if (!s.compare)
            line = head + '\n';
    } else if (head != g.header) {
        return fail(f, 1,
                    in.at + "its output columns are not the first table's (" + head + " against " +
                        g.header + ")");
    }
    g.lines.push_back({in.name, "", {}});
    g.rows.emplace_back();
    site::Row row;
    Worked w;
    table::Record record;
    plan::Goal goal;
    long count = 0;
    while (reader.next(record)) {
        std::string why;
        const std::string where =
            "row " + std::to_string(count + 1) + " (line " + std::to_string(record.line) + ")";
        if (!goals.next(record.cells, where, reader.decimal(), goal, why) ||
            !settle.next(record, row, why))
            return readable() && fail(f, 1, in.at + why);
        Source source = Source::table;
        if (goal.target
                ? !aimed(row, goal, layout.has(site::kDrop), work, plain, w, source, in.at, f)
                : !work.work(row, w, source, f))
            return false;
        told(row, source);
        ++count;
        if (s.drawing || s.rpmdrawing) {
            g.lines.back().pts.push_back(point(w, m != nullptr));
            g.rows.back().push_back({row.number, row.line});
        }
        if (s.compare) {
            g.line.push_back({widen(w.r.corrflow), widen(w.r.compratio), widen(w.in[site::kRpm])});
            continue;
        }
        line += name;
        columns.write(line, row, w, source);
        if (fuel)
            power(line, separator, goal, w);
        line += '\n';
        if (line.size() >= 60000) {
            if (fwrite(line.data(), 1, line.size(), out) != line.size())
                return fail(f, 2, "cannot write a scratch file" + reason(errno));
            line.clear();
        }
    }
    if (!readable())
        return false;
    if (count == 0)
        return fail(f, 1, in.at + "no data rows");
    if (fwrite(line.data(), 1, line.size(), out) != line.size() || fflush(out) != 0 || ferror(out))
        return fail(f, 2, "cannot write a scratch file" + reason(errno));
    return true;
}

// The candidates judged on the operating line: the rule as a comment, then one row each.
// What --compare found: the candidates, each one's summary, and their order by rank.
struct Compared {
    std::vector<plan::Candidate> candidates;
    std::vector<plan::Summary> all;
    std::vector<size_t> order;
};

bool ranked(const Settings &s, const std::vector<plan::LinePoint> &line, FILE *out, Compared &c,
            Failure &f)
{
    c.candidates.resize(s.candidates.size());
    for (size_t i = 0; i < c.candidates.size(); ++i) {
        const Settings::Candidate &given = s.candidates[i];
        plan::Candidate &cand = c.candidates[i];
        map::Error e;
        if (!plan::load(given.file, given.unit, given.ref, given.turbos, given.wheel, cand, e))
            return fail(f, e.status, e.message);
        for (const std::string &note : cand.map.notes) // what was guessed or mended
            fprintf(stderr, "%s: %s\n", kMe, note.c_str());
        c.all.push_back(plan::judge(cand, line));
    }
    c.order = plan::rank(c.all);
    std::string text = std::string("# ") + plan::kRule + "\n" + plan::header() + "\n";
    for (const size_t i : c.order)
        text += plan::cells(c.all[i]) + "\n";
    if (fwrite(text.data(), 1, text.size(), out) != text.size() || fflush(out) != 0 || ferror(out))
        return fail(f, 2, "cannot write a scratch file" + reason(errno));
    return true;
}

std::string shown(double v)
{
    char b[32];
    snprintf(b, sizeof b, "%.10g", v);
    return b;
}

// One chart into its file, or to standard output for "-" (the CSV goes to --output).
bool drawn(const std::string &path, const cli::Replacement &file,
           const std::function<chart::Drawn(FILE *)> &draw, chart::Drawn &d, Failure &f)
{
    const bool piped = path == "-";
    d = draw(piped ? stdout : file.file());
    if (piped && (!d.ok || fflush(stdout) != 0 || ferror(stdout)))
        return fail(f, 2, cli::cannotwrite("standard output", errno));
    return d.ok || fail(f, 2, cli::cannotwrite(path, errno));
}

// Under --compare, one panel a candidate in the order of the rank: the operating lines placed
// on its map, on its own flow axis, its rank in the title.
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
                const map::Figures f = map::place(cand.map, cand.axis, pt.flow, pt.ratio);
                pt.flow = std::isinf(pt.flow) ? pt.flow : f.placed ? f.mapflow : NAN;
                pt.surge = f.hassurge ? f.surge_margin : NAN;
                pt.choke = f.haschoke ? f.choke_margin : NAN;
                pt.shaft = f.hasspeed ? f.speed : NAN;
                pt.mapeff = f.haseff ? f.eff : NAN;
                pt.verdict = chart::verdict(map::verdictname(f.verdict));
            }
            p.lines.push_back(line);
        }
        all.push_back(p);
    }
    return all;
}

// The charts drawn, and what they left out named on standard error.
bool draw(const Settings &s, const Gathered &g, const Compared &c, const std::vector<Input> &ins,
          const cli::Replacement &svgfile, const cli::Replacement &rpmfile, Failure &f)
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
    if (s.drawing && !drawn(s.svg, svgfile, onmap, d, f))
        return false;
    if (s.rpmdrawing &&
        !drawn(
            s.svgrpm, rpmfile, [&](FILE *out) { return chart::writerpm(out, lines, s.chart); }, rpm,
            f))
        return false;
    auto where = [&](const chart::Which &w) {
        const size_t table = w.line % lines.size();
        const Drawn &r = g.rows[table][w.point];
        return ins[table].at + "row " + std::to_string(r.number) + " (line " +
               std::to_string(r.line) + ") (rpm " + shown(lines[table].pts[w.point].rpm) + ")";
    };
    for (const chart::Which &w : s.drawing ? d.unnumbered : rpm.unnumbered)
        fprintf(stderr, "%s: %s: its figures are not numbers; left out of the chart\n", kMe,
                where(w).c_str());
    for (const chart::Which &w : d.beyond)
        fprintf(stderr,
                "%s: %s: flow %s, ratio %s is beyond the chart's axes; drawn at their edge\n", kMe,
                where(w).c_str(), shown(drawnlines[w.line]->pts[w.point].flow).c_str(),
                shown(drawnlines[w.line]->pts[w.point].ratio).c_str());
    return true;
}

// The result, held until now, to --output's file (replaced only when all of it is written) or
// to standard output.
bool copyout(FILE *out, const Settings &s, Failure &f)
{
    cli::Replacement file;
    if (!s.output.empty()) {
        const cli::Error e = file.open(s.output);
        if (e)
            return fail(f, e.status, e.message);
    }
    FILE *const csv = s.output.empty() ? stdout : file.file();
    rewind(out);
    char buf[65536];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, out)) > 0)
        if (fwrite(buf, 1, n, csv) != n)
            break;
    if (ferror(out)) {
        file.discard();
        return fail(f, 2, "cannot read a scratch file");
    }
    if (!s.output.empty()) {
        const cli::Error e = file.commit();
        if (e)
            return fail(f, e.status, e.message);
    }
    if (fflush(stdout) != 0 || ferror(stdout))
        return fail(f, 2, "standard output cannot be written" + reason(errno));
    return true;
}

bool run(Settings &s, Failure &f)
{
    if (!s.chart.titled)
        for (const std::string &t : s.inputs)
            s.chart.title += (s.chart.title.empty() ? "" : ", ") +
                             (t == "-" ? std::string("standard input") : t);
    // The charts' files first: one that cannot be written fails before the map is read.
    cli::Replacement svgfile, rpmfile; // gone unless the run goes through
    if (!writable(s, svgfile, rpmfile, f))
        return false;
    map::Map m;
    map::Axis axis;
    if (!s.maps.empty() && !readmap(s, m, axis, f))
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
        if (!open(s.inputs[i], ins[i], f))
            return false;
        if (ins.size() > 1)
            ins[i].at = ins[i].name + ": ";
    }
    FILE *out = scratch();
    if (out == nullptr)
        return fail(f, 2, "cannot make a scratch file" + reason(errno));
    Gathered g;
    bool done = true;
    for (size_t i = 0; i < ins.size() && done; ++i)
        done = sweep(s, ins[i], ins.size() > 1, m.files.empty() ? nullptr : &m, axis, out, g, f);
    Compared c;
    done = done && (!s.compare || ranked(s, g.line, out, c, f)) &&
           (!(s.drawing || s.rpmdrawing) || draw(s, g, c, ins, svgfile, rpmfile, f)) &&
           copyout(out, s, f);
    for (const Input &in : ins)
        if (in.file != nullptr && in.file != stdin)
            fclose(in.file);
    fclose(out);
    if (!done)
        return false;
    // The output went through: the charts go into place.
    for (cli::Replacement *file : {&svgfile, &rpmfile})
        if (file->file() != nullptr) {
            const cli::Error e = file->commit();
            if (e)
                return fail(f, e.status, e.message);
        }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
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
    Failure f;
    if (!run(s, f)) {
        fprintf(stderr, "%s: %s\n", kMe, f.message.c_str());
        return f.status;
    }
    fflush(stderr);
    return 0;
}
