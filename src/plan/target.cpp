// The air a power target needs, and the manifold pressure that gives it through the
// calculator's own formulas.
//
// Why a bracketing search finds the answer: with the manifold temperature fixed, the mass flow
// is a chain of steps each rising (or level) in the manifold pressure, each rounded to nearest,
// and rounding keeps a rising step rising: so it never falls as the pressure rises, float by
// float. When the manifold temperature follows the compressor's outlet, in exact arithmetic
// the density goes as P / T(P), P the manifold's absolute pressure, and with r the compression
// ratio and e the efficiency, d ln T / d ln P = 0.263 r^0.263 / (e - 1 + r^0.263) * P / (P +
// drop), which is below 1 for r >= 1 as long as e is above 0.263 (0.737 r^0.263 > 1 - e): the
// mass flow rises with the pressure. An effectiveness only takes part of the outlet's rise to
// the manifold, which keeps it below 1. The floats round T and the density apart, so there the
// mass flow may step back by a unit in the last place where T steps up; the search keeps a
// float below the target and one at or above it until they are neighbours, and then looks a
// few hundred floats either side for the lowest that gives the target exactly.
#include "plan/target.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "calc/constants.h"
#include "calc/floatrule.h"
#include "calc/formulas.h"
#include "table/format.h"

namespace plan {

double massflow(double hp, const Fuel &f) { return hp * f.bsfc * f.afr / 60; }

double power(double massflow, const Fuel &f) { return massflow * 60 / (f.afr * f.bsfc); }

namespace {

// The floats in their order as whole numbers, -0 and +0 both 0, and back.
int64_t order(float f)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    const int64_t magnitude = bits & 0x7fffffffU;
    return (bits & 0x80000000U) != 0 ? -magnitude : magnitude;
}

float unorder(int64_t k)
{
    const uint32_t bits =
        k < 0 ? 0x80000000U | static_cast<uint32_t>(-k) : static_cast<uint32_t>(k);
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// How far either side of the crossing the search looks for an exact mass flow.
constexpr int64_t kLook = 256;

std::string lbmin(double v) { return format::figure(v, 3) + " lb/min"; }

} // namespace

State at(const Engine &e, float presman)
{
    State s;
    s.presman = presman;
    s.presout = tofloat(widen(presman) + widen(e.drop));
    s.presin = getpresin(e.sucvac);
    s.compratio = getcompratio(s.presin, s.presout);
    s.tempout = gettempout(e.tempin, s.compratio, e.compreff);
    switch (e.cooling) {
    case Engine::Cooling::fixed:
        s.tempman = e.tempman;
        break;
    case Engine::Cooling::none:
        s.tempman = s.tempout;
        break;
    case Engine::Cooling::effectiveness:
        s.tempman =
            e.cooled
                ? e.cooled(s.tempout)
                : tofloat(widen(s.tempout) - e.iceff / 100 * (widen(s.tempout) - widen(e.tempin)));
        break;
    }
    s.densityman = getdensity(presman, s.tempman);
    s.massflow = getmassflow(e.cid, s.densityman, e.rpm, e.voleff);
    return s;
}

bool solve(const Engine &e, double target, float limit, State &out, std::string &why)
{
    if (!(target > 0) || !std::isfinite(target)) {
        why = "the target's mass flow (" + format::figure(target, 3) + " lb/min) is not above 0";
        return false;
    }
    if (!(e.cid > 0 && e.rpm > 0 && e.voleff > 0)) {
        why = "the engine draws no air (cid, rpm and voleff must be above 0)";
        return false;
    }
    const bool follows = e.cooling != Engine::Cooling::fixed;
    if (follows && !(e.compreff > 0)) {
        why = "the compression efficiency must be above 0";
        return false;
    }
    const float goal = tofloat(target);
    // The lowest manifold pressure: no compression at all (below a ratio of 1 the formula
    // would cool the air, and a compressor that only draws is no boost), and never below the
    // absolute zero of the calculator's frame. This holds for a fixed manifold temperature
    // too: the outlet's figures still come from the ratio.
    const float low =
        std::fmax(tofloat(-calc::kAtmosphere), tofloat(widen(getpresin(e.sucvac)) - widen(e.drop)));
    const float high = tofloat(widen(limit) - widen(e.drop));
    const State top = at(e, high);
    if (!(high >= low) || !(top.massflow >= goal)) {
        why = "the target's " + lbmin(target) + " is out of reach below a discharge pressure of " +
              format::figure(kDischargeLimit, 0) + " psig (" +
              (high >= low ? lbmin(widen(top.massflow)) : std::string("no flow")) + " there)";
        return false;
    }
    const State bottom = at(e, low);
    if (bottom.massflow >= goal) {
        why = "the target's " + lbmin(target) + " needs no boost: the engine draws " +
              lbmin(widen(bottom.massflow)) + " with the compressor at a ratio of 1";
        return false;
    }
    // Below the target at lo, at or above it at hi.
    int64_t lo = order(low), hi = order(high);
    while (hi - lo > 1) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (at(e, unorder(mid)).massflow >= goal)
            hi = mid;
        else
            lo = mid;
    }
    // The lowest exact one near the crossing, else the nearest of the two neighbours.
    const int64_t from = std::max(order(low), hi - kLook), to = std::min(order(high), hi + kLook);
    for (int64_t k = from; k <= to; ++k) {
        const State s = at(e, unorder(k));
        if (s.massflow == goal) {
            out = s;
            return true;
        }
    }
    const State below = at(e, unorder(lo)), above = at(e, unorder(hi));
    out = std::fabs(widen(below.massflow) - target) <= std::fabs(widen(above.massflow) - target)
              ? below
              : above;
    return true;
}

} // namespace plan
