// A row worked out through the calculator's own formulas, on the floats it would hold.
#include "sweep/row.h"

#include <cmath>

#include "calc/floatrule.h"
#include "calc/formulas.h"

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

bool Rowwork::frommap(const Row &row, Worked &w) const
{
    // The efficiency e at which the map's efficiency at the point e gives is e itself. Off
    // the islands the map's efficiency is below the lowest island's, so below any e on them:
    // with h(e) the map's less e, h is at least 0 at the lowest island's efficiency where the
    // point is on an island there, and at most 0 at the highest's. A bracket is bisected to
    // 0.002 points and its ends rounded to 0.01.
    Worked t;
    auto h = [&](double e, bool &on) {
        on = at(row, held(e), t) && t.placed.haseff;
        return on ? t.placed.eff - e : -1.0;
    };
    bool on = false;
    double a = lowest_;
    double ha = h(a, on);
    bool found = ha >= 0 && on;
    // Not on the islands at the lowest efficiency: a start further up, in steps of a
    // sixteenth of the islands' range.
    const int n = 16;
    for (int i = 1; i <= n && !found; ++i) {
        a = lowest_ + (highest_ - lowest_) * i / n;
        ha = h(a, on);
        found = ha >= 0 && on;
    }
    if (!found)
        return false;
    double b = highest_;
    bool bon = false;
    double hb = h(b, bon);
    // The Illinois form of false position while both ends are on the islands (halving the
    // value kept at an end that stays twice), bisection when one is not; done when the
    // bracket is 0.002 points wide or the map's efficiency is within 0.0005 of e.
    double root = a;
    int kept = 0; // the end that stayed: -1 a, +1 b
    while (b - a > 0.002) {
        double mid = (a + b) / 2;
        if (bon && ha - hb > 0) {
            const double x = a + (b - a) * ha / (ha - hb);
            if (x > a && x < b)
                mid = x;
        }
        bool mon = false;
        const double hm = h(mid, mon);
        if (mon && std::fabs(hm) < 0.0005) {
            root = mid;
            bon = true;
            break;
        }
        if (hm >= 0 && mon) {
            a = mid, ha = hm;
            if (kept == 1)
                hb /= 2;
            kept = 1;
        } else {
            b = mid, hb = hm, bon = mon;
            if (kept == -1)
                ha /= 2;
            kept = -1;
        }
        root = (a + b) / 2;
    }
    // The map's efficiency runs on continuously where the point stays on the islands; the
    // bracket's far end off them is the edge of the islands, where none is the same.
    if (!bon && a != b)
        return false;
    double best = HUGE_VAL;
    bool got = false;
    double tried = HUGE_VAL;
    for (const double e : {round2(root), round2(a), round2(b)}) {
        if (e == tried)
            continue;
        tried = e;
        bool eon = false;
        const double d = std::fabs(h(e, eon));
        if (eon && d < best) {
            best = d;
            w = t;
            got = true;
        }
    }
    return got;
}

bool Rowwork::work(const Row &row, Worked &w, Source &source, cli::Error &f) const
{
    source = Source::table;
    if (efffrommap_ && frommap(row, w)) {
        source = Source::map;
        return true;
    }
    if (!at(row, row.value[kCompreff], w)) {
        f = {1, row.where() + ": the outlet temperature is no finite number, so iceff gives no "
                              "manifold temperature"};
        return false;
    }
    if (efffrommap_)
        source = w.placed.haseff ? Source::unsettled : Source::offmap;
    return true;
}

} // namespace sweep
