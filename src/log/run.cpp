// The log read a row at a time, the pulls kept, each bin of engine speed made one row of the
// table, and the efficiency of each worked out by the calculator's own gas law.
#include "run.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "formulas.h"
#include "frame.h"
#include "pull.h"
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

// The replies the calculator is given for a row: lines 1 to 8, and the intercooler outlet
// temperature when intercooled.
struct Replies {
    std::array<std::string, 8> line;
    std::string cooled;
};

// One row of the table, as written, and what the calculator makes of it.
struct Row {
    double centre = 0;
    double lbmin = 0, iat = 0; // the logged mass flow and intake temperature (deg F)
    std::string rpm, tempin, sucvac, presout, presman, cid, voleff, compreff, tempman, baro;
    Replies calc;       // the replies the calculator is given for it (voleff aside)
    float tempmanf = 0; // the manifold temperature it works with
};

std::string bin(double centre) { return "the " + fixed(0, centre) + " rpm bin"; }

// A failure: its status and message, and no table.
struct Bad {
    int status;
    std::string why;
};

// The log as read: the columns the options name, and the rows kept.
struct Log {
    std::string name;
    Used used[kQuantities];
    long rows = 0, blanks = 0;
};

std::string header(const std::vector<std::string> &cells)
{
    std::string list;
    for (size_t k = 0; k < cells.size() && list.size() < 400; ++k)
        list += (k > 0 ? ", " : "") + shown(cells[k]);
    return list.size() >= 400 ? list + ", ..." : list;
}

Bad unread(const std::string &name)
{
    const int e = errno;
    return {2, shown(name, 200) + ": cannot be read" +
                   (e != 0 ? std::string(": ") + strerror(e) : std::string())};
}

// Finds each named column in the header.
void columns(const table::Record &rec, Log &log)
{
    if (rec.open)
        throw Bad{1, "line " + std::to_string(rec.line) + ": a quoted cell is not closed"};
    for (Used &u : log.used) {
        if (!u.column->given)
            continue;
        const std::string want = table::name(u.column->name);
        int found = 0;
        for (size_t k = 0; k < rec.cells.size(); ++k)
            if (table::name(rec.cells[k]) == want) {
                u.index = k;
                ++found;
            }
        if (found == 0)
            throw Bad{1, "no column \"" + shown(u.column->name) + "\" (" + u.column->option +
                             ") in the log; its columns: " + header(rec.cells)};
        if (found > 1)
            throw Bad{1, "column \"" + shown(u.column->name) + "\" is in the log's header " +
                             std::to_string(found) + " times"};
    }
}

// One row: its values kept, or the row dropped for a blank cell in a column read; anything
// else that is not a number is a bad log.
void row(const table::Record &rec, char decimal, Log &log)
{
    ++log.rows;
    const std::string where =
        "row " + std::to_string(log.rows) + " (line " + std::to_string(rec.line) + ")";
    if (rec.open)
        throw Bad{1, where + ": a quoted cell is not closed at the end of the log"};
    double v[kQuantities] = {};
    bool blank = false;
    for (int q = 0; q < kQuantities; ++q) {
        const Used &u = log.used[q];
        if (!u.column->given)
            continue;
        const std::string column = ", column \"" + shown(u.column->name) + "\"";
        if (rec.toolong == static_cast<int>(u.index))
            throw Bad{1, where + column + ": a cell of " + std::to_string(table::kLongest) +
                             " characters or more"};
        const std::string cell = u.index < rec.cells.size() ? rec.cells[u.index] : "";
        blank = blank || cell.empty();
        if (!cell.empty() && (!table::number(cell, decimal, v[q]) || !std::isfinite(v[q])))
            throw Bad{1, where + column + ": \"" + shown(cell) + "\" is no number"};
    }
    if (blank) {
        ++log.blanks;
        return;
    }
    for (int q = 0; q < kQuantities; ++q)
        if (log.used[q].column->given)
            log.used[q].values.push_back(v[q]);
}

void read(FILE *in, Log &log)
{
    errno = 0;
    table::Reader reader(in);
    table::Record rec;
    if (!reader.next(rec)) {
        if (reader.failed())
            throw unread(log.name);
        throw Bad{1, shown(log.name, 200) + ": no header line: the log is empty"};
    }
    columns(rec, log);
    while (reader.next(rec))
        row(rec, reader.decimal(), log);
    if (reader.failed())
        throw unread(log.name);
    if (log.rows == 0)
        throw Bad{1, shown(log.name, 200) + ": the log has a header but no rows"};
}

// The pulls, and the bins with rows enough.
struct Binned {
    std::string filter; // the rule, as the comment line and messages say it
    int pulls = 0;
    size_t pullrows = 0, thin = 0, thinrows = 0, binrows = 0;
    std::vector<pull::Bin> bins;
};

