// Maps of three or four columns a row: speed lines as flow, speed, ratio; islands as flow,
// ratio, efficiency; or speed lines with an efficiency at each point. A header names the
// columns; without one the values tell the speed (one value along each line, 1000 or more)
// from the efficiency (one value along each line, 0 to 1 or 1 to 100).
#include <cmath>
#include <string>
#include <vector>

#include "map/forms.h"
#include "map/text.h"
#include "table/format.h"

namespace map {

using namespace text;

namespace {

enum Col { kFlow, kRatio, kSpeed, kEff, kCols };

using Values = std::vector<std::vector<double>>;

// Whether the column holds one value along each line: runs of equal values, each of two rows
// or more.
bool runs(const Values &v, size_t c)
{
    size_t n = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        ++n;
        if (i + 1 == v.size() || v[i + 1][c] != v[i][c]) {
            if (n < 2)
                return false;
            n = 0;
        }
    }
    return !v.empty();
}

bool within(const Values &v, size_t c, double lo, double hi)
{
    for (const auto &r : v)
        if (!(r[c] >= lo && r[c] <= hi))
            return false;
    return true;
}

// The columns a header names: true when it names flow, ratio and a speed or an efficiency (both,
// in four columns); numbers says whether its cells are numbers instead.
bool heading(const Record &head, char decimal, int (&col)[kCols], bool &tip, bool &numbers)
{
    const size_t width = head.cells.size();
    bool header = true;
    numbers = true;
    for (size_t c = 0; c < width; ++c) {
        const std::string h = squeeze(head.cells[c]);
        double v;
        numbers = numbers && cellnumber(head.cells[c], decimal, v);
        const int k = h == "flow"                                ? kFlow
                      : h == "ratio"                             ? kRatio
                      : h == "speed" || h == "rpm" || h == "tip" ? kSpeed
                      : h == "eff" || h == "efficiency"          ? kEff
                                                                 : -1;
        if (k < 0 || col[k] >= 0)
            header = false;
        else
            col[k] = static_cast<int>(c);
        tip = tip || h == "tip";
    }
    return header && col[kFlow] >= 0 && col[kRatio] >= 0 &&
           (width == 3 ? (col[kSpeed] >= 0) != (col[kEff] >= 0)
                       : col[kSpeed] >= 0 && col[kEff] >= 0);
}

// The values from record first on, every row as wide as the first.
bool values(const Records &rs, size_t first, size_t width, Values &v, cli::Error &e)
{
    for (size_t i = first; i < rs.all.size(); ++i) {
        const Record &r = rs.all[i];
        const std::string here = at(rs.path, r.line);
        if (r.cells.size() != width)
            return fail(e, 1,
                        here + ": " + std::to_string(r.cells.size()) + " cells, the first line " +
                            std::to_string(width));
        v.emplace_back(width);
        for (size_t c = 0; c < width; ++c)
            if (!cellnumber(r.cells[c], rs.decimal, v.back()[c]))
                return fail(e, 1, here + ": " + quoted(r.cells[c]) + " is no number");
    }
    if (v.empty())
        return fail(e, 1, rs.path + ": a header and no points under it");
    return true;
}

// Without a header, as hobbyists write them: flow, speed, ratio or flow, ratio, efficiency, told
// by the values; false with the header line to add.
bool guess(const Records &rs, const Values &v, int (&col)[kCols], Map &m, cli::Error &e)
{
    const std::string add = rs.path + ": the values do not tell speed lines from islands; add "
                                      "the header line ";
    if (v[0].size() == 4)
        return fail(e, 1, add + "speed,flow,ratio,eff (or tip,flow,ratio,eff for m/s)");
    const bool second = runs(v, 1) && !runs(v, 2), third = runs(v, 2) && !runs(v, 1);
    const bool speed = second && within(v, 1, 1000, HUGE_VAL);
    const bool eff =
        third && (within(v, 2, 0, 1) || within(v, 2, 1, 100)) && within(v, 2, 1e-300, 100);
    if (speed == eff)
        return fail(e, 1,
                    add + (second ? "flow,tip,ratio (tip speeds in m/s) or flow,rpm,ratio"
                                  : "flow,rpm,ratio for speed lines or flow,ratio,eff for "
                                    "islands"));
    col[kFlow] = 0;
    col[kSpeed] = speed ? 1 : -1;
    col[kRatio] = speed ? 2 : 1;
    col[kEff] = speed ? -1 : 2;
    m.notes.push_back(
        rs.path + ": read as " +
        (speed ? "flow, rpm, ratio (speed lines)" : "flow, ratio, efficiency (islands)") +
        ", as its values tell");
    return true;
}

// A new line for the run of rows from row i, keyed by the cell at column by.
bool start(const Records &rs, size_t row, const std::string &cell, double key, bool speed, bool tip,
           bool fraction, Map &m, cli::Error &e)
{
    Line l;
    l.where = at(rs.path, rs.all[row].line);
    if (speed) {
        l.kind = Kind::speed;
        l.tip = tip;
        l.value = key;
        l.name = cell + (tip ? " m/s" : " rpm");
        if (!(key > 0))
            return fail(e, 1, l.where + ": a speed of " + quoted(cell));
    } else {
        l.kind = Kind::island;
        l.value = fraction ? percent(key) : key;
        l.name = "eff " + cell;
        if (!(l.value >= 1 && l.value <= 100))
            return fail(e, 1,
                        l.where + ": an efficiency of " + format::general(l.value) +
                            " % is outside 1 to 100 %");
    }
    m.lines.push_back(l);
    return true;
}

size_t at_(const int (&col)[kCols], int k) { return static_cast<size_t>(col[k]); }

} // namespace

bool columns(const Records &rs, Map &m, cli::Error &e, bool &form)
{
    form = false;
    const Record &head = rs.all[0];
    const size_t width = head.cells.size();
    if (width != 3 && width != 4)
        return true;
    int col[kCols] = {-1, -1, -1, -1};
    bool tip = false, numbers = true;
    const bool header = heading(head, rs.decimal, col, tip, numbers);
    if (!header && !numbers)
        return true;
    form = true;
    const size_t first = header ? 1 : 0;
    Values v;
    if (!values(rs, first, width, v, e) || (!header && !guess(rs, v, col, m, e)))
        return false;
    // An efficiency column of fractions (every one 1 or below) is read as one in percent.
    const bool fraction = col[kEff] >= 0 && within(v, at_(col, kEff), 0, 1);
    const bool speed = col[kSpeed] >= 0;
    const size_t by = at_(col, speed ? kSpeed : kEff);
    for (size_t i = 0; i < v.size(); ++i) {
        if (i == 0 || v[i][by] != v[i - 1][by]) {
            if (i > 0 && !enough(m.lines.back(), e))
                return false;
            if (!start(rs, i + first, rs.all[i + first].cells[by], v[i][by], speed, tip, fraction,
                       m, e))
                return false;
        }
        Pt p{v[i][at_(col, kFlow)], v[i][at_(col, kRatio)]};
        if (speed && col[kEff] >= 0) {
            const double eff = v[i][at_(col, kEff)];
            p.eff = fraction ? percent(eff) : eff;
            if (!(p.eff >= 1 && p.eff <= 100))
                return fail(e, 1,
                            at(rs.path, rs.all[i + first].line) + ": an efficiency of " +
                                format::general(p.eff) + " % is outside 1 to 100 %");
        }
        m.lines.back().pts.push_back(p);
    }
    return enough(m.lines.back(), e);
}

} // namespace map
