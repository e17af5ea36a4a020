// A log as loggers write it: the header looked for under a preamble, the columns found by
// their header text, their variable in parentheses or their long name in a row below, their
// units taken from the log where the options leave them out.
#include "log/reader.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "calc/constants.h"

namespace logread {

namespace {

// What the rows held while the header is looked for may take, in bytes: past it the look
// ahead stops.
constexpr size_t kHeldMost = size_t{8} << 20;

const Quantity kAll[] = {kRpm, kMap, kMaf, kIat, kBoost, kInlet, kBaro, kAmbient, kThrottle};

// The option as messages name it, with the preset that named the column.
std::string option(const options::Column &c)
{
    return c.preset != nullptr ? std::string(c.option) + ", from --logger " + c.preset
                               : std::string(c.option);
}

std::string header(const std::vector<std::string> &cells)
{
    std::string list;
    for (size_t k = 0; k < cells.size() && list.size() < 400; ++k)
        list += (k > 0 ? ", " : "") + shown(cells[k]);
    return list.size() >= 400 ? list + ", ..." : list;
}

// The parts of a header name in parentheses: "Eng spd(nmot_w) (1/min)" has "nmot_w" and
// "1/min".
std::vector<std::string> groups(const std::string &cell)
{
    std::vector<std::string> all;
    size_t at = 0;
    while ((at = cell.find('(', at)) != std::string::npos) {
        const size_t close = cell.find(')', at + 1);
        if (close == std::string::npos)
            break;
        all.push_back(cell.substr(at + 1, close - at - 1));
        at = close + 1;
    }
    return all;
}

// The unit a header name ends with, in parentheses, if any.
std::string trailing(const std::string &cell)
{
    const std::string n = table::name(cell);
    if (n.empty() || n.back() != ')')
        return "";
    const std::vector<std::string> all = groups(n);
    return all.empty() ? "" : all.back();
}

bool numeric(const table::Record &r, char decimal)
{
    double v = 0;
    for (const std::string &cell : r.cells)
        if (table::number(cell, decimal, v))
            return true;
    return false;
}

void toutf8(table::Record &r)
{
    for (std::string &cell : r.cells)
        cell = table::utf8(cell);
}

Bad unread(const std::string &name)
{
    const int e = errno;
    return {2, shown(name, 200) + ": cannot read" +
                   (e != 0 ? std::string(": ") + strerror(e) : std::string())};
}

} // namespace

std::string shown(const std::string &s, size_t most)
{
    std::string t;
    for (char c : s.substr(0, most))
        t.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c);
    if (s.size() > most)
        t += "...";
    return t;
}

const options::Column &column(const options::Options &o, Quantity q)
{
    switch (q) {
    case kRpm:
        return o.rpm;
    case kMap:
        return o.map;
    case kMaf:
        return o.maf;
    case kIat:
        return o.iat;
    case kBoost:
        return o.boost;
    case kInlet:
        return o.inlet;
    case kBaro:
        return o.baro;
    case kAmbient:
        return o.ambient;
    case kThrottle:
    case kQuantities:
        break;
    }
    return o.throttle;
}

Log::Log(const options::Options &o, FILE *in, std::string name, std::vector<std::string> &warnings)
    : o_(&o), name_(std::move(name)), warnings_(&warnings)
{
    errno = 0;
    source_ = open(in, name_);
    find(warnings);
}

// One more record held for the header's search; false at the end of the log or of what the
// search may hold.
bool Log::pull()
{
    if (ended_ || heldbytes_ > kHeldMost)
        return false;
    table::Record r;
    if (!source_->next(r)) {
        ended_ = true;
        if (source_->failed())
            throw unread(name_);
        return false;
    }
    if (r.raw.find('\0') != std::string::npos)
        throw Bad{1, shown(name_, 200) + ": line " + std::to_string(r.line) +
                         " holds NUL bytes: the log looks like UTF-16 without a byte-order "
                         "mark; save it as UTF-8, or as UTF-16 with its mark"};
    if (r.open)
        throw Bad{1, shown(name_, 200) + ": line " + std::to_string(r.line) +
                         ": a quoted cell is not closed"};
    heldbytes_ += r.raw.size() + 64;
    toutf8(r);
    held_.push_back(std::move(r));
    return true;
}

