// A table's header read as the calculator's quantities in their units, and each row settled and
// turned into the calculator's frame (the site's air pressure, the drop, a mass flow).
#include "units/site.h"
#include "units/units.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "calc/floatrule.h"
#include "table/format.h"

namespace site {

namespace {

// The unit a column is written in, and so how it becomes the calculator's.
enum Unit {
    kSame,    // the calculator's own
    kCelsius, // deg C
    kKpaVac,  // kPa of vacuum
    kKpa,     // kPa (gauge, or a difference)
    kBar,     // bar gauge
    kLitres,  // litres of displacement
    kInHgAbs, // inches of mercury, absolute
    kKpaAbs,  // kPa absolute
    kFeet,    // feet above sea level
    kMetres,  // metres above sea level
};

struct Column {
    const char *name;
    Quantity quantity;
    Unit unit;
};

const Column kColumns[] = {
    {"tempin", kTempin, kSame},
    {"tempin_c", kTempin, kCelsius},
    {"sucvac", kSucvac, kSame},
    {"sucvac_kpa", kSucvac, kKpaVac},
    {"presout", kPresout, kSame},
    {"presout_kpa", kPresout, kKpa},
    {"presout_bar", kPresout, kBar},
    {"presman", kPresman, kSame},
    {"presman_kpa", kPresman, kKpa},
    {"presman_bar", kPresman, kBar},
    {"rpm", kRpm, kSame},
    {"cid", kCid, kSame},
    {"litres", kCid, kLitres},
    {"voleff", kVoleff, kSame},
    {"compreff", kCompreff, kSame},
    {"tempman", kTempman, kSame},
    {"tempman_c", kTempman, kCelsius},
    {"baro", kSite, kInHgAbs},
    {"baro_kpa", kSite, kKpaAbs},
    {"altitude", kSite, kFeet},
    {"altitude_m", kSite, kMetres},
    {"icdrop", kDrop, kSame},
    {"icdrop_kpa", kDrop, kKpa},
    {"icdrop_bar", kDrop, kBar},
    {"iceff", kEff, kSame},
    {"massflow", kMassflow, kSame},
};
constexpr int kColumnCount = sizeof kColumns / sizeof kColumns[0];

// What each quantity is, for the message that names two columns giving it.
const char *const kWhat[kQuantities] = {
    "the ambient temperature",
    "the suction's vacuum",
    "the discharge pressure",
    "the manifold pressure",
    "the engine speed",
    "the displacement",
    "the volumetric efficiency",
    "the compression efficiency",
    "the manifold temperature",
    "the site's air pressure",
    "the intercooler's drop",
    "the intercooler's effectiveness",
    "the mass flow",
};

double convert(Unit u, double v)
{
    switch (u) {
    case kSame:
        return v;
    case kCelsius:
        return units::fahrenheit(units::Temperature::c, v);
    case kKpaVac:
        return v * units::kKpaInhg;
    case kKpa:
    case kKpaAbs:
        return v * units::kKpaPsi;
    case kBar:
        return v * units::kBarPsi;
    case kLitres:
        return v * units::kLitreCid;
    case kInHgAbs:
        return v * units::kInhgPsi;
    case kFeet:
        return standardpressure(v);
    case kMetres:
        return standardpressure(v * units::kFeetMetre);
    }
    return v;
}

// A cell's text as a message shows it: on one line.
std::string shown(const std::string &s)
{
    std::string out;
    for (const char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (u < 0x20 || u == 0x7f) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        } else
            out += c;
    }
    return out;
}

using table::trim;

// Whether a column of quantity c gives the calculator's input q: its own, or a drop in place of
// the manifold pressure, a mass flow in place of the volumetric efficiency.
bool gives(int c, int q)
{
    return c == q || (q == kPresman && c == kDrop) || (q == kVoleff && c == kMassflow);
}

// The quantities the calculator holds as floats, and so a cell beyond a float cannot give.
bool floating(int q) { return q <= kCompreff || q == kTempman || q == kMassflow; }

} // namespace

// Whether a column gives the calculator's input q, or it needs none (a solved pressure).
bool Layout::given(int q) const
{
    if (solved_ && (q == kPresout || q == kPresman))
        return true;
    for (int c = 0; c < kQuantities; ++c)
        if (has(static_cast<Quantity>(c)) && gives(c, q))
            return true;
    return false;
}

// With the pressures solved from a power target, no column gives them.
bool Layout::unsolved(std::string &why) const
{
    for (const Quantity q : {kPresout, kPresman, kMassflow})
        if (solved_ && has(q)) {
            why = "column " + names_[static_cast<size_t>(cell_[q])] +
                  " with a power target, which gives the pressures";
            return false;
        }
    return true;
}

