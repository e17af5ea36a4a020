// The table read through once: each row worked out, its line written, its point kept for the
// charts.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "columns.h"
#include "row.h"
#include "site.h"
#include "sweep.h"
#include "table.h"
#include "turbocalc.h"

namespace sweep {

namespace {

// What stderr is told of a row's efficiency from the map.
void tell(const site::Row &row, Source source)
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

} // namespace

bool pass(const Settings &s, const Input &in, const map::Map *m, const map::Axis &axis, FILE *out,
          std::vector<chart::Point> &points, std::vector<Origin> &origins, Failure &f)
{
    table::Reader reader(in.file);
    table::Record record;
    auto readable = [&] { return !reader.failed() || fail(f, 2, in.unreadable); };
    if (!reader.next(record))
        return readable() && fail(f, 1, "no header row");
    const std::string at = "line " + std::to_string(record.line) + ": ";
    if (record.toolong >= 0)
        return fail(f, 1,
                    at + "a header cell of " + std::to_string(table::kLongest) +
                        " characters or more");
    if (record.open)
        return fail(f, 1, at + "a quoted cell is not closed before the end of the table");
    site::Layout layout;
    std::string why;
    if (!layout.read(record.cells, why))
        return fail(f, 1, at + why);
    site::Rows settle(layout, reader.decimal());
    // The output as the table came in, a ";" table with decimal commas, or as --csv says.
    const char separator = s.separator != 0 ? s.separator : reader.separator() == ';' ? ';' : ',';
    const Columns columns(layout, s.powercolumns, m != nullptr, s.efffrommap, separator,
                          m != nullptr && m->tipspeeds);
    const Rowwork work(m, axis, s.efffrommap);

    std::string line = columns.header();
    line += '\n';
    site::Row row;
    Worked w;
    long count = 0;
    while (reader.next(record)) {
        if (!settle.next(record, row, why))
            return readable() && fail(f, 1, why);
        Source source = Source::table;
        if (!work.work(row, w, source, f))
            return false;
        tell(row, source);
        columns.write(line, row, w, source);
        line += '\n';
        if (line.size() >= 60000) {
            if (fwrite(line.data(), 1, line.size(), out) != line.size())
                return fail(f, 2, "cannot write a scratch file" + reason(errno));
            line.clear();
        }
        if (s.drawing || s.rpmdrawing) {
            points.push_back(point(w, m != nullptr));
            origins.push_back({row.number, row.line});
        }
        ++count;
    }
    if (!readable())
        return false;
    if (count == 0)
        return fail(f, 1, "no data rows");
    if (fwrite(line.data(), 1, line.size(), out) != line.size() || fflush(out) != 0 || ferror(out))
        return fail(f, 2, "cannot write a scratch file" + reason(errno));
    return true;
}

} // namespace sweep
