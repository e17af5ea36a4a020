// The table read through once: each row worked out, its line written, its point kept for the
// charts.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "calc/floatrule.h"
#include "plan/compare.h"
#include "plan/goals.h"
#include "plan/target.h"
#include "sweep/columns.h"
#include "sweep/row.h"
#include "sweep/sweep.h"
#include "table/format.h"
#include "table/table.h"
#include "units/factors.h"
#include "units/site.h"

namespace sweep {

void onmap(chart::Point &p, const map::Figures &f)
{
    p.flow = std::isinf(p.flow) ? p.flow : f.placed ? f.mapflow : double(NAN);
    p.surge = f.hassurge ? f.surge_margin : double(NAN);
    p.choke = f.haschoke ? f.choke_margin : double(NAN);
    p.shaft = f.hasspeed ? f.speed : double(NAN);
    p.mapeff = f.haseff ? f.eff : double(NAN);
    p.verdict = f.verdict;
}

namespace {

// A row's point for the charts, as computed: NaN where the map says nothing.
chart::Point point(const Worked &w, bool onmap)
{
    chart::Point p;
    p.flow = widen(w.r.corrflow);
    p.ratio = widen(w.r.compratio);
    p.rpm = widen(w.in[site::kRpm]);
    p.presout = widen(w.in[site::kPresout]);
    p.presman = widen(w.in[site::kPresman]);
    p.massflow = widen(w.r.massflow);
    p.voleff = widen(w.in[site::kVoleff]);
    p.compreff = widen(w.in[site::kCompreff]);
    if (onmap)
        sweep::onmap(p, w.placed);
    return p;
}

// A row the map gave no efficiency, counted for the run's one line about them.
void counted(Gathered &g, Source source, const std::string &at, const site::Row &row)
{
    if (source != Source::offmap && source != Source::unsettled)
        return;
    if (g.kept.size() < 3)
        g.kept.push_back(at + row.where());
    ++g.unplaced;
}

// The header of one table read: its goals taken out, its layout, the cells it gives.
bool header(table::Reader &reader, const Input &in, plan::Goals &goals, site::Layout &layout,
            cli::Error &f)
{
    table::Record record;
    if (!reader.next(record))
        return (!reader.failed() || fail(f, 2, in.unreadable)) &&
               fail(f, 1, in.at + "no header row");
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

} // namespace

bool pass(const Settings &s, const Input &in, bool several, const map::Map *m,
          const map::Axis &axis, FILE *out, Gathered &g, cli::Error &f)
{
    table::Reader reader(in.file);
    auto readable = [&] { return !reader.failed() || fail(f, 2, in.unreadable); };
    plan::Goals goals;
    goals.afr = s.afr;
    goals.bsfc = s.bsfc;
    site::Layout layout;
    if (!header(reader, in, goals, layout, f))
        return false;
    site::Rows settle(layout, reader.decimal());
    // The output as the table came in, a ";" table with decimal commas, or as --csv says.
    const char separator = s.separator != 0 ? s.separator : reader.separator() == ';' ? ';' : ',';
    const Columns columns(layout, s.powercolumns, m != nullptr, s.efffrommap, separator,
                          m != nullptr && m->tipspeeds);
    const Rowwork work(m, axis, s.efffrommap);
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
    g.origins.emplace_back();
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
        if (!work.work(row, goal, layout.has(site::kDrop), in.at, w, source, f))
            return false;
        counted(g, source, in.at, row);
        ++count;
        if (s.drawing || s.rpmdrawing) {
            g.lines.back().pts.push_back(point(w, m != nullptr));
            g.origins.back().push_back({row.number, row.line});
        }
        if (s.compare) {
            g.line.push_back({widen(w.r.corrflow), widen(w.r.compratio), widen(w.in[site::kRpm])});
            continue;
        }
        line += name;
        columns.write(line, row, w, source);
        if (fuel)
            Rowwork::power(line, separator, goal, w);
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
bool ranked(const Settings &s, const std::vector<plan::LinePoint> &line, FILE *out, Compared &c,
            cli::Error &f)
{
    c.candidates.resize(s.candidates.size());
    for (size_t i = 0; i < c.candidates.size(); ++i) {
        const Settings::Candidate &given = s.candidates[i];
        plan::Candidate &cand = c.candidates[i];
        if (!plan::load(given.file, given.unit, given.ref, given.turbos, given.wheel, cand, f))
            return false;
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

} // namespace sweep