Binned binned(const options::Options &o, const Log &log)
{
    Binned b;
    pull::Rule rule;
    rule.throttle = o.throttle.given;
    rule.wot = o.wot;
    rule.noise = o.noise;
    const std::vector<double> &rpm = log.used[kRpm].values;
    const std::vector<bool> in = pull::select(rule, rpm, log.used[kThrottle].values, b.pulls);
    for (bool i : in)
        b.pullrows += i ? 1 : 0;
    b.filter = (o.throttle.given ? "full throttle (" + shown(o.throttle.name) + " at least " +
                                       number(o.wot) + " %), "
                                 : std::string("every row full throttle (no throttle column), ")) +
               "speed rising, dips of up to " + number(o.noise) + " rpm kept";
    if (b.pullrows == 0)
        throw Bad{1, "no row of " + shown(log.name, 200) + " is in a pull: " + b.filter};
    std::vector<pull::Bin> all = pull::bins(rpm, in, o.bin);
    const auto least = static_cast<size_t>(o.minrows);
    for (pull::Bin &bin : all) {
        if (bin.rows.size() < least) {
            ++b.thin;
            b.thinrows += bin.rows.size();
        } else {
            b.binrows += bin.rows.size();
            b.bins.push_back(std::move(bin));
        }
    }
    if (b.bins.empty())
        throw Bad{1, "no bin of " + number(o.bin) + " rpm has " + count(least, "row", "rows") +
                         " (the " + count(b.pullrows, "row", "rows") + " in a pull fall in " +
                         count(all.size(), "bin", "bins") + ")"};
    return b;
}

bool kpabaro(const options::Options &o)
{
    return o.barounit == units::Baro::kpa || o.barounit == units::Baro::hpa;
}