namespace {

// The cells of the header that fit a name: its own text; failing that, the variable in
// parentheses or the long name in a row below.
std::vector<size_t> fitting(const std::string &name, const table::Record &head, const Block &block)
{
    const std::string want = table::name(name);
    std::vector<size_t> fits;
    for (size_t k = 0; k < head.cells.size(); ++k)
        if (table::name(head.cells[k]) == want)
            fits.push_back(k);
    if (!fits.empty())
        return fits;
    for (size_t k = 0; k < head.cells.size(); ++k) {
        bool fit = false;
        for (const std::string &g : groups(head.cells[k]))
            fit = fit || table::name(g) == want;
        for (const table::Record *b : block.rows)
            fit = fit || (k < b->cells.size() && table::name(b->cells[k]) == want);
        if (fit)
            fits.push_back(k);
    }
    return fits;
}

// The unit the log states for cell k: "(unit)" at the end of the header name, or a row below.
// A units row that says otherwise than the header's name is set in below (status 1 unless an
// option gives the unit).
bool stated(const options::Column &c, size_t k, const table::Record &head, const Block &block,
            units::Unit &u, std::string &below)
{
    const bool named = units::parse(c.kind, trailing(head.cells[k]), u);
    for (const table::Record *b : block.rows) {
        units::Unit row;
        if (k < b->cells.size() && units::parse(c.kind, b->cells[k], row)) {
            if (!named) {
                u = row;
                return true;
            }
            if (row != u)
                below = units::name(row);
            return true;
        }
    }
    return named;
}

} // namespace

// The rows below the candidate header up to the first with a number: its units and long names.
Block Log::block()
{
    const char sep = held_.front().sep, decimal = sep == ';' ? ',' : '.';
    Block rows;
    for (size_t j = 1;; ++j) {
        if (j == held_.size() && !pull())
            break;
        const table::Record *r = &held_[j];
        // Split again only where the row suggested another separator than the header's.
        if (r->sep != sep) {
            rows.split.push_back(*r);
            table::Reader::split(r->raw, sep, rows.split.back());
            toutf8(rows.split.back());
            r = &rows.split.back();
        }
        if (numeric(*r, decimal))
            break;
        rows.rows.push_back(r);
    }
    return rows;
}

// Whether the candidate header holds every column named; why not, when it does not.
bool Log::holds(const Block &rows, std::vector<size_t> (&fits)[kQuantities], size_t &found,
                std::string &missing) const
{
    const table::Record &head = held_.front();
    size_t named = 0;
    found = 0;
    for (Quantity q : kAll) {
        const options::Column &c = column(*o_, q);
        if (!c.given)
            continue;
        ++named;
        fits[q] = fitting(c.name, head, rows);
        if (!fits[q].empty()) {
            ++found;
            continue;
        }
        if (!missing.empty())
            continue;
        if (!c.badunit.empty()) {
            missing = c.option;
            missing += ": unit \"" + shown(c.badunit);
            missing += "\" not understood (";
            missing += units::names(c.kind);
            missing += "), and ";
        }
        missing += "no column \"" + shown(c.name);
        missing += "\" (" + option(c);
        missing += ") in " + shown(name_, 200);
        missing += "; the columns of line " + std::to_string(head.line);
        missing += ": " + header(head.cells);
    }
    return found == named;
}

