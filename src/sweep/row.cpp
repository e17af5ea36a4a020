// A row worked out through the calculator's own formulas, on the floats it would hold.
#include "sweep/row.h"

#include <cmath>

#include "calc/constants.h"
#include "calc/floatrule.h"
#include "calc/formulas.h"
#include "table/format.h"
#include "units/factors.h"

namespace sweep {

using namespace site;

Report report(const std::array<float, 8> &in, bool cooled, float tempman)
{
    // In the order the calculator computes them: querys, then answers.
    Report r;
    r.presin = getpresin(in[kSucvac]);
    r.compratio = getcompratio(r.presin, in[kPresout]);
    r.tempout = gettempout(in[kTempin], r.compratio, in[kCompreff]);
    r.tempman = cooled ? tempman : r.tempout;
    r.densityin = getdensity(r.presin, in[kTempin]);
    r.densityout = getdensity(in[kPresout], r.tempout);
    r.densityman = getdensity(in[kPresman], r.tempman);
    r.massflow = getmassflow(in[kCid], r.densityman, in[kRpm], in[kVoleff]);
    r.corrflow = getcorrflow(r.massflow, in[kTempin], r.presin);
    r.flowin = getacfm(r.massflow, r.densityin);
    r.flowout = getacfm(r.massflow, r.densityout);
    r.flowman = getacfm(r.massflow, r.densityman);
    return r;
}

namespace {

double round2(double e) { return std::round(e * 100) / 100; }

} // namespace

Rowwork::Rowwork(const map::Map *m, const map::Axis &axis, bool efffrommap)
    : map_(m), axis_(axis), efffrommap_(false)
{
    if (!efffrommap || m == nullptr)
        return;
    // The efficiencies the map gives: its islands', and those at its speed lines' points.
    bool any = false;
    auto take = [&](double e) {
        lowest_ = any ? std::fmin(lowest_, e) : e;
        highest_ = any ? std::fmax(highest_, e) : e;
        any = true;
    };
    for (const map::Line &l : m->islands)
        take(l.value);
    if (m->pointeffs)
        for (const map::Line &l : m->speeds)
            for (const map::Pt &p : l.pts)
                if (p.eff >= 0)
                    take(p.eff);
    efffrommap_ = any;
}

bool Rowwork::at(const Row &row, float eff, Worked &w) const
{
    w.in = row.value;
    w.in[kCompreff] = eff;
    w.cooled = row.cooled;
    w.tempman = row.tempman;
    if (row.iceff >= 0) {
        // The manifold temperature waits for the outlet's.
        const Report first = report(w.in, false, 0);
        if (!fromeffectiveness(row, first.tempout, w.tempman))
            return false;
        w.cooled = true;
    }
    w.r = report(w.in, w.cooled, w.tempman);
    if (row.hasmass) {
        w.in[kVoleff] = getvoleff(w.in[kCid], w.r.densityman, w.in[kRpm], row.massflow);
        w.r = report(w.in, w.cooled, w.tempman);
    }
    w.placed =
        map_ ? map::place(*map_, axis_, widen(w.r.corrflow), widen(w.r.compratio)) : map::Figures();
    return true;
}

Rowwork::Target Rowwork::target(const Row &row, const plan::Goal &g) const
{
    Target t;
    plan::Engine &e = t.engine;
    e.tempin = row.value[kTempin];
    e.sucvac = row.value[kSucvac];
    e.rpm = row.value[kRpm];
    e.cid = row.value[kCid];
    e.voleff = row.value[kVoleff];
    e.compreff = row.value[kCompreff];
    e.drop = tofloat(row.drop);
    if (row.iceff >= 0) {
        e.cooling = plan::Engine::Cooling::effectiveness;
        e.cooled = [&row](float tempout) {
            float m = NAN;
            fromeffectiveness(row, tempout, m);
            return m;
        };
    } else if (row.cooled) {
        e.cooling = plan::Engine::Cooling::fixed;
        e.tempman = row.tempman;
    }
    t.massflow = plan::massflow(g.hp, g.f);
    // 100 psig at the site, in the calculator's frame.
    t.limit = tofloat(row.baro + plan::kDischargeLimit - kAmbient);
    return t;
}

// The row's manifold and discharge pressures from its power target, through the calculator's
// own formulas, with its manifold temperature as the row's work will give it: its value and
// its text (the digits of the nearest float; at a site, as the site's gauge reads it).
bool Rowwork::aim(Row &row, Target &t, float eff, bool drop, const std::string &at,
                  cli::Error &f) const
{
    t.engine.compreff = eff;
    plan::State st;
    std::string why;
    if (!plan::solve(t.engine, t.massflow, t.limit, st, why)) {
        f = {1, at + row.where() + ": " + why};
        return false;
    }
    row.value[kPresman] = st.presman;
    row.value[kPresout] = st.presout;
    const double local = kAmbient - row.baro; // the site's gauge less the calculator's
    if (!drop) // else the drop stands in its place, as the table gives it
        row.text[kPresman] = format::shortest(held(widen(st.presman) + local));
    row.text[kPresout] = format::shortest(held(widen(st.presout) + local));
    return true;
}

namespace {

// The manifold pressure at which the engine's mass flow is the target's, near enough to place
// the point (the row's own is then solved to the float): false out of reach. False position
// with the Illinois step over the range plan::solve searches.
bool near(plan::Engine &e, double target, float limit, plan::State &st)
{
    const double low =
        std::fmax(-widen(tofloat(calc::kAtmosphere)), widen(getpresin(e.sucvac)) - widen(e.drop));
    const double high = widen(limit) - widen(e.drop);
    if (!(high >= low) || !(target > 0))
        return false;
    double a = low, b = high;
    plan::State sa = plan::at(e, tofloat(a)), sb = plan::at(e, tofloat(b));
    double fa = widen(sa.massflow) - target, fb = widen(sb.massflow) - target;
    if (!(fb >= 0) || !(fa < 0))
        return false;
    int kept = 0;
    for (int k = 0; k < 40 && b - a > 1e-6 * std::fmax(1.0, std::fabs(b)); ++k) {
        double x = a + (b - a) * fa / (fa - fb);
        if (!(x > a && x < b))
            x = (a + b) / 2;
        const plan::State sx = plan::at(e, tofloat(x));
        const double fx = widen(sx.massflow) - target;
        if (!std::isfinite(fx))
            return false;
        if (fx == 0) {
            st = sx;
            return true;
        }
        if (fx < 0) {
            a = x, fa = fx;
            if (kept == 1)
                fb /= 2;
            kept = 1;
        } else {
            b = x, fb = fx, sb = sx;
            if (kept == -1)
                fa /= 2;
            kept = -1;
        }
    }
    st = sb;
    return true;
}

// The calculator's point for inputs in: its corrected flow and compression ratio, without the
// report's other figures.
void point(const Row &row, const std::array<float, 8> &in, float &corrflow, float &compratio,
           bool &ok)
{
    const float presin = getpresin(in[kSucvac]);
    compratio = getcompratio(presin, in[kPresout]);
    float tempman = row.tempman;
    ok = true;
    if (!row.cooled || row.iceff >= 0) {
        const float tempout = gettempout(in[kTempin], compratio, in[kCompreff]);
        tempman = tempout;
        if (row.iceff >= 0)
            ok = fromeffectiveness(row, tempout, tempman);
    }
    const float massflow = row.hasmass ? row.massflow
                                       : getmassflow(in[kCid], getdensity(in[kPresman], tempman),
                                                     in[kRpm], in[kVoleff]);
    corrflow = getcorrflow(massflow, in[kTempin], presin);
}

} // namespace

bool Rowwork::gap(const Row &row, Target *t, double e, double &out) const
{
    std::array<float, 8> in = row.value;
    in[kCompreff] = held(e);
    float corrflow = 0, compratio = 0;
    bool ok = true;
    if (t) {
        plan::State st;
        t->engine.compreff = in[kCompreff];
        if (!near(t->engine, t->massflow, t->limit, st))
            return false;
        in[kPresman] = st.presman;
        in[kPresout] = st.presout;
    }
    point(row, in, corrflow, compratio, ok);
    double eff;
    if (!ok || !map::mapeff(*map_, map::flow(widen(corrflow), axis_), widen(compratio), eff))
        return false;
    out = eff - e;
    return true;
}

bool Rowwork::refine(const Row &row, Target *t, double a, double ga, double b, double gb, bool bdef,
                     double &e) const
{
    // The gap turned round where it rises through the answer, so that it is at least 0 at a.
    const double sign = ga >= 0 ? 1 : -1;
    ga *= sign, gb *= sign;
    // False position with the Illinois step while both ends are on the map, halving while one
    // is not; done when the bracket is 0.002 points wide or the gap within 0.0005.
    int kept = 0; // the end that stayed: -1 a, +1 b
    while (b - a > 0.002) {
        double mid = (a + b) / 2;
        if (bdef && ga - gb > 0) {
            const double x = a + (b - a) * ga / (ga - gb);
            if (x > a && x < b)
                mid = x;
        }
        double gm = 0;
        const bool mdef = gap(row, t, mid, gm);
        gm *= sign;
        if (mdef && std::fabs(gm) < 0.0005) {
            e = round2(mid);
            return true;
        }
        if (mdef && gm >= 0) {
            a = mid, ga = gm;
            if (kept == 1)
                gb /= 2;
            kept = 1;
        } else {
            b = mid, gb = gm, bdef = mdef;
            if (kept == -1)
                ga /= 2;
            kept = -1;
        }
    }
    // Where b is off the map the bracket closes on the map's edge, where none is the same.
    if (!bdef)
        return false;
    e = round2(ga <= -gb ? a : b);
    return true;
}

bool Rowwork::search(const Row &row, Target *t, double &e) const
{
    double g0 = 0;
    // A row whose point the efficiency cannot move (a manifold temperature given, or without a
    // target a mass flow): placed once.
    if ((row.cooled && row.iceff < 0) || (row.hasmass && !t)) {
        if (!gap(row, t, lowest_, g0))
            return false;
        e = round2(lowest_ + g0);
        return true;
    }
    // The map's range of efficiencies in eighths from the lowest: the first eighth whose ends
    // bracket an answer (the gap changes sign, or is at least 0 at the low end and the point
    // off the map at the high end) is refined; one that closes on the map's edge passes to
    // the next. So the lowest answer is taken, but where two lie within one eighth.
    const int n = 8;
    double a = lowest_, ga = 0;
    bool adef = gap(row, t, a, ga);
    for (int k = 1; k <= n; ++k) {
        const double b = lowest_ + (highest_ - lowest_) * k / n;
        double gb = 0;
        const bool bdef = gap(row, t, b, gb);
        const bool bracket =
            adef && (bdef ? (ga >= 0) != (gb >= 0) || ga == 0 : ga >= 0 && !map_->pointeffs);
        if (bracket && refine(row, t, a, ga, b, gb, bdef, e))
            return true;
        a = b, ga = gb, adef = bdef;
    }
    // The highest efficiency itself, where the map's is no lower.
    if (adef && ga >= 0) {
        e = round2(highest_);
        return true;
    }
    return false;
}

bool Rowwork::work(Row &row, const plan::Goal &g, bool drop, const std::string &at, Worked &w,
                   Source &source, cli::Error &f) const
{
    source = Source::table;
    Target t;
    if (g.target)
        t = target(row, g);
    double e = 0;
    if (efffrommap_ && search(row, g.target ? &t : nullptr, e)) {
        const float eff = held(e);
        cli::Error quiet;
        if ((!g.target || aim(row, t, eff, drop, at, quiet)) && this->at(row, eff, w)) {
            source = Source::map;
            return true;
        }
    }
    const float table = row.value[kCompreff];
    if (g.target && !aim(row, t, table, drop, at, f))
        return false;
    if (!this->at(row, table, w)) {
        f = {1, row.where() + ": the outlet temperature is no finite number, so iceff gives no "
                              "manifold temperature"};
        return false;
    }
    if (efffrommap_)
        source = w.placed.haseff ? Source::unsettled : Source::offmap;
    return true;
}

void Rowwork::power(std::string &out, char separator, const plan::Goal &g, const Worked &w)
{
    const double hp = plan::power(widen(w.r.massflow), g.f);
    for (const double v : {hp, hp * units::kKwHp}) {
        out += separator;
        if (!g.fuel)
            continue;
        std::string cell = format::figure(v, 1);
        if (separator == ';')
            for (char &c : cell)
                c = c == '.' ? ',' : c;
        out += cell;
    }
}

} // namespace sweep