// A bin's row: the medians, written as the table has them, and the replies the calculator is
// given for it (in its frame).
Row tablerow(const options::Options &o, const Log &log, const pull::Bin &b)
{
    auto median = [&](Quantity q) {
        std::vector<double> v;
        v.reserve(b.rows.size());
        for (size_t i : b.rows)
            v.push_back(log.used[q].values[i]);
        return pull::median(std::move(v));
    };
    Row r;
    r.centre = b.centre;
    r.lbmin = units::lbmin(o.mafunit, median(kMaf));
    if (o.iat.given)
        r.iat = units::fahrenheit(o.iatunit, median(kIat));
    double air = frame::kAir; // the air the gauges read against, psia
    if (o.baro.given) {
        const double logged = median(kBaro);
        if (kpabaro(o)) {
            r.baro = fixed(3, o.barounit == units::Baro::hpa ? logged / 10 : logged);
            air = strtod(r.baro.c_str(), nullptr) * units::kKpaPsi;
        } else {
            r.baro = fixed(3, units::psia(o.barounit, logged) / units::kInhgPsi);
            air = strtod(r.baro.c_str(), nullptr) * units::kInhgPsi;
        }
        // As written: turbocalc-sweep refuses a site of no air pressure, so the table would be
        // of no use.
        if (!(air > 0))
            throw Bad{1, bin(r.centre) + ": the air pressure " + r.baro +
                             (kpabaro(o) ? " kPa" : " in Hg") + " is not above 0"};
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

    Replies &p = r.calc;
    p.line = {r.tempin, r.sucvac, r.presout, r.presman, r.rpm, r.cid, "100", r.compreff};
    p.cooled = r.tempman;
    if (o.baro.given) {
        frame::Gauges g;
        g.sucvac = strtod(r.sucvac.c_str(), nullptr);
        g.presout = strtod(r.presout.c_str(), nullptr);
        g.presman = strtod(r.presman.c_str(), nullptr);
        g = frame::tocalc(air, g);
        p.line[1] = frame::digits(g.sucvac);
        p.line[2] = frame::digits(g.presout);
        p.line[3] = frame::digits(g.presman);
    }
    // The calculator holds floats: a figure beyond them is no operating point.
    for (const std::string &reply : p.line)
        if (!std::isfinite(widen(frame::stored(reply))))
            throw Bad{1, bin(r.centre) + ": a figure beyond what the calculator holds (" +
                             shown(reply) + ")"};
    if (!r.baro.empty() && !std::isfinite(widen(frame::stored(r.baro))))
        throw Bad{1, bin(r.centre) + ": an air pressure beyond what the calculator holds"};
    const double inlet = frame::inlet(widen(frame::stored(p.line[1])));
    const double manifold = widen(frame::stored(p.line[3])) + frame::kAir;
    if (!(inlet > 0))
        throw Bad{1, bin(r.centre) + ": the turbo inlet's absolute pressure is " + fixed(3, inlet) +
                         " psia"};
    if (!(manifold > 0) || !std::isfinite(manifold))
        throw Bad{1, bin(r.centre) + ": the manifold's absolute pressure is " + fixed(3, manifold) +
                         " psia"};
    return r;
}

// The manifold temperature of each row: the logged one through an intercooler, the
// calculator's outlet temperature, as it prints it, without one.
void manifold(const options::Options &o, std::vector<Row> &rows)
{
    if (o.intercooler) {
        for (Row &r : rows)
            r.tempmanf = frame::stored(r.tempman);
        return;
    }
    // The outlet temperature as the report prints it, from the calculator's formulas.
    for (Row &r : rows) {
        const auto &l = r.calc.line;
        const float presin = getpresin(frame::stored(l[1]));
        const float ratio = getcompratio(presin, frame::stored(l[2]));
        const float tempout = gettempout(frame::stored(l[0]), ratio, frame::stored(l[7]));
        r.tempmanf = frame::stored(fixed(1, widen(tempout)));
    }
}

// Each row's efficiency, with what stderr is to be told of it; the temperatures compared,
// for the comment line.
std::string efficiencies(const options::Options &o, std::vector<Row> &rows,
                         std::vector<std::string> &warnings)
{
    std::string temperatures;
    for (Row &r : rows) {
        const float density = frame::density(frame::stored(r.calc.line[3]), r.tempmanf);
        const double ve =
            frame::voleff(r.lbmin, frame::stored(r.cid), frame::stored(r.rpm), density);
        if (!std::isfinite(ve) || !std::isfinite(widen(r.tempmanf)))
            throw Bad{1, bin(r.centre) + " gives no volumetric efficiency (a manifold density of " +
                             fixed(4, widen(density)) + " lb/ft3 at " +
                             fixed(1, widen(r.tempmanf)) + " deg F)"};
        r.voleff = fixed(2, ve);
        const double written = strtod(r.voleff.c_str(), nullptr);
        if (written < 50 || written > 115)
            warnings.push_back(bin(r.centre) + ": volumetric efficiency " + r.voleff + " %, " +
                               (written < 50 ? "below 50" : "above 115") +
                               ": a sensor's scaling or a column's unit may be wrong");
        if (o.intercooler || !o.iat.given)
            continue;
        const double outlet = widen(r.tempmanf);
        temperatures += (temperatures.empty() ? "" : ", ") + fixed(0, r.centre) + " rpm " +
                        fixed(1, r.iat) + "/" + fixed(1, outlet);
        if (std::fabs(r.iat - outlet) > 20)
            warnings.push_back(bin(r.centre) + ": logged intake temperature " + fixed(1, r.iat) +
                               " deg F, the calculator's outlet temperature " + fixed(1, outlet) +
                               " deg F: more than 20 deg F apart, so the efficiency given is " +
                               "likely wrong (see --compreff)");
    }
    return temperatures;
}

// The table: where it came from, then a row a bin.
std::string write(const options::Options &o, const Log &log, const Binned &b,
                  const std::vector<Row> &rows, const std::string &temperatures)
{
    std::string t = "# turbocalc-log: " + shown(log.name, 200) + ": " +
                    count(static_cast<size_t>(log.rows), "row", "rows");
    if (log.blanks > 0)
        t += " (" + std::to_string(log.blanks) + " dropped for a blank cell)";
    t += "; " + std::to_string(b.pullrows) + " in " +
         count(static_cast<size_t>(b.pulls), "pull", "pulls") + ": " + b.filter + "; bins of " +
         number(o.bin) + " rpm with at least " +
         count(static_cast<size_t>(o.minrows), "row", "rows") + ": " +
         count(rows.size(), "bin", "bins") + " of " + count(b.binrows, "row", "rows") + " used";
    if (b.thin > 0)
        t += ", " + count(b.thin, "thinner bin", "thinner bins") + " of " +
             count(b.thinrows, "row", "rows") + " dropped";
    t += o.intercooler ? "; intercooled" : "; no intercooler";
    if (!temperatures.empty())
        t += "; intake temperature logged/calculator's outlet, deg F: " + temperatures;
    t += "\nrpm,tempin,sucvac,presout,presman,cid,voleff,compreff,tempman";
    if (o.baro.given)
        t += kpabaro(o) ? ",baro_kpa" : ",baro";
    t += "\n";
    for (const Row &r : rows) {
        t += r.rpm + "," + r.tempin + "," + r.sucvac + "," + r.presout + "," + r.presman + "," +
             r.cid + "," + r.voleff + "," + r.compreff + "," + r.tempman;
        if (o.baro.given)
            t += "," + r.baro;
        t += "\n";
    }
    return t;
}

} // namespace

Result run(const options::Options &o, FILE *in, const std::string &name)
{
    Result res;
    try {
        Log log;
        log.name = name;
        const options::Column *const named[kQuantities] = {&o.rpm,  &o.map,     &o.maf,     &o.iat,
                                                           &o.baro, &o.ambient, &o.throttle};
        for (int q = 0; q < kQuantities; ++q)
            log.used[q].column = named[q];
        read(in, log);
        const Binned b = binned(o, log);
        std::vector<Row> rows;
        rows.reserve(b.bins.size());
        for (const pull::Bin &bin : b.bins)
            rows.push_back(tablerow(o, log, bin));
        manifold(o, rows);
        const std::string temperatures = efficiencies(o, rows, res.warnings);
        res.table = write(o, log, b, rows, temperatures);
    } catch (const Bad &bad) {
        res.status = bad.status;
        res.error = bad.why;
        res.warnings.clear();
        res.table.clear();
    }
    return res;
}

} // namespace logrun