// The header's columns settled: each one's cell and unit.
void Log::settle(const Block &rows, const std::vector<size_t> (&fits)[kQuantities],
                 std::vector<std::string> &warnings)
{
    const table::Record &head = held_.front();
    const std::string log = shown(name_, 200) + ": ";
    for (Quantity q : kAll) {
        const options::Column &c = column(*o_, q);
        if (!c.given)
            continue;
        if (fits[q].size() > 1)
            throw Bad{1, log + "the name \"" + shown(c.name) + "\" (" + option(c) + ") fits " +
                             std::to_string(fits[q].size()) + " columns: \"" +
                             shown(head.cells[fits[q][0]]) + "\" and \"" +
                             shown(head.cells[fits[q][1]]) + "\""};
        const size_t k = fits[q][0];
        index_[q] = k;
        if (!c.hasunit)
            continue;
        units::Unit own;
        std::string below;
        const bool states = stated(c, k, head, rows, own, below);
        const std::string what = "column \"" + shown(head.cells[k]) + "\" (" + option(c) + ")";
        if (!below.empty()) {
            std::string says = log + what;
            says.append(": its name says ").append(units::name(own));
            says.append(", the units row below it ").append(below);
            if (!c.unitgiven)
                throw Bad{1, says.append(": give the unit as COLUMN:UNIT")};
            says.append("; ").append(units::name(c.unit)).append(" is given, and used");
            warnings.push_back(says);
            own = c.unit; // said once
        }
        // Raw numbers of a scale the log's form does not state: read only with a unit given.
        std::string note = source_->note(k);
        if (!note.empty() && !c.unitgiven)
            throw Bad{1, note.insert(0, log + what + ": ")};
        if (c.unitgiven && states && own != c.unit)
            warnings.push_back(log + what + ": the log gives its unit as " + units::name(own) +
                               "; " + units::name(c.unit) + " is given, and used");
        // The option's unit, else the log's, else the preset's (or rpm, the only speed).
        const bool theirs = c.unitgiven || !states;
        if (theirs && !c.unitgiven && !c.fallback && c.kind != units::Kind::speed)
            throw Bad{1, log + what + ": the log states no unit for it: give it as COLUMN:UNIT (" +
                             units::names(c.kind) + ")"};
        unit_[q] = theirs ? c.unit : own;
        if ((q == kBaro || q == kInlet) && units::gauge(unit_[q].pressure))
            throw Bad{1, log + what + " is an absolute pressure, " + units::name(unit_[q]) +
                             " a gauge unit"};
    }
}

void Log::find(std::vector<std::string> &warnings)
{
    const long wanted = static_cast<long>(o_->headerline);
    const long last = wanted > 0 ? wanted : kHeaderLines;
    const std::string log = shown(name_, 200) + ": ";
    std::string best; // why the line that held the most columns is not the header
    size_t bestfound = 0;
    bool any = false;
    for (;;) {
        if (held_.empty() && !pull()) {
            if (!any)
                throw Bad{1, log + "no header line: the log is empty"};
            if (wanted > 0 && best.empty())
                throw Bad{1, log + "the log has no line " + std::to_string(wanted) +
                                 " (--header-line)"};
            throw Bad{1, best};
        }
        any = true;
        const long line = held_.front().line;
        if (line > last && wanted > 0 && best.empty())
            throw Bad{1, log + "line " + std::to_string(wanted) +
                             " is blank or a comment (--header-line)"};
        if (line > last && best.empty())
            throw Bad{1, log + "no line of the first " + std::to_string(kHeaderLines) +
                             " holds a header (see --header-line)"};
        if (line > last)
            throw Bad{1, best + " (the header is looked for in the first " +
                             std::to_string(kHeaderLines) + " lines; see --header-line)"};
        if (line < wanted) {
            held_.pop_front();
            continue;
        }
        const Block rows = block();
        std::vector<size_t> fits[kQuantities];
        size_t found = 0;
        std::string missing;
        if (holds(rows, fits, found, missing)) {
            settle(rows, fits, warnings);
            break;
        }
        if (best.empty() || found > bestfound) {
            best = missing;
            bestfound = found;
        }
        if (wanted > 0)
            throw Bad{1, missing};
        held_.pop_front();
    }
    headerline_ = held_.front().line;
    const char sep = held_.front().sep;
    source_->fix(sep);
    held_.pop_front();
    // A CSV log's rows read while the header was looked for, split with its separator now (a
    // log of another form gives them split).
    if (sep != 0)
        for (table::Record &r : held_)
            table::Reader::split(r.raw, sep, r);
}

