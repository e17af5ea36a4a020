// Maps of three or four columns a row: speed lines as flow, speed, ratio; islands as flow,
// ratio, efficiency; or speed lines with an efficiency at each point. A header names the
// columns (this project's words or a performance program's: RPM, WC, PRC, ETAC); without one
// --map-columns names them, or the values tell the speed (one value along each line, 1000 or
// more, or a tip speed below 1000 with the wheel known) from the efficiency (one value along
// each line, 0 to 1 or 1 to 100).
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

// The column a header's name (squeezed) or a --map-columns name is: the words of this
// project and those of performance programs' tables (WC, PRC, ETAC, NC). tip is set for tip.
int kind(const std::string &h, bool &tip)
{
    static const struct {
        const char *name;
        int col;
    } kNames[] = {{"flow", kFlow},      {"w", kFlow},    {"wc", kFlow},     {"ratio", kRatio},
                  {"pr", kRatio},       {"prc", kRatio}, {"speed", kSpeed}, {"rpm", kSpeed},
                  {"n", kSpeed},        {"nc", kSpeed},  {"tip", kSpeed},   {"eff", kEff},
                  {"efficiency", kEff}, {"eta", kEff},   {"etac", kEff}};
    for (const auto &k : kNames)
        if (h == k.name) {
            tip = tip || h == "tip";
            return k.col;
        }
    return -1;
}

// Whether names name flow, ratio and a speed or an efficiency (both, in four columns), each
// once; their columns into col.
bool named(const std::vector<std::string> &names, int (&col)[kCols], bool &tip)
{
    const size_t width = names.size();
    for (size_t c = 0; c < width; ++c) {
        const int k = kind(names[c], tip);
        if (k < 0 || col[k] >= 0)
            return false;
        col[k] = static_cast<int>(c);
    }
    return col[kFlow] >= 0 && col[kRatio] >= 0 &&
           (width == 3 ? (col[kSpeed] >= 0) != (col[kEff] >= 0)
                       : width == 4 && col[kSpeed] >= 0 && col[kEff] >= 0);
}

// The columns a header names: true when it names flow, ratio and a speed or an efficiency (both,
// in four columns); numbers says whether its cells are numbers instead.
bool heading(const Record &head, char decimal, int (&col)[kCols], bool &tip, bool &numbers)
{
    std::vector<std::string> names;
    numbers = true;
    for (const std::string &cell : head.cells) {
        double v;
        numbers = numbers && cellnumber(cell, decimal, v);
        names.push_back(squeeze(cell));
    }
    return named(names, col, tip);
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

// Without a header, as hobbyists write them: flow, speed, ratio (tip speeds below 1000 when the
// wheel is known), flow, ratio, efficiency, or speed, flow, ratio, efficiency as a fraction,
// told by the values; false with the header line to add.
bool guess(const Records &rs, const Values &v, int (&col)[kCols], bool &tip, Map &m, cli::Error &e)
{
    const std::string add = rs.path + ": the values do not tell speed lines from islands; add "
                                      "the header line ";
    std::string what;
    if (v[0].size() == 4) {
        // One speed along each line, 1000 or more, and an efficiency at each point in 0 to 1:
        // the ratio, above 1 somewhere, is no fraction.
        if (!(runs(v, 0) && within(v, 0, 1000, HUGE_VAL) && !runs(v, 1) &&
              within(v, 3, 1e-300, 1) && !within(v, 2, 0, 1)))
            return fail(e, 1,
                        add + "speed,flow,ratio,eff (or tip,flow,ratio,eff for m/s), or give "
                              "the columns with --map-columns");
        col[kSpeed] = 0, col[kFlow] = 1, col[kRatio] = 2, col[kEff] = 3;
        what = "speed, flow, ratio, efficiency (speed lines with an efficiency at each point)";
    } else {
        const bool second = runs(v, 1) && !runs(v, 2), third = runs(v, 2) && !runs(v, 1);
        const bool speed = second && within(v, 1, 1000, HUGE_VAL);
        // Tip speeds, in m/s, are below 1000: read as such when the wheel turns them into rpm.
        tip = second && !speed && m.wheel > 0 && within(v, 1, 1e-300, 999.999999);
        const bool eff =
            third && (within(v, 2, 0, 1) || within(v, 2, 1, 100)) && within(v, 2, 1e-300, 100);
        if ((speed || tip) == eff)
            return fail(e, 1,
                        add + (second ? "flow,tip,ratio (tip speeds in m/s, or give --wheel) or "
                                        "flow,rpm,ratio"
                                      : "flow,rpm,ratio for speed lines or flow,ratio,eff for "
                                        "islands"));
        col[kFlow] = 0;
        col[kSpeed] = eff ? -1 : 1;
        col[kRatio] = eff ? 1 : 2;
        col[kEff] = eff ? 2 : -1;
        what = tip     ? "flow, tip speed in m/s, ratio (speed lines, the wheel given)"
               : speed ? "flow, rpm, ratio (speed lines)"
                       : "flow, ratio, efficiency (islands)";
    }
    m.notes.push_back(rs.path + ": read as " + what + ", as its values tell");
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
    if (!values(rs, first, width, v, e))
        return false;
    // A headerless file's columns as the user named them, else as the values tell.
    const bool given = !header && m.columns.size() == width;
    if (given) {
        for (int &c : col)
            c = -1;
        if (!named(m.columns, col, tip))
            return fail(e, 1,
                        rs.path + ": the columns named do not fit its " + std::to_string(width) +
                            " columns");
        m.columnstaken = true;
    }
    if (!header && !given && !guess(rs, v, col, tip, m, e))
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

namespace map {

bool columnnames(const std::string &text, std::vector<std::string> &names, std::string &why)
{
    names.clear();
    size_t from = 0;
    for (;;) {
        const size_t comma = text.find(',', from);
        names.push_back(text::squeeze(text.substr(from, comma - from)));
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    int col[kCols] = {-1, -1, -1, -1};
    bool tip = false;
    for (const std::string &n : names)
        if (n != "flow" && n != "ratio" && n != "speed" && n != "rpm" && n != "tip" && n != "eff") {
            why = "\"" + n + "\" is none of flow, speed (or rpm), tip, ratio and eff";
            return false;
        }
    if ((names.size() == 3 || names.size() == 4) && named(names, col, tip))
        return true;
    why = "three or four columns are flow, ratio and a speed (speed, rpm or tip) or eff, or "
          "both, each once";
    return false;
}

void untaken(Map &m)
{
    if (m.columns.empty() || m.columnstaken)
        return;
    std::string files;
    for (const std::string &f : m.files)
        files += (files.empty() ? "" : ", ") + f;
    m.notes.push_back("--map-columns: no file of " + files + " is one of " +
                      std::to_string(m.columns.size()) +
                      " columns without a header; it was not used");
}

} // namespace map
