// The logs read a row at a time, only the rows of their pulls kept, each bin of engine speed
// made one row of the table, and the efficiency of each worked out by the calculator's own
// formulas on the floats it would hold.
#include "log/run.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "calc/constants.h"
#include "calc/floatrule.h"
#include "calc/formulas.h"
#include "log/names.h"
#include "log/pull.h"
#include "log/reader.h"
#include "table/format.h"
#include "units/site.h"
#include "units/units.h"

namespace logrun {

namespace {

// The float the calculator stores for a reply: its scanf-like read of the text.
float stored(const std::string &reply) { return strtof(reply.c_str(), nullptr); }

using logread::Bad;
using logread::Quantity;
using logread::shown;

// Petrol's stoichiometric air-fuel ratio: lambda 1.
constexpr double kStoichiometric = 14.7;

// How far apart, in psi, the mean manifold pressures of two pulls in one bin may be before
// the bin is said to mix pulls at different boost.
constexpr double kSpread = 3;

std::string count(size_t n, const char *one, const char *many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// One row of the table, as written, and what the calculator makes of it.
struct Row {
    double centre = 0;
    double iat = 0;    // the logged intake temperature (deg F)
    double lbmin = 0;  // the logged mass flow, unrounded
    double lbmost = 0; // the highest of the bin's rows
    std::string rpm, tempin, sucvac, presout, presman, cid, voleff, massflow, compreff, tempman,
        baro;
    float tempout = 0; // the calculator's outlet temperature
};

std::string bin(double centre) { return "the " + format::fixed(centre, 0) + " rpm bin"; }

// What the comment line says of each log.
struct Read {
    std::string name, form; // form "" for CSV
    long headerline = 0, between = 0, rows = 0, blanks = 0;
};

// Where the table's volumetric efficiency comes from.
enum class Air { massflow, fuel, ecu, given };

// A bin of engine speed: the values of each quantity over its rows, and each pull's mean
// manifold pressure in it.
struct Bin {
    pull::Values v[logread::kQuantities];
    size_t rows = 0;
    std::vector<double> pulls;
    void add(Bin &other)
    {
        for (size_t q = 0; q < logread::kQuantities; ++q)
            v[q].add(other.v[q]);
        rows += other.rows;
    }
};
using Bins = std::map<double, Bin>;

// The logs' pulls, binned, and what the comment line says of them.
struct Binned {
    std::vector<Read> logs;
    bool has[logread::kQuantities] = {}; // the first log's quantities; every log has the same
    Air air = Air::massflow;
    std::string airfrom;      // where the air's figures come from, for the comment line
    std::string map, mapunit; // the first log's manifold column and unit, for messages
    bool metricbaro = true;   // the first log's barometer is metric: the table has baro_kpa
    std::string filter;       // the rule, as the comment line and messages say it
    int pulls = 0;
    size_t pullrows = 0, thinrows = 0, binrows = 0;
    std::vector<double> thin; // the bins dropped, their centres
    Bins bins;
};

// The filter's store: the run under way binned as it goes (its rows up to its highest, and the
// tail after it), each pull's bins added to the logs' when it ends. Only the tail's last rows
// are held as rows, a few thousand at most.
struct Store {
    const options::Options *o;
    Binned *b;
    std::vector<Quantity> used; // the quantities binned
    Bins run, tailbins;
    std::vector<std::pair<double, logread::Sample>> tail;
    static constexpr size_t kTail = 4096;

    // The run's bin of the last row binned in it, looked up again only when the key changes.
    double lastkey = 0;
    Bin *last = nullptr;

    void bin(Bins &into, double rpm, const logread::Sample &s)
    {
        const double key = pull::key(rpm, o->bin);
        if (&into != &run || last == nullptr || key != lastkey) {
            Bin &b = into[key];
            if (&into == &run) {
                last = &b;
                lastkey = key;
            }
            add(b, s);
            return;
        }
        add(*last, s);
    }
    void add(Bin &bin, const logread::Sample &s)
    {
        for (const Quantity q : used)
            bin.v[q].add(s.v[q]);
        // Air from the fuel: the fuel's mass flow times the air-fuel ratio, row by row.
        if (b->air == Air::fuel)
            bin.v[logread::kMaf].add(s.v[logread::kFuel] *
                                     (b->has[logread::kAfr]
                                          ? s.v[logread::kAfr]
                                          : s.v[logread::kLambda] * kStoichiometric));
        ++bin.rows;
    }
    void tailrow(double rpm, const logread::Sample &s)
    {
        if (tail.size() < kTail)
            tail.emplace_back(rpm, s);
        else
            bin(tailbins, rpm, s);
    }
    void top()
    {
        for (const auto &t : tail)
            bin(run, t.first, t.second);
        tail.clear();
        for (auto &t : tailbins)
            run[t.first].add(t.second);
        tailbins.clear();
    }
    void end(bool pull)
    {
        if (pull)
            for (auto &r : run) {
                Bin &bin = b->bins[r.first];
                bin.add(r.second);
                bin.pulls.push_back(r.second.v[logread::kMap].sum() /
                                    static_cast<double>(r.second.rows));
                b->pullrows += r.second.rows;
            }
        run.clear();
        last = nullptr;
        tail.clear();
        tailbins.clear();
    }
};

// The filter's interface to the store (tail is the filter's name for a row of the run).
struct Sink {
    Store *s;
    void tail(double rpm, const logread::Sample &x) { s->tailrow(rpm, x); }
    void top() { s->top(); }
    void end(bool pull) { s->end(pull); }
};

bool metric(units::Pressure p)
{
    return p == units::Pressure::kpa || p == units::Pressure::hpa || p == units::Pressure::mbar ||
           p == units::Pressure::bar;
}

// The quantities of the first log, where its air comes from; what the table needs and the log
// lacks is a Bad.
void shape(const options::Options &o, const logread::Log &log, Binned &b)
{
    for (size_t q = 0; q < logread::kQuantities; ++q)
        b.has[q] = log.has(static_cast<Quantity>(q));
    const std::string name = shown(log.name(), 200);
    auto label = [&](Quantity q) { return "\"" + shown(log.label(q)) + "\""; };
    if (o.hasvoleff) {
        b.air = Air::given;
        b.airfrom = "VE " + format::general(o.voleff) + " % from --voleff, no mass flow column";
    } else if (b.has[logread::kMaf]) {
        b.air = Air::massflow;
    } else if (b.has[logread::kVe]) {
        b.air = Air::ecu;
        b.airfrom = "VE from the ECU's " + label(logread::kVe) +
                    " (each bin's median), no mass flow column";
    } else if (b.has[logread::kFuel] && (b.has[logread::kAfr] || b.has[logread::kLambda])) {
        b.air = Air::fuel;
        b.airfrom = "VE from the air of the fuel flow " + label(logread::kFuel) + " x " +
                    (b.has[logread::kAfr] ? "the AFR " + label(logread::kAfr)
                                          : "lambda " + label(logread::kLambda) +
                                                " x 14.7 (petrol's stoichiometric AFR)") +
                    ", no mass flow column";
    } else {
        throw Bad{64, name + " has no mass air flow" + log.absent(logread::kMaf) +
                          " (nor the ECU's VE, nor a fuel flow with lambda or AFR) by the names "
                          "loggers give them: give --maf COL, --ve COL or --voleff PCT"};
    }
    if (b.air != Air::massflow)
        b.has[logread::kMaf] = false;
    if (b.air != Air::ecu)
        b.has[logread::kVe] = false;
    if (b.air != Air::fuel)
        b.has[logread::kFuel] = b.has[logread::kAfr] = b.has[logread::kLambda] = false;
    if (b.air == Air::fuel && b.has[logread::kAfr])
        b.has[logread::kLambda] = false;
    if (o.intercooler && !b.has[logread::kIat])
        throw Bad{64, "--iat is needed (the manifold temperature), unless --no-intercooler: " +
                          name + " has no column of it" + log.absent(logread::kIat) +
                          " by the names loggers give it"};
    if (!o.hastempin && !b.has[logread::kAmbient])
        throw Bad{64, "--tempin or --ambient is needed (the air at the inlet): " + name +
                          " has no column of it by the names loggers give it"};
    if (b.has[logread::kBaro])
        b.metricbaro = metric(log.unit(logread::kBaro).pressure);
    b.map = log.label(logread::kMap);
    b.mapunit = units::name(log.unit(logread::kMap));
}

// The filter's rule as the comment line says it, for a log's throttle column (or none).
std::string rulesaid(const options::Options &o, const std::string &throttle)
{
    return throttle.empty() ? std::string("every row full throttle (no throttle column)")
                            : "full throttle (" + shown(throttle) + " at least " +
                                  format::general(o.wot) + " %)";
}

void readlogs(const options::Options &o, const std::vector<Input> &inputs, Binned &b,
              std::vector<std::string> &warnings, std::vector<std::string> &notes)
{
    pull::Rule rule;
    rule.wot = o.wot;
    rule.noise = o.noise;
    Store store{&o, &b, {}, {}, {}, {}, 0, nullptr};
    for (const Input &input : inputs) {
        logread::Log log(o, input.in, input.name, warnings, notes);
        if (b.logs.empty()) {
            shape(o, log, b);
            for (size_t q = 0; q < logread::kQuantities; ++q)
                if (b.has[q])
                    store.used.push_back(static_cast<Quantity>(q));
        }
        // The table has one set of columns: each log the first one's quantities (each its own
        // throttle, or none).
        for (size_t q = 0; q < logread::kQuantities; ++q) {
            const auto k = static_cast<Quantity>(q);
            if (b.has[q] && !log.has(k) && k != logread::kThrottle)
                throw Bad{1, shown(log.name(), 200) + " has no column of the " + names::what(k) +
                                 ", which " + shown(b.logs.front().name, 200) +
                                 " has: the logs' tables would differ (name it, or leave it "
                                 "out of both with " +
                                 logread::column(o, k).option + " none)"};
        }
        rule.throttle = log.has(logread::kThrottle);
        const std::string mine = rule.throttle ? log.label(logread::kThrottle) : "";
        if (b.logs.empty())
            b.filter = rulesaid(o, mine);
        else if (b.filter != rulesaid(o, mine) && b.filter.find(" each log ") == std::string::npos)
            b.filter = "full throttle as each log has it (by its throttle column, at least " +
                       format::general(o.wot) + " %, or every row without one)";
        Sink sink{&store};
        pull::Filter<Sink> filter(rule, sink);
        logread::Sample s;
        while (log.next(s))
            filter.add(s.v[logread::kRpm], s.v[logread::kThrottle], s);
        filter.end();
        b.pulls += filter.pulls();
        if (log.rows() == 0)
            throw Bad{1, shown(log.name(), 200) + ": the log has a header but no rows"};
        b.logs.push_back(
            {log.name(), log.form(), log.headerline(), log.between(), log.rows(), log.blanks()});
    }
    b.filter += ", speed rising, dips of up to " + format::general(o.noise) + " rpm kept";
    if (b.pullrows == 0)
        throw Bad{1,
                  "no row of " +
                      (inputs.size() == 1 ? shown(inputs[0].name, 200) : std::string("the logs")) +
                      " is in a pull: " + b.filter};
    const auto least = static_cast<size_t>(o.minrows);
    const size_t all = b.bins.size();
    for (auto at = b.bins.begin(); at != b.bins.end();) {
        if (at->second.rows < least) {
            b.thin.push_back(at->first * o.bin);
            b.thinrows += at->second.rows;
            at = b.bins.erase(at);
        } else {
            b.binrows += at->second.rows;
            ++at;
        }
    }
    if (b.bins.empty())
        throw Bad{1, "no bin of " + format::general(o.bin) + " rpm has " +
                         count(least, "row", "rows") + " (the " + count(b.pullrows, "row", "rows") +
                         " in a pull fall in " + count(all, "bin", "bins") + ")"};
}

// A bin's row: the medians, written as the table has them, and the calculator's figures for it
// on the floats it reads from the row (in its frame).
Row tablerow(const options::Options &o, const Binned &b, double centre, Bin &values)
{
    auto median = [&](Quantity q) { return values.v[q].median(); };
    Row r;
    r.centre = centre;
    if (b.air == Air::massflow || b.air == Air::fuel) {
        r.lbmin = median(logread::kMaf);
        r.lbmost = values.v[logread::kMaf].most();
        if (b.air == Air::massflow)
            r.massflow = format::fixed(r.lbmin, 3);
    } else if (b.air == Air::ecu) {
        r.voleff = format::fixed(median(logread::kVe), 2);
    } else {
        r.voleff = format::shortest(tofloat(o.voleff));
    }
    if (b.has[logread::kIat])
        r.iat = median(logread::kIat);
    double air = calc::kAtmosphere; // the air the gauges read against, psia
    if (b.has[logread::kBaro]) {
        const double logged = median(logread::kBaro);
        if (b.metricbaro) {
            r.baro = format::fixed(logged / units::kKpaPsi, 3);
            air = strtod(r.baro.c_str(), nullptr) * units::kKpaPsi;
        } else {
            r.baro = format::fixed(logged / units::kInhgPsi, 3);
            air = strtod(r.baro.c_str(), nullptr) * units::kInhgPsi;
        }
        // As written: turbocalc-sweep refuses a site of no air pressure, so the table would be
        // of no use.
        if (!(air > 0) || !std::isfinite(air))
            throw Bad{1, bin(centre) + ": the air pressure " + r.baro +
                             (b.metricbaro ? " kPa" : " in Hg") + " is not above 0"};
    }
    const double presman = median(logread::kMap) - air;
    r.rpm = format::fixed(median(logread::kRpm), 0);
    r.tempin = o.hastempin ? format::shortest(tofloat(o.tempin))
                           : format::fixed(median(logread::kAmbient), 1);
    r.sucvac = b.has[logread::kInlet]
                   ? format::fixed((air - median(logread::kInlet)) / units::kInhgPsi, 2)
                   : format::shortest(tofloat(o.sucvac));
    r.presman = format::fixed(presman, 2);
    r.presout = b.has[logread::kBoost] ? format::fixed(median(logread::kBoost) - air, 2)
                                       : format::fixed(presman + o.icdrop, 2);
    r.cid = format::shortest(tofloat(o.hascid ? o.cid : o.litres * units::kLitreCid));
    r.compreff = format::shortest(tofloat(o.compreff));
    if (o.intercooler)
        r.tempman = format::fixed(r.iat, 1);
    return r;
}

// The row's efficiency and outlet temperature from the calculator's formulas, on the floats it
// holds for the row's cells (its gauges put into its frame first where the site is logged).
void calculate(const options::Options &o, const Binned &b, Row &r)
{
    const double air = r.baro.empty() ? calc::kAtmosphere
                       : b.metricbaro ? strtod(r.baro.c_str(), nullptr) * units::kKpaPsi
                                      : strtod(r.baro.c_str(), nullptr) * units::kInhgPsi;
    site::Gauges g;
    g.sucvac = strtod(r.sucvac.c_str(), nullptr);
    g.presout = strtod(r.presout.c_str(), nullptr);
    g.presman = strtod(r.presman.c_str(), nullptr);
    if (!r.baro.empty())
        g = site::frame(air, g);
    const float sucvac = tofloat(g.sucvac), presout = tofloat(g.presout),
                presman = tofloat(g.presman);
    const float tempin = stored(r.tempin), rpm = stored(r.rpm), cid = stored(r.cid),
                compreff = stored(r.compreff);
    // The calculator holds floats: a figure beyond them is no operating point.
    for (const float f : {sucvac, presout, presman, tempin, rpm, cid, compreff})
        if (!std::isfinite(widen(f)))
            throw Bad{1, bin(r.centre) + ": a figure beyond what the calculator holds"};
    const float presin = getpresin(sucvac);
    const double inlet = widen(presin) + calc::kAtmosphere;
    const double manifold = widen(presman) + calc::kAtmosphere;
    if (!(inlet > 0))
        throw Bad{1, bin(r.centre) + ": the turbo inlet's absolute pressure is " +
                         format::fixed(inlet, 3) + " psia"};
    if (!(manifold > 0))
        throw Bad{1, bin(r.centre) + ": the manifold's absolute pressure is " +
                         format::fixed(manifold, 3) + " psia"};
    r.tempout = gettempout(tempin, getcompratio(presin, presout), compreff);
    const float tempman = o.intercooler ? stored(r.tempman) : r.tempout;
    const float density = getdensity(presman, tempman);
    // The calculator's mass flow is linear in the efficiency: at 100 % it is the one of a full
    // filling, and the logged one is that share of it.
    if (!r.voleff.empty())
        return; // the ECU's or the option's
    const double full = widen(getmassflow(cid, density, rpm, 100));
    const double ve = r.lbmin / full * 100;
    if (!std::isfinite(ve) || !std::isfinite(widen(tempman)))
        throw Bad{1, bin(r.centre) + " gives no volumetric efficiency (a manifold density of " +
                         format::fixed(widen(density), 4) + " lb/ft3 at " +
                         format::fixed(widen(tempman), 1) + " deg F)"};
    r.voleff = format::fixed(ve, 2);
}

// What a tuner must be told of the bins: a mass flow stuck at its sensor's end, pulls at
// different boost in one bin, bins dropped inside the table.
void tuner(const options::Options &o, const Binned &b, const std::vector<Row> &rows,
           std::vector<std::string> &warnings)
{
    // A mass flow at one value over three bins or more while the speed rises: the sensor at
    // the end of its range (half the rows of each bin or more at the same highest value).
    auto clipped = [](const Row &r, const Row &top) {
        return r.lbmin == r.lbmost && r.lbmost == top.lbmost;
    };
    if (b.air == Air::massflow)
        for (size_t a = 0; a < rows.size();) {
            size_t z = a + 1;
            while (z < rows.size() && clipped(rows[a], rows[a]) && clipped(rows[z], rows[a]))
                ++z;
            if (z - a >= 3)
                warnings.push_back("the " + format::fixed(rows[a].centre, 0) + " to " +
                                   format::fixed(rows[z - 1].centre, 0) +
                                   " rpm bins: the mass flow stays at " + rows[a].massflow +
                                   " lb/min while the speed rises: the mass-flow sensor is "
                                   "likely at the end of its range (the VE falls with it)");
            a = z;
        }
    // Pulls at different boost in one bin: their mean manifold pressures more than
    // kSpread psi apart.
    for (const auto &at : b.bins) {
        const std::vector<double> &p = at.second.pulls;
        if (p.size() < 2)
            continue;
        const auto lo = std::min_element(p.begin(), p.end()),
                   hi = std::max_element(p.begin(), p.end());
        if (*hi - *lo > kSpread)
            warnings.push_back(bin(at.first * o.bin) + ": " + std::to_string(p.size()) +
                               " pulls at different boost mixed: their manifold pressures spread " +
                               format::fixed(*hi - *lo, 2) + " psi (" + format::fixed(*lo, 2) +
                               " to " + format::fixed(*hi, 2) + " psia)");
    }
    // Bins dropped between bins kept: a hole in the table.
    std::string holes;
    for (const double c : b.thin)
        if (!rows.empty() && c > rows.front().centre && c < rows.back().centre)
            holes += (holes.empty() ? "" : ", ") + format::fixed(c, 0);
    if (!holes.empty())
        warnings.push_back("bins of fewer than " + format::general(o.minrows) +
                           " rows dropped inside the table (see --min-rows): " + holes + " rpm");
}

// What stderr is to be told of each row's efficiency and temperatures; the temperatures
// compared, for the comment line.
std::string checks(const options::Options &o, const Binned &b, const std::vector<Row> &rows,
                   std::vector<std::string> &warnings)
{
    std::string temperatures;
    bool named = false; // the manifold column named once as the likely cause
    for (const Row &r : rows) {
        const double written = strtod(r.voleff.c_str(), nullptr);
        const double presman = strtod(r.presman.c_str(), nullptr);
        if (written < 50 || written > 115)
            warnings.push_back(bin(r.centre) + ": volumetric efficiency " + r.voleff + " %, " +
                               (written < 50 ? "below 50" : "above 115") +
                               ": a sensor's scaling or a column's unit may be wrong");
        // At full throttle below the air, with more air than a full filling: a gauge pressure
        // read as an absolute one.
        if (written > 115 && presman < 0 && !named && b.air != Air::given && b.air != Air::ecu) {
            named = true;
            const std::string g = b.mapunit == "psia" || b.mapunit == "psi" ? "psig"
                                  : b.mapunit == "kPa"                      ? "kPag"
                                  : b.mapunit == "bar"                      ? "barg"
                                                                            : "";
            warnings.push_back(
                bin(r.centre) + ": the manifold pressure " + r.presman +
                " psig is below the air's at full throttle, with a VE of " + r.voleff + " %: \"" +
                shown(b.map) + "\" (" + b.mapunit +
                ") is likely a gauge pressure read as absolute (give it as --manifold " +
                (g.empty() ? std::string("COL:psig") : "\"" + shown(b.map) + ":" + g + "\"") + ")");
        }
        if (o.intercooler || !b.has[logread::kIat])
            continue;
        const double outlet = widen(r.tempout);
        temperatures += (temperatures.empty() ? "" : ", ") + format::fixed(r.centre, 0) + " rpm " +
                        format::fixed(r.iat, 1) + "/" + format::fixed(outlet, 1);
        if (std::fabs(r.iat - outlet) > 20)
            warnings.push_back(
                bin(r.centre) + ": logged intake temperature " + format::fixed(r.iat, 1) +
                " deg F, the calculator's outlet temperature " + format::fixed(outlet, 1) +
                " deg F: more than 20 deg F apart, so the efficiency given is " +
                "likely wrong (see --compreff)");
    }
    tuner(o, b, rows, warnings);
    return temperatures;
}

// The table: where it came from, then a row a bin.
std::string write(const options::Options &o, const Binned &b, const std::vector<Row> &rows,
                  const std::string &temperatures)
{
    std::string t = "# turbocalc-log: ";
    for (size_t k = 0; k < b.logs.size(); ++k) {
        const Read &l = b.logs[k];
        t += (k > 0 ? ", " : "") + shown(l.name, 200) + ": " +
             (l.form.empty() ? std::string() : l.form + ", ") +
             count(static_cast<size_t>(l.rows), "row", "rows");
        if (l.blanks > 0)
            t += " (" + std::to_string(l.blanks) + " dropped for a blank cell)";
        // A form of its own has no header line of its own: its names and units are not counted.
        if (!l.form.empty())
            continue;
        if (l.headerline > 1)
            t += ", header on line " + std::to_string(l.headerline) + " (" +
                 count(static_cast<size_t>(l.headerline - 1), "line", "lines") +
                 " above it passed over)";
        if (l.between > 0)
            t += ", " + count(static_cast<size_t>(l.between), "row", "rows") +
                 " of units or names below the header passed over";
    }
    t += "; " + std::to_string(b.pullrows) + " in " +
         count(static_cast<size_t>(b.pulls), "pull", "pulls") + ": " + b.filter + "; bins of " +
         format::general(o.bin) + " rpm with at least " +
         count(static_cast<size_t>(o.minrows), "row", "rows") + ": " +
         count(rows.size(), "bin", "bins") + " of " + count(b.binrows, "row", "rows") + " used";
    if (!b.thin.empty()) {
        t += ", " + count(b.thin.size(), "thinner bin", "thinner bins") + " of " +
             count(b.thinrows, "row", "rows") + " dropped (";
        for (size_t k = 0; k < b.thin.size(); ++k)
            t += (k > 0 ? ", " : "") + format::fixed(b.thin[k], 0);
        t += " rpm)";
    }
    if (!b.airfrom.empty())
        t += "; " + b.airfrom;
    t += o.intercooler ? "; intercooled" : "; no intercooler";
    if (!temperatures.empty())
        t += "; intake temperature logged/calculator's outlet, deg F: " + temperatures;
    t += b.air == Air::massflow
             ? "\nrpm,tempin,sucvac,presout,presman,cid,voleff,massflow,compreff,tempman"
             : "\nrpm,tempin,sucvac,presout,presman,cid,voleff,compreff,tempman";
    if (b.has[logread::kBaro])
        t += b.metricbaro ? ",baro_kpa" : ",baro";
    t += "\n";
    for (const Row &r : rows) {
        t += r.rpm + "," + r.tempin + "," + r.sucvac + "," + r.presout + "," + r.presman + "," +
             r.cid + "," + r.voleff + "," + (b.air == Air::massflow ? r.massflow + "," : "") +
             r.compreff + "," + r.tempman;
        if (b.has[logread::kBaro])
            t += "," + r.baro;
        t += "\n";
    }
    return t;
}

} // namespace

Result run(const options::Options &o, const std::vector<Input> &logs)
{
    Result res;
    try {
        Binned b;
        readlogs(o, logs, b, res.warnings, res.notes);
        std::vector<Row> rows;
        rows.reserve(b.bins.size());
        for (auto &bin : b.bins) {
            rows.push_back(tablerow(o, b, bin.first * o.bin, bin.second));
            calculate(o, b, rows.back());
        }
        const std::string temperatures = checks(o, b, rows, res.warnings);
        res.table = write(o, b, rows, temperatures);
    } catch (const Bad &bad) {
        res.status = bad.status;
        res.error = bad.message;
        res.warnings.clear();
        res.notes.clear();
        res.table.clear();
    }
    return res;
}

Result run(const options::Options &o, FILE *in, const std::string &name)
{
    return run(o, std::vector<Input>{{in, name}});
}

} // namespace logrun