bool Log::record(table::Record &r)
{
    if (!held_.empty()) {
        r = std::move(held_.front());
        held_.pop_front();
        return true;
    }
    if (ended_)
        return false;
    return source_->next(r);
}

// A row's values in the calculator's units, its gauges made absolute with its own barometer.
void Log::convert(const double (&v)[kQuantities], Sample &s) const
{
    const double air =
        o_->baro.given ? units::psi(unit_[kBaro].pressure, v[kBaro]) : calc::kAtmosphere;
    for (Quantity q : kAll) {
        const units::Unit &u = unit_[q];
        double x = v[q];
        if (q != kThrottle && column(*o_, q).given) {
            if (u.kind == units::Kind::pressure)
                x = units::psi(u.pressure, x) + (units::gauge(u.pressure) ? air : 0);
            else if (u.kind == units::Kind::temperature)
                x = units::fahrenheit(u.temperature, x);
            else if (u.kind == units::Kind::flow)
                x = units::lbmin(u.flow, x);
        }
        s.v[q] = x;
    }
}

bool Log::next(Sample &s)
{
    const char decimal = source_->decimal();
    table::Record r;
    while (record(r)) {
        if (r.open)
            throw Bad{1, shown(name_, 200) + ": row " + std::to_string(rows_ + 1) + " (line " +
                             std::to_string(r.line) +
                             "): a quoted cell is not closed at the end of the log"};
        double v[kQuantities] = {};
        bool number[kQuantities] = {}, blank = false, anynumber = false;
        for (Quantity q : kAll) {
            const options::Column &c = column(*o_, q);
            if (!c.given)
                continue;
            const size_t k = index_[q];
            const std::string &cell = k < r.cells.size() ? r.cells[k] : std::string();
            blank = blank || missing(cell);
            // A quoted number's blanks inside its quotes (" 1171") are no part of it.
            number[q] = table::number(table::trim(cell), decimal, v[q]);
            anynumber = anynumber || number[q];
        }
        // Below the header and above the data: a row of units or of long names.
        if (!data_ && !anynumber) {
            ++between_;
            continue;
        }
        data_ = true;
        ++rows_;
        const std::string where = shown(name_, 200) + ": row " + std::to_string(rows_) + " (" +
                                  source_->lines() + " " + std::to_string(r.line) + ")";
        for (Quantity q : kAll) {
            const options::Column &c = column(*o_, q);
            if (!c.given)
                continue;
            const size_t k = index_[q];
            const std::string col = ", column \"" + shown(c.name) + "\"";
            if (r.toolong == static_cast<int>(k))
                throw Bad{1, where + col + ": a cell of " + std::to_string(table::kLongest) +
                                 " characters or more"};
            const std::string &cell = k < r.cells.size() ? r.cells[k] : std::string();
            if (!missing(cell) && !number[q])
                throw Bad{1, where + col + ": \"" + shown(cell) + "\" is no number"};
            if (number[q] && !(std::fabs(v[q]) <= static_cast<double>(FLT_MAX)))
                throw Bad{1, where + col + ": \"" + shown(cell) +
                                 "\" is beyond what the calculator holds"};
        }
        if (blank) {
            ++blanks_;
            continue;
        }
        convert(v, s);
        return true;
    }
    ended_ = true;
    if (source_->failed())
        throw unread(name_);
    source_->ended(*warnings_);
    return false;
}

} // namespace logread
