// Maps of three or four columns a row: speed lines as flow, speed, ratio; islands as flow,
// ratio, efficiency; or speed lines with an efficiency at each point. A header names the
// columns; without one the values tell the speed (one value along each line, 1000 or more)
// from the efficiency (one value along each line, 0 to 1 or 1 to 100).
#include <cmath>
#include <string>
#include <vector>

#include "forms.h"
#include "text.h"

namespace map {

using namespace text;

namespace {

enum Col { kFlow, kRatio, kSpeed, kEff, kCols };

// Whether the column holds one value along each line: runs of equal values, each of two rows
// or more.
bool runs(const std::vector<std::vector<double>> &v, size_t c)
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

bool within(const std::vector<std::vector<double>> &v, size_t c, double lo, double hi)
{
    for (const auto &r : v)
        if (!(r[c] >= lo && r[c] <= hi))
            return false;
    return true;
}

} // namespace

bool columns(const Records &rs, Map &m, Error &e, bool &form)
{
    form = false;
    const std::string &path = rs.path;
    const Record &head = rs.all[0];
    const size_t width = head.cells.size();
    if (width != 3 && width != 4)
        return true;
    int col[kCols] = {-1, -1, -1, -1};
    bool tip = false, header = true, numbers = true;
    for (size_t c = 0; c < width; ++c) {
        const std::string h = squeeze(head.cells[c]);
        double v;
        numbers = numbers && cellnumber(head.cells[c], rs.decimal, v);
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
    header =
        header && col[kFlow] >= 0 && col[kRatio] >= 0 &&
        (width == 3 ? (col[kSpeed] >= 0) != (col[kEff] >= 0) : col[kSpeed] >= 0 && col[kEff] >= 0);
    if (!header && !numbers)
        return true;
    form = true;
    // The values, every row as wide as the first.
    std::vector<std::vector<double>> v;
    std::vector<long> lines;
    for (size_t i = header ? 1 : 0; i < rs.all.size(); ++i) {
        const Record &r = rs.all[i];
        const std::string here = at(path, r.line);
        if (r.cells.size() != width)
            return fail(e, 1,
                        here + ": " + std::to_string(r.cells.size()) + " cells, the first line " +
                            std::to_string(width));
        v.emplace_back(width);
        for (size_t c = 0; c < width; ++c)
            if (!cellnumber(r.cells[c], rs.decimal, v.back()[c]))
                return fail(e, 1, here + ": " + quoted(r.cells[c]) + " is no number");
        lines.push_back(r.line);
    }
    if (v.empty())
        return fail(e, 1, path + ": a header and no points under it");
    const std::string add = path + ": the values do not tell speed lines from islands; add the "
                                   "header line ";
    if (!header) {
        if (width == 4)
            return fail(e, 1, add + "speed,flow,ratio,eff (or tip,flow,ratio,eff for m/s)");
        // As hobbyists write them: flow, speed, ratio or flow, ratio, efficiency.
        const bool speed = runs(v, 1) && !runs(v, 2) && within(v, 1, 1000, HUGE_VAL);
        const bool eff = runs(v, 2) && !runs(v, 1) &&
                         (within(v, 2, 0, 1) || within(v, 2, 1, 100)) && within(v, 2, 1e-300, 100);
        if (speed == eff)
            return fail(e, 1,
                        add + (runs(v, 1) && !runs(v, 2)
                                   ? "flow,tip,ratio (tip speeds in m/s) or flow,rpm,ratio"
                                   : "flow,rpm,ratio for speed lines or flow,ratio,eff for "
                                     "islands"));
        col[kFlow] = 0;
        col[kSpeed] = speed ? 1 : -1;
        col[kRatio] = speed ? 2 : 1;
        col[kEff] = speed ? -1 : 2;
        m.notes.push_back(
            path + ": read as " +
            (speed ? "flow, rpm, ratio (speed lines)" : "flow, ratio, efficiency (islands)") +
            ", as its values tell");
    }
    // An efficiency column of fractions (every one 1 or below) is read as one in percent.
    const bool fraction = col[kEff] >= 0 && within(v, static_cast<size_t>(col[kEff]), 0, 1);
    const int by = col[kSpeed] >= 0 ? col[kSpeed] : col[kEff];
    for (size_t i = 0; i < v.size(); ++i) {
        const double key = v[i][static_cast<size_t>(by)];
        if (i == 0 || key != v[i - 1][static_cast<size_t>(by)]) {
            if (i > 0 && !enough(m.lines.back(), e))
                return false;
            Line l;
            l.where = at(path, lines[i]);
            const std::string cell = rs.all[i + (header ? 1 : 0)].cells[static_cast<size_t>(by)];
            if (col[kSpeed] >= 0) {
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
                                l.where + ": an efficiency of " + shortest(l.value) +
                                    " % is outside 1 to 100 %");
            }
            m.lines.push_back(l);
        }
        Pt p{v[i][static_cast<size_t>(col[kFlow])], v[i][static_cast<size_t>(col[kRatio])]};
        if (col[kSpeed] >= 0 && col[kEff] >= 0) {
            const double eff = v[i][static_cast<size_t>(col[kEff])];
            p.eff = fraction ? percent(eff) : eff;
            if (!(p.eff >= 1 && p.eff <= 100))
                return fail(e, 1,
                            at(path, lines[i]) + ": an efficiency of " + shortest(p.eff) +
                                " % is outside 1 to 100 %");
        }
        m.lines.back().pts.push_back(p);
    }
    return enough(m.lines.back(), e);
}

} // namespace map
