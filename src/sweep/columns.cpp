// Every output cell is made here, from the figures as computed: a figure of the calculator's
// report in the report's own format (so the same bytes it prints), a derived one rounded only
// now.
#include "sweep/columns.h"

#include <cmath>

#include "calc/floatrule.h"
#include "table/format.h"
#include "units/factors.h"

namespace sweep {

namespace {

enum Kind {
    // 0 to 7: the inputs, in the calculator's order
    kIntercooled = 8,
    kPresin,
    kCompratio,
    kTempout,
    kTempman,
    kDensityin,
    kDensityout,
    kDensityman,
    kFlowin,
    kFlowout,
    kFlowman,
    kMassflow,
    kCorrflow,
    kBaro,
    kComphp,
    kCompkw,
    kMapflow,
    kSurge,
    kChoke,
    kSpeed,
    kMapeff,
    kIsland,
    kVerdict,
    kEffsource,
    // With a power target: the solved pressures in the table's metric unit, and the drop as
    // the table gave it.
    kPresoutMetric,
    kPresmanMetric,
    kDropGiven,
    kKinds
};

const char *const kNames[kKinds] = {
    "tempin",
    "sucvac",
    "presout",
    "presman",
    "rpm",
    "cid",
    "voleff",
    "compreff",
    "intercooled",
    "presin",
    "compratio",
    "tempout",
    "tempman",
    "densityin",
    "densityout",
    "densityman",
    "flowin",
    "flowout",
    "flowman",
    "massflow",
    "corrflow",
    "baro",
    "comphp",
    "compkw",
    "mapflow",
    "surge_margin",
    "choke_margin",
    "speed",
    "mapeff",
    "island",
    "verdict",
    "effsource",
    "",
    "",
    "",
};

// The compressor's power in hp: cp of air 0.24 BTU/lb deg F, 42.407 BTU/min to the hp; NaN
// when no number.
double horsepower(const Worked &w)
{
    return 0.0056595 * widen(w.r.massflow) * (widen(w.r.tempout) - widen(w.in[site::kTempin]));
}

} // namespace

Columns::Columns(const site::Layout &layout, bool powercolumns, bool mapcolumns, bool efffrommap,
                 char separator, bool tipspeeds)
    : layout_(layout), separator_(separator), tipspeeds_(tipspeeds), gauge_(layout.gauge())
{
    for (int k = 0; k <= kCorrflow; ++k) {
        kinds_.push_back(k);
        // A target's pressures, each in psig and beside it in the table's metric unit; the
        // drop after the manifold pressure, as given.
        const bool metric = gauge_ != site::Gauge::psi && layout.solved();
        if (k == site::kPresout && metric)
            kinds_.push_back(kPresoutMetric);
        if (k == site::kPresman && metric)
            kinds_.push_back(kPresmanMetric);
        if (k == site::kPresman && layout.solved() && layout.has(site::kDrop))
            kinds_.push_back(kDropGiven);
    }
    if (layout.has(site::kSite))
        kinds_.push_back(kBaro);
    if (powercolumns) {
        kinds_.push_back(kComphp);
        kinds_.push_back(kCompkw);
    }
    if (mapcolumns) {
        for (int k = kMapflow; k <= kVerdict; ++k)
            kinds_.push_back(k);
        if (efffrommap)
            kinds_.push_back(kEffsource);
    }
}

namespace {

// A power target's own columns' names: its pressures in psig under the calculator's names, in
// the table's metric unit beside them, and the drop as given; null for any other column.
const char *targetname(int k, const site::Layout &layout, site::Gauge gauge)
{
    const bool bar = gauge == site::Gauge::bar;
    switch (k) {
    case site::kPresout:
    case site::kPresman:
        return layout.solved() ? kNames[k] : nullptr;
    case kPresoutMetric:
        return bar ? "presout_bar" : "presout_kpa";
    case kPresmanMetric:
        return bar ? "presman_bar" : "presman_kpa";
    case kDropGiven:
        return layout.name(site::kPresman);
    default:
        return nullptr;
    }
}

} // namespace

std::string Columns::header() const
{
    std::string s;
    for (const int k : kinds_) {
        if (!s.empty())
            s += separator_;
        // An input under the table's own name for it, in its unit.
        const char *target = targetname(k, layout_, gauge_);
        s += target != nullptr           ? target
             : k <= site::kCompreff      ? layout_.name(static_cast<site::Quantity>(k))
             : k == kSpeed && tipspeeds_ ? "speed_ms"
                                         : kNames[k];
    }
    return s;
}

namespace {

// A derived figure's cell: the site's pressure, the power, the map's columns.
void derived(std::string &out, int k, const site::Row &row, const Worked &w, Source source)
{
    const map::Figures &p = w.placed;
    switch (k) {
    case kBaro:
        format::figure(out, row.baro, 3);
        break;
    case kComphp:
    case kCompkw: {
        const double hp = horsepower(w);
        if (std::isfinite(hp))
            format::figure(out, k == kComphp ? hp : hp * units::kKwHp, 1);
        break;
    }
    case kMapflow:
        if (p.placed)
            format::figure(out, p.mapflow, 3);
        break;
    case kSurge:
        if (p.hassurge)
            format::figure(out, p.surge_margin, 1);
        break;
    case kChoke:
        if (p.haschoke)
            format::figure(out, p.choke_margin, 1);
        break;
    case kSpeed:
        if (p.hasspeed)
            format::figure(out, p.speed, 0);
        break;
    case kMapeff:
        if (p.haseff)
            format::figure(out, p.eff, 1);
        break;
    case kIsland:
        if (p.placed)
            map::island(out, p);
        break;
    case kVerdict:
        out += map::verdictname(p.verdict);
        break;
    case kEffsource:
        out += source == Source::map ? "map" : "table";
        break;
    default:
        break;
    }
}

// A solved pressure (presout or presman) as the site's gauge reads it, psig.
double solvedgauge(const site::Row &row, const Worked &w, int k)
{
    return widen(w.in[static_cast<size_t>(k)]) + (site::kAmbient - row.baro);
}

// A target's pressure: psig to 0.1 as the report writes it, and in kPa and bar to the first
// decimal no coarser than that (0.1 kPa, 0.001 bar).
void target(std::string &out, int k, const site::Row &row, const Worked &w, site::Gauge gauge)
{
    switch (k) {
    case site::kPresout:
    case site::kPresman:
        format::figure(out, solvedgauge(row, w, k), 1);
        break;
    case kPresoutMetric:
    case kPresmanMetric: {
        const double psig =
            solvedgauge(row, w, k == kPresoutMetric ? site::kPresout : site::kPresman);
        if (gauge == site::Gauge::bar)
            format::figure(out, psig / units::kBarPsi, 3);
        else
            format::figure(out, psig / units::kKpaPsi, 1);
        break;
    }
    case kDropGiven:
        out += row.text[site::kPresman];
        break;
    default:
        break;
    }
}

// An input's cell: as the table gave it, but a solved one (the volumetric efficiency a mass
// flow gives, the efficiency the map gives) as the float used, in the digits that read back as
// it; and whether the point is intercooled.
void input(std::string &out, int k, const site::Row &row, const Worked &w, Source source)
{
    if (k == site::kVoleff && row.hasmass)
        format::shortest(out, w.in[site::kVoleff]);
    else if (k == site::kCompreff && source == Source::map)
        format::shortest(out, w.in[site::kCompreff]);
    else if (k == kIntercooled)
        out += w.cooled ? 'y' : 'n';
    else
        out += row.text[static_cast<size_t>(k)];
}

// A figure of the calculator's report, in the report's own format: the same bytes it prints.
void reported(std::string &out, int k, const Report &r)
{
    switch (k) {
    case kPresin:
        format::fixed(out, widen(r.presin), 1);
        break;
    case kCompratio:
        format::fixed(out, widen(r.compratio), 2);
        break;
    case kTempout:
        format::fixed(out, widen(r.tempout), 1);
        break;
    case kTempman:
        format::fixed(out, widen(r.tempman), 1);
        break;
    case kDensityin:
        format::fixed(out, widen(r.densityin), 3);
        break;
    case kDensityout:
        format::fixed(out, widen(r.densityout), 3);
        break;
    case kDensityman:
        format::fixed(out, widen(r.densityman), 3);
        break;
    case kFlowin:
        format::fixed(out, r.flowin, 1);
        break;
    case kFlowout:
        format::fixed(out, r.flowout, 1);
        break;
    case kFlowman:
        format::fixed(out, r.flowman, 1);
        break;
    case kMassflow:
        format::fixed(out, widen(r.massflow), 1);
        break;
    case kCorrflow:
        format::fixed(out, widen(r.corrflow), 1);
        break;
    default:
        break;
    }
}

// One cell: an input, a figure of the report, or a figure derived from them.
void cell(std::string &out, int k, const site::Row &row, const Worked &w, Source source)
{
    if (k <= kIntercooled)
        input(out, k, row, w, source);
    else if (k <= kCorrflow)
        reported(out, k, w.r);
    else
        derived(out, k, row, w, source);
}

} // namespace

void Columns::write(std::string &out, const site::Row &row, const Worked &w, Source source) const
{
    bool first = true;
    for (const int k : kinds_) {
        if (!first)
            out += separator_;
        first = false;
        const size_t from = out.size();
        if (layout_.solved() && (k == site::kPresout || k == site::kPresman || k >= kPresoutMetric))
            target(out, k, row, w, gauge_);
        else
            cell(out, k, row, w, source);
        if (separator_ == ';') // a decimal comma in every number of the cell
            for (size_t i = from; i < out.size(); ++i)
                if (out[i] == '.')
                    out[i] = ',';
    }
}

} // namespace sweep
