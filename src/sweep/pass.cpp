// The table read through once: each row worked out, its line written, its point written for
// the charts.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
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

// A row's point for the charts, as computed: NaN where the map says nothing; its power what
// its air supports with the fuel known, else its target's.
chart::Point point(const Worked &w, bool onmap, const plan::Goal &goal)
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
    p.tempman = widen(w.r.tempman);
    if (goal.fuel)
        p.hp = plan::power(widen(w.r.massflow), goal.f);
    else if (goal.target)
        p.hp = goal.hp;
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

// The header of one table read: its goals taken out, its layout, the cells it gives; given
// its cells as they are in the table.
bool header(table::Reader &reader, const Input &in, plan::Goals &goals, site::Layout &layout,
            std::vector<std::string> &given, cli::Error &f)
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
    given = record.cells;
    std::string why;
    if (!goals.read(record.cells, why) || !layout.read(record.cells, why, goals.target()))
        return fail(f, 1, at + why);
    return true;
}

// A record's cells as the table gives them, kept for the page's table (and only for it).
std::vector<std::string> asgiven(const Settings &s, const table::Record &record)
{
    return s.paging ? record.cells : std::vector<std::string>();
}

// The output's separator: as --csv says, or as the first table came in (a ";" table with
// decimal commas). One output has one form, whatever form a later table has.
char form(const Settings &s, const table::Reader &reader, Gathered &g)
{
    if (g.separator == 0)
        g.separator = s.separator != 0 ? s.separator : reader.separator() == ';' ? ';' : ',';
    return g.separator;
}

// A row's point written for the charts, and under --compare placed on each candidate.
bool keep(Gathered &g, const chart::Point &p, const Origin &o)
{
    for (size_t n = 0; n < g.placed.size(); ++n)
        if (!g.placed[n].back()->add(placed(g.compared->candidates[n], p), {o.number, o.line, {}}))
            return false;
    return g.points.back()->add(p, o);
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
    std::vector<std::string> given;
    if (!header(reader, in, goals, layout, given, f))
        return false;
    g.heads.push_back(std::move(given));
    g.target = g.target || goals.target();
    site::Rows settle(layout, reader.decimal());
    const char separator = form(s, reader, g);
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
    g.points.push_back(std::make_unique<Points>());
    if (g.compared != nullptr && s.charting()) {
        g.placed.resize(g.compared->candidates.size());
        for (auto &on : g.placed)
            on.push_back(std::make_unique<Points>());
    }
    const Points &points = *g.points.back();
    g.lines.push_back({in.name, "", {}});
    g.lines.back().read = [&points](const chart::Each &each) {
        points.read([&each](size_t i, const chart::Point &p, const Origin &) { each(i, p); });
    };
    site::Row row;
    Worked w;
    table::Record record;
    plan::Goal goal;
    long count = 0;
    while (reader.next(record)) {
        std::string why;
        const std::string where =
            "row " + std::to_string(count + 1) + " (line " + std::to_string(record.line) + ")";
        std::vector<std::string> cells = asgiven(s, record);
        if (!goals.next(record.cells, where, reader.decimal(), goal, why) ||
            !settle.next(record, row, why))
            return readable() && fail(f, 1, in.at + why);
        Source source = Source::table;
        if (!work.work(row, goal, layout.has(site::kDrop), in.at, w, source, f))
            return false;
        counted(g, source, in.at, row);
        ++count;
        if (s.charting() &&
            !keep(g, point(w, m != nullptr, goal), {row.number, row.line, std::move(cells)}))
            return fail(f, 2, "cannot write a scratch file" + reason(errno));
        g.lines.back().count = g.points.back()->size();
        if (g.compared != nullptr) {
            judge(*g.compared, w);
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

} // namespace sweep
