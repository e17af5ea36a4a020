// The log read a row at a time, the pulls kept, each bin of engine speed made one row of the
// table, and the efficiency of each worked out by the calculator's own gas law.
#include "run.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "frame.h"
#include "pull.h"
#include "session.h"
#include "table.h"
#include "turbocalc.h"
#include "units.h"

namespace logrun {

namespace {

std::string fixed(int decimals, double v)
{
    char text[512];
    snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

std::string number(double v)
{
    char text[64];
    snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string count(size_t n, const char *one, const char *many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Text from the log or the command line as a message shows it: control bytes made "?", and
// cut short when long.
std::string shown(const std::string &s, size_t most = 40)
{
    std::string t;
    for (char c : s.substr(0, most))
        t.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c);
    if (s.size() > most)
        t += "...";
    return t;
}

// The columns the options name, in the order the rows are read.
enum Quantity { kRpm, kMap, kMaf, kIat, kBaro, kAmbient, kThrottle, kQuantities };

struct Used {
    const options::Column *column = nullptr;
    size_t index = 0;           // in the log's header
    std::vector<double> values; // a row's value, as logged
};

// The calculator's outlet temperatures for a list of points (not intercooled), as printed.
class Outlets : public session::Driver {
  public:
    explicit Outlets(std::vector<session::Point> points) : points_(std::move(points)) {}
    bool next(session::Point &p) override
    {
        if (at_ == points_.size())
            return false;
        p = points_[at_++];
        return true;
    }
    void reported(const session::Report &r) override { tempout.push_back(r.tempout); }
    std::vector<std::string> tempout;

  private:
    std::vector<session::Point> points_;
    size_t at_ = 0;
};

// One row of the table, as written, and what the calculator makes of it.
struct Row {
    double centre = 0;
    size_t rows = 0;
    double lbmin = 0, iat = 0; // the logged mass flow and intake temperature (deg F)
    std::string rpm, tempin, sucvac, presout, presman, cid, voleff, compreff, tempman, baro;
    session::Point calc; // the replies the calculator is given for it (voleff aside)
    float tempmanf = 0;  // the manifold temperature it works with
};

std::string bin(double centre) { return "the " + fixed(0, centre) + " rpm bin"; }

} // namespace

Result run(const options::Options &o, FILE *in, const std::string &name)
{
    Result res;
    auto bad = [&](int status, const std::string &why) {
        res.status = status;
        res.error = why;
        res.warnings.clear();
        return res;
    };
    auto unread = [&] {
        const int e = errno;
        return bad(2, shown(name, 200) + ": cannot be read" +
                          (e != 0 ? std::string(": ") + strerror(e) : std::string()));
    };

    Used used[kQuantities];
    const options::Column *const named[kQuantities] = {&o.rpm,  &o.map,     &o.maf,     &o.iat,
                                                       &o.baro, &o.ambient, &o.throttle};
    for (int q = 0; q < kQuantities; ++q)
        used[q].column = named[q];

    errno = 0;
    table::Reader reader(in);
    table::Record rec;
    if (!reader.next(rec)) {
        if (reader.failed())
            return unread();
        return bad(1, shown(name, 200) + ": no header line: the log is empty");
    }
    if (rec.open)
        return bad(1, "line " + std::to_string(rec.line) + ": a quoted cell is not closed");
    const std::vector<std::string> header = rec.cells;
    for (Used &u : used) {
        if (!u.column->given)
            continue;
        const std::string want = table::name(u.column->name);
        int found = 0;
        for (size_t k = 0; k < header.size(); ++k)
            if (table::name(header[k]) == want) {
                u.index = k;
                ++found;
            }
        if (found == 0) {
            std::string list;
            for (size_t k = 0; k < header.size() && list.size() < 400; ++k)
                list += (k > 0 ? ", " : "") + shown(header[k]);
            if (list.size() >= 400)
                list += ", ...";
            return bad(1, "no column \"" + shown(u.column->name) + "\" (" + u.column->option +
                              ") in the log; its columns: " + list);
        }
        if (found > 1)
            return bad(1, "column \"" + shown(u.column->name) + "\" is in the log's header " +
                              std::to_string(found) + " times");
    }

    // The rows: a blank cell in a used column drops the row; anything else not a number is a
    // bad log.
    long rows = 0, blanks = 0;
    while (reader.next(rec)) {
        ++rows;
        const std::string where =
            "row " + std::to_string(rows) + " (line " + std::to_string(rec.line) + ")";
        if (rec.open)
            return bad(1, where + ": a quoted cell is not closed at the end of the log");
        double v[kQuantities] = {};
        bool blank = false;
        for (int q = 0; q < kQuantities; ++q) {
            const Used &u = used[q];
            if (!u.column->given)
                continue;
            const std::string column = ", column \"" + shown(u.column->name) + "\"";
            if (rec.toolong == static_cast<int>(u.index))
                return bad(1, where + column + ": a cell of " + std::to_string(table::kLongest) +
                                  " characters or more");
            const std::string cell = u.index < rec.cells.size() ? rec.cells[u.index] : "";
            if (cell.empty()) {
                blank = true;
                continue;
            }
            if (!table::number(cell, reader.decimal(), v[q]) || !std::isfinite(v[q]))
                return bad(1, where + column + ": \"" + shown(cell) + "\" is no number");
        }
        if (blank) {
            ++blanks;
            continue;
        }
        for (int q = 0; q < kQuantities; ++q)
            if (used[q].column->given)
                used[q].values.push_back(v[q]);
    }
    if (reader.failed())
        return unread();
    if (rows == 0)
        return bad(1, shown(name, 200) + ": the log has a header but no rows");

    // The pulls and their bins.
    pull::Rule rule;
    rule.throttle = o.throttle.given;
    rule.wot = o.wot;
    rule.noise = o.noise;
    const std::vector<double> &rpm = used[kRpm].values;
    int pulls = 0;
    const std::vector<bool> inpull = pull::select(rule, rpm, used[kThrottle].values, pulls);
    size_t pullrows = 0;
    for (bool b : inpull)
        pullrows += b ? 1 : 0;
    const std::string filter =
        (o.throttle.given
             ? "full throttle (" + shown(o.throttle.name) + " at least " + number(o.wot) + " %), "
             : std::string("every row full throttle (no throttle column), ")) +
        "speed rising, dips of up to " + number(o.noise) + " rpm kept";
    if (pullrows == 0)
        return bad(1, "no row of " + shown(name, 200) + " is in a pull: " + filter);
    std::vector<pull::Bin> all = pull::bins(rpm, inpull, o.bin);
    std::vector<pull::Bin> bins;
    size_t thin = 0, thinrows = 0, binrows = 0;
    for (pull::Bin &b : all) {
        if (b.rows.size() < static_cast<size_t>(o.minrows)) {
            ++thin;
            thinrows += b.rows.size();
        } else {
            binrows += b.rows.size();
            bins.push_back(std::move(b));
        }
    }
    if (bins.empty())
        return bad(1, "no bin of " + number(o.bin) + " rpm has " +
                          count(static_cast<size_t>(o.minrows), "row", "rows") + " (the " +
                          count(pullrows, "row", "rows") + " in a pull fall in " +
                          count(all.size(), "bin", "bins") + ")");

    // Each bin's row: the medians, written, and the calculator's replies made of them.
    const bool site = o.baro.given;
    const bool kpa = o.barounit == units::Baro::kpa || o.barounit == units::Baro::hpa;
    std::vector<Row> table;
    for (const pull::Bin &b : bins) {
        auto median = [&](Quantity q) {
            std::vector<double> v;
            for (size_t i : b.rows)
                v.push_back(used[q].values[i]);
            return pull::median(std::move(v));
        };
        Row r;
        r.centre = b.centre;
        r.rows = b.rows.size();
        r.lbmin = units::lbmin(o.mafunit, median(kMaf));
        if (o.iat.given)
            r.iat = units::fahrenheit(o.iatunit, median(kIat));
        double air = frame::kAir; // the air the gauges read against, psia
        if (site) {
            const double logged = median(kBaro);
            double written = 0;
            if (kpa) {
                written = o.barounit == units::Baro::hpa ? logged / 10 : logged;
                r.baro = fixed(3, written);
                air = strtod(r.baro.c_str(), nullptr) * units::kKpaPsi;
            } else {
                written = units::psia(o.barounit, logged) / units::kInhgPsi;
                r.baro = fixed(3, written);
                air = strtod(r.baro.c_str(), nullptr) * units::kInhgPsi;
            }
        }
        const double map = units::psi(o.mapunit, median(kMap));
        const double presman = units::gauge(o.mapunit) ? map : map - air;
        r.rpm = fixed(0, median(kRpm));
        r.tempin = o.hastempin ? frame::digits(o.tempin)
                               : fixed(1, units::fahrenheit(o.ambientunit, median(kAmbient)));
        r.sucvac = frame::digits(o.sucvac);
        r.presman = fixed(2, presman);
        r.presout = fixed(2, presman + o.icdrop);
        r.cid = frame::digits(o.hascid ? o.cid : o.litres * units::kLitreCid);
        r.compreff = frame::digits(o.compreff);
        if (o.intercooler)
            r.tempman = fixed(1, r.iat);

        session::Point &p = r.calc;
        p.line = {r.tempin, r.sucvac, r.presout, r.presman, r.rpm, r.cid, "100", r.compreff};
        p.cooled = r.tempman;
        if (site) {
            frame::Gauges g;
            g.sucvac = strtod(r.sucvac.c_str(), nullptr);
            g.presout = strtod(r.presout.c_str(), nullptr);
            g.presman = strtod(r.presman.c_str(), nullptr);
            g = frame::tocalc(air, g);
            p.line[1] = frame::digits(g.sucvac);
            p.line[2] = frame::digits(g.presout);
            p.line[3] = frame::digits(g.presman);
        }
        const double inlet = frame::inlet(frame::stored(p.line[1]));
        const double manifold = widen(frame::stored(p.line[3])) + frame::kAir;
        if (!(inlet > 0))
            return bad(1, bin(r.centre) + ": the turbo inlet's absolute pressure is " +
                              fixed(3, inlet) + " psia");
        if (!(manifold > 0) || !std::isfinite(manifold))
            return bad(1, bin(r.centre) + ": the manifold's absolute pressure is " +
                              fixed(3, manifold) + " psia");
        table.push_back(std::move(r));
    }

    // The manifold temperature: the logged one through an intercooler, the calculator's
    // outlet temperature without one.
    if (o.intercooler) {
        for (Row &r : table)
            r.tempmanf = frame::stored(r.tempman);
    } else {
        std::vector<session::Point> points;
        for (const Row &r : table)
            points.push_back(r.calc);
        Outlets outlets(std::move(points));
        std::string why;
        if (!session::run(outlets, why) || outlets.tempout.size() != table.size())
            return bad(2, "the calculator's session failed: " + why);
        for (size_t k = 0; k < table.size(); ++k)
            table[k].tempmanf = frame::stored(outlets.tempout[k]);
    }

    std::string temperatures;
    for (Row &r : table) {
        const float density = frame::density(frame::stored(r.calc.line[3]), r.tempmanf);
        const double ve =
            frame::voleff(r.lbmin, frame::stored(r.cid), frame::stored(r.rpm), density);
        if (!std::isfinite(ve) || !std::isfinite(widen(r.tempmanf)))
            return bad(1, bin(r.centre) + " gives no volumetric efficiency (a manifold " +
                              "density of " + fixed(4, widen(density)) + " lb/ft3 at " +
                              fixed(1, widen(r.tempmanf)) + " deg F)");
        r.voleff = fixed(2, ve);
        const double written = strtod(r.voleff.c_str(), nullptr);
        if (written < 50 || written > 115)
            res.warnings.push_back(bin(r.centre) + ": volumetric efficiency " + r.voleff + " %, " +
                                   (written < 50 ? "below 50" : "above 115") +
                                   ": a sensor's scaling or a column's unit may be wrong");
        if (!o.intercooler && o.iat.given) {
            const double outlet = widen(r.tempmanf);
            temperatures += (temperatures.empty() ? "" : ", ") + fixed(0, r.centre) + " rpm " +
                            fixed(1, r.iat) + "/" + fixed(1, outlet);
            if (std::fabs(r.iat - outlet) > 20)
                res.warnings.push_back(
                    bin(r.centre) + ": logged intake temperature " + fixed(1, r.iat) +
                    " deg F, the calculator's outlet temperature " + fixed(1, outlet) +
                    " deg F: more than 20 deg F apart, so the efficiency given is likely " +
                    "wrong (see --compreff)");
        }
    }

    // The table: where it came from, then a row a bin.
    std::string &t = res.table;
    t = "# turbocalc-log: " + shown(name, 200) + ": " +
        count(static_cast<size_t>(rows), "row", "rows");
    if (blanks > 0)
        t += " (" + std::to_string(blanks) + " dropped for a blank cell)";
    t += "; " + std::to_string(pullrows) + " in " +
         count(static_cast<size_t>(pulls), "pull", "pulls") + ": " + filter + "; bins of " +
         number(o.bin) + " rpm with at least " +
         count(static_cast<size_t>(o.minrows), "row", "rows") + ": " +
         count(table.size(), "bin", "bins") + " of " + count(binrows, "row", "rows") + " used";
    if (thin > 0)
        t += ", " + count(thin, "thinner bin", "thinner bins") + " of " +
             count(thinrows, "row", "rows") + " dropped";
    t += o.intercooler ? "; intercooled" : "; no intercooler";
    if (!temperatures.empty())
        t += "; intake temperature logged/calculator's outlet, deg F: " + temperatures;
    t += "\nrpm,tempin,sucvac,presout,presman,cid,voleff,compreff,tempman";
    if (site)
        t += kpa ? ",baro_kpa" : ",baro";
    t += "\n";
    for (const Row &r : table) {
        t += r.rpm + "," + r.tempin + "," + r.sucvac + "," + r.presout + "," + r.presman + "," +
             r.cid + "," + r.voleff + "," + r.compreff + "," + r.tempman;
        if (site)
            t += "," + r.baro;
        t += "\n";
    }
    return res;
}

} // namespace logrun