namespace {

// Which of kColumns header cell i names, or -1 and why none does.
int column(const std::vector<std::string> &header, size_t i, std::string &why)
{
    const std::string written = trim(header[i]), name = table::name(header[i]);
    for (int k = 0; k < kColumnCount; ++k)
        if (name == kColumns[k].name)
            return k;
    if (written.empty()) // a spreadsheet's stray separator, most often at the end
        why = "column " + std::to_string(i + 1) + " has no name" +
              (i + 1 == header.size() ? " (the header ends in a separator)" : "");
    else
        why = "unknown column \"" + shown(written) + "\"";
    return -1;
}

} // namespace

bool Layout::read(const std::vector<std::string> &header, std::string &why, bool solved)
{
    solved_ = solved;
    names_.clear();
    column_.clear();
    for (int &c : cell_)
        c = -1;
    for (size_t i = 0; i < header.size(); ++i) {
        const std::string written = trim(header[i]);
        const int k = column(header, i, why);
        if (k < 0)
            return false;
        for (size_t j = 0; j < i; ++j)
            if (column_[j] == k) {
                why = "column " + written + " named twice";
                return false;
            }
        const Quantity q = kColumns[k].quantity;
        if (cell_[q] >= 0) {
            why = "columns " + names_[static_cast<size_t>(cell_[q])] + " and " + written +
                  " both give " + kWhat[q];
            return false;
        }
        cell_[q] = static_cast<int>(i);
        names_.push_back(written);
        column_.push_back(k);
    }
    auto both = [&](Quantity a, Quantity b, const char *what) {
        if (!has(a) || !has(b))
            return false;
        why = "columns " + names_[static_cast<size_t>(cell_[a])] + " and " +
              names_[static_cast<size_t>(cell_[b])] + " both give " + what;
        return true;
    };
    if (!unsolved(why))
        return false;
    if (both(kPresman, kDrop, "the manifold pressure") ||
        both(kTempman, kEff, "the manifold temperature"))
        return false;
    for (int q = kTempin; q <= kCompreff; ++q) {
        if (given(q))
            continue;
        std::string names;
        std::vector<const char *> all;
        for (const Column &c : kColumns)
            if (gives(c.quantity, q))
                all.push_back(c.name);
        for (size_t j = 0; j < all.size(); ++j)
            names += std::string(j == 0 ? "" : j + 1 == all.size() ? " or " : ", ") + all[j];
        why = "no column " + names;
        return false;
    }
    return true;
}

const char *Layout::name(Quantity q) const
{
    const Quantity by = q == kPresman && has(kDrop) ? kDrop : q;
    if (has(by))
        return kColumns[column_[static_cast<size_t>(cell_[by])]].name;
    for (const Column &c : kColumns) // none (voleff beside a mass flow): the calculator's own
        if (c.quantity == q)
            return c.name;
    return "";
}

Gauge Layout::gauge() const
{
    // The intercooler's drop is the gauge nearest the manifold's; then the suction's vacuum,
    // then the site's barometer.
    for (const Quantity q : {kDrop, kSucvac, kSite}) {
        if (!has(q))
            continue;
        const Unit u = kColumns[column_[static_cast<size_t>(cell_[q])]].unit;
        if (u == kBar)
            return Gauge::bar;
        if (u == kKpa || u == kKpaVac || u == kKpaAbs)
            return Gauge::kpa;
    }
    return Gauge::psi;
}

std::string Row::where() const
{
    return "row " + std::to_string(number) + " (line " + std::to_string(line) + ")";
}

std::string Rows::where(long line) const
{
    return "row " + std::to_string(rows_) + " (line " + std::to_string(line) + ")";
}

// The row's cells checked and settled: an empty cell keeps the row before's, but for the
// intercooler outlet temperature, which belongs to its own row.
bool Rows::settle(const table::Record &r, std::string &tempman, std::string &why)
{
    const size_t n = layout_->cells();
    if (r.cells.size() > n) {
        why = where(r.line) + ": " + std::to_string(r.cells.size()) + " cells, the header has " +
              std::to_string(n);
        return false;
    }
    now_.resize(n);
    nowv_.resize(n);
    nowf_.resize(n);
    for (size_t c = 0; c < n; ++c) {
        // The message's start is made only for a message.
        auto at = [&] { return where(r.line) + ", column " + layout_->names_[c] + ": "; };
        if (r.open && c + 1 == r.cells.size()) {
            why = at() + "a quoted cell is not closed before the end of the table";
            return false;
        }
        if (r.toolong == static_cast<int>(c)) {
            why = at() + "a cell of " + std::to_string(table::kLongest) + " characters or more";
            return false;
        }
        // A cell has blanks at its ends only where they were quoted: copied to trim them then.
        static const std::string none;
        const std::string &cell = c < r.cells.size() ? r.cells[c] : none;
        std::string trimmed;
        const bool ends = !cell.empty() && (cell.front() == ' ' || cell.front() == '\t' ||
                                            cell.back() == ' ' || cell.back() == '\t');
        const std::string &x = ends ? (trimmed = trim(cell)) : cell;
        double v = 0;
        float f = 0;
        if (!x.empty() && !table::number(x, decimal_, v, &f)) {
            why = at() + "\"" + shown(x) + "\" is no number";
            return false;
        }
        if (kColumns[layout_->column_[c]].quantity == kTempman) {
            tempman = x;
            tempmanv_ = v;
            tempmanf_ = f;
        } else if (!x.empty()) {
            now_[c] = x;
            nowv_[c] = v;
            nowf_[c] = f;
        } else if (rows_ == 1) {
            why = at() + "empty in the first row";
            return false;
        }
    }
    return true;
}

