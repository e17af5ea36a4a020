// The logs read a row at a time, only the rows of their pulls kept, each bin of engine speed
// made one row of the table, and the efficiency of each worked out by the calculator's own
// formulas on the floats it would hold.
#include "log/run.h"

#include <cmath>
#include <cstdlib>

#include "calc/constants.h"
#include "calc/floatrule.h"
#include "calc/formulas.h"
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

std::string count(size_t n, const char *one, const char *many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// One row of the table, as written, and what the calculator makes of it.
struct Row {
    double centre = 0;
    double iat = 0;   // the logged intake temperature (deg F)
    double lbmin = 0; // the logged mass flow, unrounded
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

// The logs' pulls, binned, and what the comment line says of them.
struct Binned {
    std::vector<Read> logs;
    bool metricbaro = true; // the first log's barometer is metric: the table has baro_kpa
    std::string filter;     // the rule, as the comment line and messages say it
    int pulls = 0;
    size_t pullrows = 0, thin = 0, thinrows = 0, binrows = 0;
    pull::Binned<logread::Sample> bins;
};

bool metric(units::Pressure p)
{
    return p == units::Pressure::kpa || p == units::Pressure::hpa || p == units::Pressure::mbar ||
           p == units::Pressure::bar;
}

void readlogs(const options::Options &o, const std::vector<Input> &inputs, Binned &b,
              std::vector<std::string> &warnings)
{
    pull::Rule rule;
    rule.throttle = o.throttle.given;
    rule.wot = o.wot;
    rule.noise = o.noise;
    auto take = [&](double rpm, const logread::Sample &s) {
        b.bins[pull::key(rpm, o.bin)].push_back(s);
        ++b.pullrows;
    };
    for (const Input &input : inputs) {
        logread::Log log(o, input.in, input.name, warnings);
        if (b.logs.empty() && o.baro.given)
            b.metricbaro = metric(log.unit(logread::kBaro).pressure);
        pull::Filter<logread::Sample> filter(rule);
        logread::Sample s;
        while (log.next(s))
            filter.add(s.v[logread::kRpm], s.v[logread::kThrottle], s, take);
        filter.end(take);
        b.pulls += filter.pulls();
        if (log.rows() == 0)
            throw Bad{1, shown(log.name(), 200) + ": the log has a header but no rows"};
        b.logs.push_back(
            {log.name(), log.form(), log.headerline(), log.between(), log.rows(), log.blanks()});
    }
    b.filter = (o.throttle.given ? "full throttle (" + shown(o.throttle.name) + " at least " +
                                       format::general(o.wot) + " %), "
                                 : std::string("every row full throttle (no throttle column), ")) +
               "speed rising, dips of up to " + format::general(o.noise) + " rpm kept";
    if (b.pullrows == 0)
        throw Bad{1,
                  "no row of " +
                      (inputs.size() == 1 ? shown(inputs[0].name, 200) : std::string("the logs")) +
                      " is in a pull: " + b.filter};
    const auto least = static_cast<size_t>(o.minrows);
    const size_t all = b.bins.size();
    for (auto at = b.bins.begin(); at != b.bins.end();) {
        if (at->second.size() < least) {
            ++b.thin;
            b.thinrows += at->second.size();
            at = b.bins.erase(at);
        } else {
            b.binrows += at->second.size();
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
Row tablerow(const options::Options &o, const Binned &b, double centre,
             const std::vector<logread::Sample> &samples)
{
    auto median = [&](Quantity q) {
        std::vector<double> v;
        v.reserve(samples.size());
        for (const logread::Sample &s : samples)
            v.push_back(s.v[q]);
        return pull::median(std::move(v));
    };
    Row r;
    r.centre = centre;
    r.lbmin = median(logread::kMaf);
    r.massflow = format::fixed(r.lbmin, 3);
    if (o.iat.given)
        r.iat = median(logread::kIat);
    double air = calc::kAtmosphere; // the air the gauges read against, psia
    if (o.baro.given) {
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
    r.sucvac = o.inlet.given ? format::fixed((air - median(logread::kInlet)) / units::kInhgPsi, 2)
                             : format::shortest(tofloat(o.sucvac));
    r.presman = format::fixed(presman, 2);
    r.presout = o.boost.given ? format::fixed(median(logread::kBoost) - air, 2)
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
    const double full = widen(getmassflow(cid, density, rpm, 100));
    const double ve = r.lbmin / full * 100;
    if (!std::isfinite(ve) || !std::isfinite(widen(tempman)))
        throw Bad{1, bin(r.centre) + " gives no volumetric efficiency (a manifold density of " +
                         format::fixed(widen(density), 4) + " lb/ft3 at " +
                         format::fixed(widen(tempman), 1) + " deg F)"};
    r.voleff = format::fixed(ve, 2);
}

// What stderr is to be told of each row's efficiency and temperatures; the temperatures
// compared, for the comment line.
std::string checks(const options::Options &o, const std::vector<Row> &rows,
                   std::vector<std::string> &warnings)
{
    std::string temperatures;
    for (const Row &r : rows) {
        const double written = strtod(r.voleff.c_str(), nullptr);
        if (written < 50 || written > 115)
            warnings.push_back(bin(r.centre) + ": volumetric efficiency " + r.voleff + " %, " +
                               (written < 50 ? "below 50" : "above 115") +
                               ": a sensor's scaling or a column's unit may be wrong");
        if (o.intercooler || !o.iat.given)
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
    if (b.thin > 0)
        t += ", " + count(b.thin, "thinner bin", "thinner bins") + " of " +
             count(b.thinrows, "row", "rows") + " dropped";
    t += o.intercooler ? "; intercooled" : "; no intercooler";
    if (!temperatures.empty())
        t += "; intake temperature logged/calculator's outlet, deg F: " + temperatures;
    t += "\nrpm,tempin,sucvac,presout,presman,cid,voleff,massflow,compreff,tempman";
    if (o.baro.given)
        t += b.metricbaro ? ",baro_kpa" : ",baro";
    t += "\n";
    for (const Row &r : rows) {
        t += r.rpm + "," + r.tempin + "," + r.sucvac + "," + r.presout + "," + r.presman + "," +
             r.cid + "," + r.voleff + "," + r.massflow + "," + r.compreff + "," + r.tempman;
        if (o.baro.given)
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
        readlogs(o, logs, b, res.warnings);
        std::vector<Row> rows;
        rows.reserve(b.bins.size());
        for (const auto &bin : b.bins) {
            rows.push_back(tablerow(o, b, bin.first * o.bin, bin.second));
            calculate(o, b, rows.back());
        }
        const std::string temperatures = checks(o, rows, res.warnings);
        res.table = write(o, b, rows, temperatures);
    } catch (const Bad &bad) {
        res.status = bad.status;
        res.error = bad.message;
        res.warnings.clear();
        res.table.clear();
    }
    return res;
}

Result run(const options::Options &o, FILE *in, const std::string &name)
{
    return run(o, std::vector<Input>{{in, name}});
}

} // namespace logrun
