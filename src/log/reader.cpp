// A log as loggers write it: the header looked for under a preamble, the columns found by
// their header text, their variable in parentheses or their long name in a row below, their
// units taken from the log where the options leave them out.
#include "log/reader.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "calc/constants.h"
#include "table/format.h"

namespace logread {

namespace {

// What the rows held while the header is looked for may take, in bytes: past it the look
// ahead stops.
constexpr size_t kHeldMost = size_t{8} << 20;

// The rows read ahead to tell a pressure's frame by its values, at most (and at most
// kHeldMost bytes of them).
constexpr size_t kAhead = 20000;

// The cell of a row too short to reach a column.
const std::string kNone;

// In the order the table of names looks for them: the AFR before lambda, so that lambda is
// looked for only where the AFR is not logged.
const Quantity kAll[] = {kRpm,     kMap,      kMaf, kIat,  kBoost, kInlet, kBaro,
                         kAmbient, kThrottle, kVe,  kFuel, kAfr,   kLambda};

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
    case kVe:
        return o.ve;
    case kFuel:
        return o.fuel;
    case kLambda:
        return o.lambda;
    case kAfr:
        return o.afr;
    case kThrottle:
    case kQuantities:
        break;
    }
    return o.throttle;
}

Log::Log(const options::Options &o, FILE *in, std::string name, std::vector<std::string> &warnings,
         std::vector<std::string> &notes)
    : o_(&o), name_(std::move(name)), warnings_(&warnings)
{
    errno = 0;
    source_ = open(in, name_);
    find(warnings, notes);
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

// A cell as the table of names places it: the quantity, the entry, whether wholly.
struct Place {
    Quantity quantity = kQuantities;
    size_t entry = 0, words = 0;
    bool whole = false;
    std::string name; // the entry's words
};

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

// The unit the log states for cell k: at the end of the header's name ("[unit]", "(unit)" or
// a last word), or in a row below. A units row that says otherwise than the header's name is
// set in below (status 1 unless an option gives the unit).
bool stated(units::Kind kind, size_t k, const table::Record &head, const Block &block,
            units::Unit &u, std::string &below)
{
    const bool named = units::parse(kind, names::split(head.cells[k]).unit, u);
    for (const table::Record *b : block.rows) {
        units::Unit row;
        if (k < b->cells.size() && units::parse(kind, b->cells[k], row)) {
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

// The kind of unit a text is, if it is one.
bool kindof(const std::string &text, units::Kind &kind)
{
    units::Unit u;
    for (const units::Kind k : {units::Kind::speed, units::Kind::pressure, units::Kind::temperature,
                                units::Kind::flow, units::Kind::percent})
        if (units::parse(k, text, u)) {
            kind = k;
            return true;
        }
    return false;
}

// Where a header cell (or its text in a row below) is best placed by the table: the quantity of
// a logger's variable in it, else the quantity whose name in it has the most words (the more
// telling: "intake air temp before compressor" over "intake air temp"), a whole fit before a
// part, then the earlier entry.
Place place(const options::Options &o, const std::vector<std::string> &texts)
{
    Place best;
    const std::vector<names::Entry> &table = names::table();
    for (const std::string &text : texts) {
        const names::Cell cell = names::split(text);
        if (cell.words.empty() || names::aside(cell.words))
            continue;
        units::Kind kind{};
        const bool hasunit = kindof(cell.unit, kind);
        for (size_t e = 0; e < table.size(); ++e) {
            const int fit = names::fits(table[e], cell.words);
            if (fit < 0)
                continue;
            // A unit of another kind than the quantity's: not this quantity's column.
            if (hasunit && kind != column(o, table[e].quantity).kind)
                continue;
            // A logger's variable tells more than any name of words ("pvdks_w" over a long
            // name's "boost pressure").
            const size_t n = table[e].variable ? 100 : names::words(table[e].words).size();
            const bool better = best.quantity == kQuantities || n > best.words ||
                                (n == best.words && fit == 1 && !best.whole);
            if (better) {
                best.quantity = table[e].quantity;
                best.entry = e;
                best.words = n;
                best.whole = fit == 1;
                best.name = table[e].words;
            }
        }
    }
    // Within the quantity, the earliest entry the cell fits ranks it against other cells.
    if (best.quantity != kQuantities)
        for (const std::string &text : texts) {
            const names::Cell cell = names::split(text);
            if (names::aside(cell.words))
                continue;
            for (size_t e = 0; e < best.entry; ++e)
                if (table[e].quantity == best.quantity && names::fits(table[e], cell.words) >= 0) {
                    best.entry = e;
                    best.whole = names::fits(table[e], cell.words) == 1;
                    best.name = table[e].words;
                    break;
                }
        }
    return best;
}

// Whether a quantity is to be looked for by the table of names: no option names it (nor
// leaves it out), and the run has a use for it. Where options or a preset name columns, only
// what the table cannot do without is looked for: no barometer, throttle, boost or inlet
// behind the user's back.
bool wanted(const options::Options &o, Quantity q, const bool (&in)[kQuantities])
{
    const options::Column &c = column(o, q);
    if ((c.given && c.preset == nullptr) || c.none)
        return false;
    bool named = !o.logger.empty();
    for (Quantity k : kAll)
        named = named || column(o, k).given;
    switch (q) {
    case kAmbient:
        return !o.hastempin;
    case kInlet:
        return !o.hassucvac && !named;
    case kBoost:
        return !o.hasicdrop && (!named || !in[kMap]);
    case kBaro:
    case kThrottle:
        return !named;
    case kMaf:
        return !o.hasvoleff;
    case kIat:
        return o.intercooler || !named;
    case kVe:
        return !in[kMaf] && !o.hasvoleff;
    case kFuel:
    case kAfr:
        return !in[kMaf] && !in[kVe] && !o.hasvoleff;
    case kLambda:
        return !in[kMaf] && !in[kVe] && !in[kAfr] && !o.hasvoleff;
    default:
        return true;
    }
}

// What a column's header says of a pressure's frame: its words, else the frame of the name of
// the table it fits ("MAP": absolute).
names::Frame namehint(Quantity q, const std::string &header)
{
    const names::Cell cell = names::split(header);
    names::Frame f = names::frame(cell.words);
    for (const names::Entry &e : names::table())
        if (f == names::Frame::unknown && e.quantity == q && names::fits(e, cell.words) >= 0)
            f = e.frame;
    return f;
}

} // namespace

// A candidate header's columns: each quantity's cell, how it was found.
struct Log::Found {
    std::vector<size_t> fits[kQuantities]; // by an option's (or a preset's) name: the cells
    bool in[kQuantities] = {};
    size_t index[kQuantities] = {};
    std::string name[kQuantities];   // as messages name the column
    std::string why[kQuantities];    // by the table: the name it fits, and what else fitted
    std::string preset[kQuantities]; // a preset's names not in the log
    std::string clash;               // two columns no rule tells apart
    names::Frame frame[kQuantities] = {};
    bool table[kQuantities] = {};
    size_t count = 0;
};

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

// Whether the candidate header holds every column an option names, and the engine speed and a
// manifold pressure however found; why not, when it does not.
bool Log::holds(const Block &rows, Found &f, std::string &missing) const
{
    const table::Record &head = held_.front();
    size_t named = 0, found = 0;
    for (Quantity q : kAll) {
        const options::Column &c = column(*o_, q);
        if (!c.given)
            continue;
        // A preset's names, the first the log holds; an option's one name.
        for (const std::string &n : c.names) {
            f.fits[q] = fitting(n, head, rows);
            if (!f.fits[q].empty()) {
                f.in[q] = true;
                f.index[q] = f.fits[q][0];
                f.name[q] = n;
                break;
            }
        }
        if (c.preset != nullptr) {
            if (!f.in[q]) {
                for (const std::string &n : c.names)
                    f.preset[q] += (f.preset[q].empty() ? "" : " or ") + shown(n);
            } else {
                ++f.count;
            }
            continue;
        }
        ++named;
        if (f.in[q]) {
            ++found;
            ++f.count;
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
    if (found != named)
        return false;
    lookup(rows, f);
    if (f.in[kRpm] && (f.in[kMap] || f.in[kBoost]))
        return true;
    missing = shown(name_, 200) + ": no line of the first " + std::to_string(kHeaderLines) +
              " names the " + (f.in[kRpm] ? "manifold pressure" : "engine speed") +
              " by the names loggers give it (give it with " +
              (f.in[kRpm] ? "--manifold" : "--rpm") + " COL); the columns of line " +
              std::to_string(head.line) + ": " + header(head.cells);
    return false;
}

// The quantities no option names, looked for by the table of names among the cells no option
// took.
void Log::lookup(const Block &rows, Found &f) const
{
    const table::Record &head = held_.front();
    std::vector<bool> taken(head.cells.size(), false);
    for (Quantity q : kAll)
        if (f.in[q])
            taken[f.index[q]] = true;
    std::vector<Place> places(head.cells.size());
    for (size_t k = 0; k < head.cells.size(); ++k) {
        if (taken[k])
            continue;
        std::vector<std::string> texts = {head.cells[k]};
        for (const table::Record *b : rows.rows)
            if (k < b->cells.size() && !b->cells[k].empty())
                texts.push_back(b->cells[k]);
        places[k] = place(*o_, texts);
    }
    for (Quantity q : kAll)
        if (!f.in[q] && wanted(*o_, q, f.in))
            take(q, places, head, f);
}

// The best of the cells the table placed in a quantity, if any, taken for it: the earlier
// entry, then a whole fit; two alike are a clash, told if the line is the header.
void Log::take(Quantity q, const std::vector<Place> &places, const table::Record &head,
               Found &f) const
{
    std::vector<size_t> cells;
    for (size_t k = 0; k < places.size(); ++k)
        if (places[k].quantity == q)
            cells.push_back(k);
    if (cells.empty())
        return;
    auto before = [&](size_t a, size_t b) {
        const Place &x = places[a], &y = places[b];
        return x.entry != y.entry ? x.entry < y.entry : x.whole && !y.whole;
    };
    std::stable_sort(cells.begin(), cells.end(), before);
    const size_t k = cells[0];
    if (cells.size() > 1 && !before(k, cells[1]) && f.clash.empty()) {
        f.clash =
            shown(name_, 200) + ": two columns fit the " + names::what(q) + " alike (the name \"";
        f.clash.append(places[k].name).append("\"): \"").append(shown(head.cells[k]));
        f.clash.append("\" and \"").append(shown(head.cells[cells[1]]));
        f.clash.append("\"; choose one with ").append(column(*o_, q).option).append(" COL");
    }
    f.in[q] = true;
    f.table[q] = true;
    f.index[q] = k;
    f.name[q] = head.cells[k];
    f.why[q] = "by the name \"" + places[k].name + "\"";
    for (size_t j = 1; j < cells.size() && j < 4; ++j)
        f.why[q]
            .append(j == 1 ? "; before \"" : ", \"")
            .append(shown(head.cells[cells[j]]))
            .append("\"");
    ++f.count;
    // What its name says of a pressure's frame: its own words, else the entry's.
    const names::Frame own = names::frame(names::split(head.cells[k]).words);
    f.frame[q] = own != names::Frame::unknown ? own : names::table()[places[k].entry].frame;
    // The mass flow found: the VE's sources are not needed.
    if (q == kMaf)
        for (Quantity v : {kVe, kFuel, kLambda, kAfr})
            if (f.table[v]) {
                f.in[v] = f.table[v] = false;
                --f.count;
            }
}

// The header's columns settled: each one's cell and unit.
void Log::settle(const Block &rows, const Found &f, std::vector<std::string> &warnings,
                 std::vector<std::string> &notes)
{
    const table::Record &head = held_.front();
    const std::string log = shown(name_, 200) + ": ";
    if (!f.clash.empty())
        throw Bad{1, f.clash};
    for (Quantity q : kAll) {
        const options::Column &c = column(*o_, q);
        if (!f.preset[q].empty() && !f.in[q]) {
            missing_[q] = " (no column " + f.preset[q] + ", " + option(c) + ")";
            notes.push_back(log + "no column " + f.preset[q] + " (" + option(c) + ") for the " +
                            names::what(q) + ": left out");
        }
        if (!f.in[q])
            continue;
        if (!f.table[q] && f.fits[q].size() > 1)
            throw Bad{1, log + "the name \"" + shown(f.name[q]) + "\" (" + option(c) + ") fits " +
                             std::to_string(f.fits[q].size()) + " columns: \"" +
                             shown(head.cells[f.fits[q][0]]) + "\" and \"" +
                             shown(head.cells[f.fits[q][1]]) + "\""};
        const size_t k = f.index[q];
        found_[q] = true;
        index_[q] = k;
        label_[q] = f.name[q];
        why_[q] = f.why[q];
        hint_[q] = f.frame[q];
        table_[q] = f.table[q];
        settleunit(q, rows, f, warnings);
        if (unit_[q].kind == units::Kind::flow && unit_[q].flow == units::Flow::cfm)
            notes.push_back(log + "column \"" + shown(head.cells[k]) + "\" in cfm, a volume: " +
                            "read as standard air, " + format::fixed(units::kStandardAir, 5) +
                            " lb/ft3 (1.225 kg/m3, the standard atmosphere at sea level)");
    }
    standin(notes);
    for (Quantity q : kAll)
        if (found_[q] && table_[q])
            notes.push_back(log + names::what(q) + ": \"" + shown(head.cells[index_[q]]) + "\" (" +
                            why_[q] + ")" +
                            (column(*o_, q).hasunit ? ", " + units::name(unit_[q]) : ""));
}

// A column's unit: the option's, the log's, or the preset's; a pressure's frame where the unit
// says it.
void Log::settleunit(Quantity q, const Block &rows, const Found &f,
                     std::vector<std::string> &warnings)
{
    const table::Record &head = held_.front();
    const std::string log = shown(name_, 200) + ": ";
    const options::Column &c = column(*o_, q);
    const size_t k = f.index[q];
    // A column an option names: what its header's words say of its frame, else the name of
    // the table it fits ("MAP": absolute).
    if (!f.table[q])
        hint_[q] = namehint(q, head.cells[k]);
    units::Unit own;
    std::string below;
    const bool states = stated(c.kind, k, head, rows, own, below);
    const std::string what = "column \"" + shown(head.cells[k]) + "\" (" +
                             (f.table[q] ? std::string("the ") + names::what(q) + ", " +
                                               why_[q].substr(0, why_[q].find(';'))
                                         : option(c)) +
                             ")";
    if (!c.hasunit) {
        unit_[q] = own;
        return;
    }
    const bool mine = !f.table[q]; // named by an option or a preset
    if (!below.empty()) {
        std::string says = log + what;
        says.append(": its name says ").append(units::name(own));
        says.append(", the units row below it ").append(below);
        if (!(mine && c.unitgiven))
            throw Bad{1, says.append(": give the unit as COLUMN:UNIT")};
        says.append("; ").append(units::name(c.unit)).append(" is given, and used");
        warnings.push_back(says);
        own = c.unit; // said once
    }
    // Raw numbers of a scale the log's form does not state: read only with a unit given.
    std::string note = source_->note(k);
    if (!note.empty() && !(mine && c.unitgiven))
        throw Bad{1, note.insert(0, log + what + ": ")};
    if (mine && c.unitgiven && states && own != c.unit)
        warnings.push_back(log + what + ": the log gives its unit as " + units::name(own) + "; " +
                           units::name(c.unit) + " is given, and used");
    // The option's unit, else the log's, else the preset's (or rpm, the only speed).
    const bool theirs = mine && (c.unitgiven || (!states && c.fallback));
    if (!theirs && !states && c.kind != units::Kind::speed)
        throw Bad{1,
                  log + what + ": the log states no unit for it: give it as " +
                      (f.table[q] ? std::string(c.option) + " \"" + shown(head.cells[k]) + ":UNIT\""
                                  : std::string("COLUMN:UNIT")) +
                      " (" + units::names(c.kind) + ")"};
    unit_[q] = theirs ? c.unit : states ? own : units::Unit{};
    if (unit_[q].kind != units::Kind::pressure)
        return;
    const units::Pressure p = unit_[q].pressure;
    if ((q == kBaro || q == kInlet) && units::gauge(p))
        throw Bad{1, log + what + " is an absolute pressure, " + units::name(unit_[q]) +
                         " a gauge unit"};
    gauge_[q] = units::gauge(p);
    // A unit of the command line says absolute unless it is psi; a log's says so only as
    // psia, psig, kPag or barg.
    const bool typed = theirs && p != units::Pressure::psi;
    undecided_[q] = !typed && !units::framed(p) && q != kBaro && q != kInlet;
}

// No manifold pressure but a boost before the throttle: that, for the manifold.
void Log::standin(std::vector<std::string> &notes)
{
    if (found_[kMap] || !found_[kBoost])
        return;
    found_[kMap] = true;
    found_[kBoost] = false;
    index_[kMap] = index_[kBoost];
    unit_[kMap] = unit_[kBoost];
    gauge_[kMap] = gauge_[kBoost];
    undecided_[kMap] = undecided_[kBoost];
    undecided_[kBoost] = false;
    hint_[kMap] = hint_[kBoost];
    label_[kMap] = label_[kBoost];
    why_[kMap] = why_[kBoost];
    table_[kMap] = table_[kBoost];
    notes.push_back(shown(name_, 200) +
                    ": no manifold pressure: the boost before the throttle, \"" +
                    shown(label_[kMap]) + "\", is used for it");
}

void Log::find(std::vector<std::string> &warnings, std::vector<std::string> &notes)
{
    const std::string log = shown(name_, 200) + ": ";
    // A form of its own gives its header first: --header-line is a text log's.
    const std::string form = source_->form();
    if (!form.empty() && o_->headerline > 0)
        warnings.push_back(log + "--header-line left out: the log's form (" + form +
                           ") gives its names itself");
    const long wanted = form.empty() ? static_cast<long>(o_->headerline) : 0;
    const long last = wanted > 0 ? wanted : kHeaderLines;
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
        Found f;
        std::string missing;
        if (holds(rows, f, missing)) {
            settle(rows, f, warnings, notes);
            break;
        }
        if (best.empty() || f.count > bestfound) {
            best = missing;
            bestfound = f.count;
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
    frames(warnings, notes);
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
        found_[kBaro] ? units::psi(unit_[kBaro].pressure, v[kBaro]) : calc::kAtmosphere;
    for (Quantity q : kAll) {
        const units::Unit &u = unit_[q];
        double x = v[q];
        if (found_[q]) {
            if (u.kind == units::Kind::pressure)
                x = units::psi(u.pressure, x) + (gauge_[q] ? air : 0);
            else if (u.kind == units::Kind::temperature)
                x = units::fahrenheit(u.temperature, x);
            else if (u.kind == units::Kind::flow)
                x = units::lbmin(u.flow, x);
        }
        s.v[q] = x;
    }
}

// Pressures whose unit does not say gauge or absolute: what their name says, checked against
// the values of the rows read ahead (an absolute pressure is never below zero; a gauge one
// reads near or below zero off boost).
void Log::frames(std::vector<std::string> &warnings, std::vector<std::string> &notes)
{
    bool any = false;
    for (Quantity q : kAll)
        any = any || (found_[q] && undecided_[q]);
    if (!any)
        return;
    // Up to kAhead rows, and no more than kHeldMost bytes of them (a log of many columns).
    size_t bytes = 0;
    while (!ended_ && held_.size() < kAhead && bytes < kHeldMost) {
        table::Record r;
        if (!source_->next(r)) {
            ended_ = true;
            break;
        }
        bytes += sizeof r + r.cells.size() * sizeof(std::string);
        for (const std::string &cell : r.cells)
            bytes += cell.size();
        held_.push_back(std::move(r));
    }
    for (Quantity q : kAll)
        if (found_[q] && undecided_[q])
            decide(q, warnings, notes);
}

namespace {

std::string said(names::Frame f) { return f == names::Frame::gauge ? "gauge" : "absolute"; }

// The units that say a frame outright, for a message: psi's psig and psia, kPag and kPa as
// typed, barg and bar.
std::string framed(const units::Unit &u, bool gauge)
{
    const std::string n = units::name(u);
    return n == "psi" ? (gauge ? "psig" : "psia") : (gauge ? n + "g" : n);
}

} // namespace

// One pressure's frame: its name's, checked against the lowest of the rows read ahead.
void Log::decide(Quantity q, std::vector<std::string> &warnings, std::vector<std::string> &notes)
{
    const char decimal = source_->decimal();
    const std::string log = shown(name_, 200) + ": ";
    double least = 0;
    size_t n = 0;
    for (const table::Record &r : held_) {
        double v = 0;
        if (index_[q] < r.cells.size() &&
            table::number(table::trim(r.cells[index_[q]]), decimal, v) && std::isfinite(v)) {
            least = n == 0 ? v : std::min(least, v);
            ++n;
        }
    }
    // An absolute pressure is never below zero; a gauge one reads near or below zero off boost.
    const double psi = units::psi(unit_[q].pressure, least);
    const names::Frame values = n == 0       ? names::Frame::unknown
                                : psi < -0.5 ? names::Frame::gauge
                                : psi >= 3   ? names::Frame::absolute
                                             : names::Frame::unknown;
    const names::Frame name = hint_[q];
    const std::string col = "\"" + shown(label_[q]) + "\"";
    std::string lowest = "lowest ";
    lowest.append(format::general(least)).append(" ").append(units::name(unit_[q]));
    if (values == names::Frame::unknown && name == names::Frame::unknown) {
        std::string why = log;
        why.append("column ").append(col).append(" (the ").append(names::what(q));
        why.append("): neither its name nor its values (").append(lowest);
        why.append(") tell whether it is gauge or absolute: give it as ");
        why.append(column(*o_, q).option).append(" \"").append(shown(label_[q])).append(":");
        why.append(framed(unit_[q], true)).append("\" or \"").append(shown(label_[q]));
        why.append(":").append(framed(unit_[q], false)).append("\"");
        throw Bad{1, why};
    }
    const names::Frame frame = values != names::Frame::unknown ? values : name;
    gauge_[q] = frame == names::Frame::gauge;
    std::string told = log;
    if (values != names::Frame::unknown && name != names::Frame::unknown && values != name) {
        told.append("column ").append(col).append(" (the ").append(names::what(q));
        told.append("): its name says ").append(said(name)).append(", its values (");
        told.append(lowest).append(") ").append(said(values)).append(": read as ");
        warnings.push_back(told.append(said(values)));
    } else if (table_[q]) {
        told.append(names::what(q))
            .append(": ")
            .append(col)
            .append(" read as ")
            .append(said(frame));
        told.append(name != names::Frame::unknown ? " (its name says so" : " (its values say so");
        if (values != names::Frame::unknown && name != names::Frame::unknown)
            told.append(", and its values agree");
        notes.push_back(told.append(": ").append(lowest).append(")"));
    }
}

// A data row's cells that are neither numbers nor missing, or beyond a float: a Bad naming the
// row and the column (made only then).
void Log::check(const table::Record &r, const double (&v)[kQuantities],
                const bool (&number)[kQuantities]) const
{
    for (Quantity q : kAll) {
        if (!found_[q])
            continue;
        const size_t k = index_[q];
        const std::string &cell = k < r.cells.size() ? r.cells[k] : kNone;
        const bool toolong = r.toolong == static_cast<int>(k);
        const bool nonumber = !number[q] && !missing(cell);
        const bool beyond = number[q] && !(std::fabs(v[q]) <= static_cast<double>(FLT_MAX));
        if (!toolong && !nonumber && !beyond)
            continue;
        std::string at = shown(name_, 200);
        at.append(": row ").append(std::to_string(rows_)).append(" (").append(source_->lines());
        at.append(" ").append(std::to_string(r.line)).append("), column \"");
        at.append(shown(label_[q])).append("\": ");
        if (toolong)
            throw Bad{1,
                      at + "a cell of " + std::to_string(table::kLongest) + " characters or more"};
        throw Bad{1, at.append("\"")
                         .append(shown(cell))
                         .append(nonumber ? "\" is no number"
                                          : "\" is beyond what the calculator holds")};
    }
}

bool Log::next(Sample &s)
{
    const char decimal = source_->decimal();
    table::Record &r = record_; // kept from row to row, so that its cells keep their room
    while (record(r)) {
        if (r.open)
            throw Bad{1, shown(name_, 200) + ": row " + std::to_string(rows_ + 1) + " (line " +
                             std::to_string(r.line) +
                             "): a quoted cell is not closed at the end of the log"};
        double v[kQuantities] = {};
        bool number[kQuantities] = {}, blank = false, anynumber = false;
        for (Quantity q : kAll) {
            if (!found_[q])
                continue;
            const size_t k = index_[q];
            const std::string &cell = k < r.cells.size() ? r.cells[k] : kNone;
            // A quoted number's blanks inside its quotes (" 1171") are no part of it; only a
            // cell that is no number is looked at again.
            number[q] = table::number(cell, decimal, v[q]) ||
                        (!cell.empty() && table::number(table::trim(cell), decimal, v[q]));
            blank = blank || (!number[q] && missing(cell));
            anynumber = anynumber || number[q];
        }
        // Below the header and above the data: a row of units or of long names.
        if (!data_ && !anynumber) {
            ++between_;
            continue;
        }
        data_ = true;
        ++rows_;
        check(r, v, number);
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