// Each quantity in the calculator's unit, and the cell's own text when it is in that unit.
bool Rows::values(const std::string &tempman, Values &v, std::string &why) const
{
    for (int q = 0; q < kQuantities; ++q) {
        const int c = layout_->cell_[q];
        if (c < 0)
            continue;
        const size_t cell = static_cast<size_t>(c);
        const Column &col = kColumns[layout_->column_[cell]];
        const std::string &text = q == kTempman ? tempman : now_[cell];
        if (text.empty())
            continue;
        v.own[q] = table::reply(text, decimal_);
        v.same[q] = col.unit == kSame;
        const double x = q == kTempman ? tempmanv_ : nowv_[cell];
        v.single[q] = q == kTempman ? tempmanf_ : nowf_[cell];
        auto at = [&] { return where(line_) + ", column " + layout_->names_[cell] + ": "; };
        const double feet = col.unit == kMetres ? x * units::kFeetMetre : x;
        if ((col.unit == kFeet || col.unit == kMetres) && !(feet >= kLowest && feet <= kHighest)) {
            why = at() + text + " is outside the standard atmosphere (" +
                  (col.unit == kFeet ? "-16500 to 36000 ft" : "-5029.2 to 10972.8 m") + ")";
            return false;
        }
        v.value[q] = convert(col.unit, x);
        if (floating(q) && !std::isfinite(held(v.value[q]))) {
            why = at() + text + " is beyond what the calculator holds";
            return false;
        }
        if (q == kSite && !(v.value[q] > 0)) {
            why = at() + text + " is no air pressure (it must be above 0)";
            return false;
        }
        if (q == kEff && !(x >= 0 && x <= 100)) {
            why = at() + text + " is not between 0 and 100";
            return false;
        }
    }
    return true;
}

bool Rows::next(const table::Record &r, Row &row, std::string &why)
{
    ++rows_;
    line_ = r.line;
    std::string tempman;
    Values v;
    if (!settle(r, tempman, why) || !values(tempman, v, why))
        return false;
    const bool site = layout_->has(kSite), drop = layout_->has(kDrop);
    const double baro = site ? v.value[kSite] : kAmbient;
    if (drop)
        v.value[kPresman] = v.value[kPresout] - v.value[kDrop];
    const double p1 = inlet(baro, v.value[kSucvac]);
    if (!(p1 > 0)) {
        why = where(r.line) + ": the inlet's absolute pressure is " + format::figure(p1, 3) +
              " psia, not above 0";
        return false;
    }
    if (site) {
        const Gauges g = frame(baro, {v.value[kSucvac], v.value[kPresout], v.value[kPresman]});
        v.value[kSucvac] = g.sucvac;
        v.value[kPresout] = g.presout;
        v.value[kPresman] = g.presman;
    }
    const bool mass = layout_->has(kMassflow);
    row.drop = drop && layout_->solved_ ? v.value[kDrop] : 0;
    for (int q = kTempin; q <= kCompreff; ++q) {
        const size_t k = static_cast<size_t>(q);
        if (layout_->solved_ && (q == kPresout || q == kPresman)) {
            // The target's to give; a drop in place of the manifold pressure shows as given.
            row.text[k] = q == kPresman && drop ? v.own[kDrop] : std::string();
            row.value[k] = 0;
            continue;
        }
        const bool moved = site && (q == kSucvac || q == kPresout || q == kPresman);
        // The cell as the table gave it, in its own unit (a drop in place of the manifold
        // pressure); the float the calculator reads from the reply it would be given: the
        // cell's own in its unit, else the digits of the value's nearest float.
        row.text[k] = std::move(q == kPresman && drop ? v.own[kDrop] : v.own[q]);
        if (q == kVoleff && !layout_->has(kVoleff))
            row.value[k] = 100; // a first guess: the mass flow gives it
        else if (v.same[q] && !moved)
            row.value[k] = v.single[q];
        else
            row.value[k] = held(v.value[q]);
    }
    row.cooled = !tempman.empty();
    row.tempman = 0;
    if (row.cooled)
        row.tempman = v.same[kTempman] ? v.single[kTempman] : held(v.value[kTempman]);
    row.hasmass = mass;
    row.massflow = mass ? held(v.value[kMassflow]) : 0;
    row.baro = baro;
    row.iceff = layout_->has(kEff) ? v.value[kEff] : -1;
    row.number = rows_;
    row.line = r.line;
    return true;
}

} // namespace site
