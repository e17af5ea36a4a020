// A point placed on the map: margins, shaft speed, efficiency and a verdict.
#include "map/map.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "map/pointeff.h"
#include "map/text.h"
#include "table/format.h"

namespace map {

using namespace text;

namespace {

// The flow on a line at a ratio (byratio) or its ratio at a flow: along its segments in order,
// linear in the first one that spans the key. False where none does.
bool along(const std::vector<Pt> &pts, double key, bool byratio, double &out)
{
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const double k0 = byratio ? pts[i].ratio : pts[i].flow;
        const double k1 = byratio ? pts[i + 1].ratio : pts[i + 1].flow;
        const double v0 = byratio ? pts[i].flow : pts[i].ratio;
        const double v1 = byratio ? pts[i + 1].flow : pts[i + 1].ratio;
        if (key < std::min(k0, k1) || key > std::max(k0, k1))
            continue;
        out = k0 == k1 ? v0 : v0 + (v1 - v0) * (key - k0) / (k1 - k0);
        return true;
    }
    return false;
}

// Inside a closed outline by the even-odd rule.
bool inside(const std::vector<Pt> &poly, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Pt &a = poly[i], &b = poly[j];
        if ((a.ratio > y) != (b.ratio > y) &&
            x < a.flow + (b.flow - a.flow) * (y - a.ratio) / (b.ratio - a.ratio))
            in = !in;
    }
    return in;
}

// The distance from a point to a closed outline, each axis divided by its span.
double distance(const std::vector<Pt> &poly, double x, double y, double sx, double sy)
{
    double best = HUGE_VAL;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const double ax = poly[j].flow / sx, ay = poly[j].ratio / sy;
        const double bx = poly[i].flow / sx, by = poly[i].ratio / sy;
        const double px = x / sx, py = y / sy;
        const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
        double t = len > 0 ? ((px - ax) * dx + (py - ay) * dy) / len : 0;
        t = std::max(0.0, std::min(1.0, t));
        best = std::min(best, std::hypot(px - (ax + t * dx), py - (ay + t * dy)));
    }
    return best;
}

} // namespace

Figures place(const Map &m, const Axis &a, double corrflow, double compratio)
{
    if (!std::isfinite(corrflow) || !std::isfinite(compratio))
        return Figures();
    return place(m, flow(corrflow, a), compratio);
}

namespace {

// What the speed lines say at a point: its shaft speed in f, whether any line reaches its flow,
// and whether the highest one does (then top is its ratio there).
struct Speeds {
    bool reached = false, topreaches = false;
    double top = 0;
};

Speeds speed(const Map &m, double w, double pr, Figures &f)
{
    Speeds s;
    bool exact = false;
    double below = -HUGE_VAL, above = HUGE_VAL, nbelow = 0, nabove = 0, nexact = 0;
    for (size_t i = 0; i < m.speeds.size(); ++i) {
        double r;
        if (!along(m.speeds[i].pts, w, false, r))
            continue;
        s.reached = true;
        if (i + 1 == m.speeds.size())
            s.topreaches = true, s.top = r;
        if (r == pr && !exact)
            exact = true, nexact = m.speeds[i].value;
        if (r < pr && r > below)
            below = r, nbelow = m.speeds[i].value;
        if (r > pr && r < above)
            above = r, nabove = m.speeds[i].value;
    }
    if (exact) {
        f.hasspeed = true;
        f.speed = nexact;
    } else if (below > -HUGE_VAL && above < HUGE_VAL) {
        f.hasspeed = true;
        f.speed = nbelow + (nabove - nbelow) * (pr - below) / (above - below);
    }
    return s;
}

// Whether a point is inside an island of efficiency v (any of them, when there are several),
// and its distance to the nearest outline of those.
void level(const Map &m, double v, double w, double pr, bool &in, double &d)
{
    in = false;
    d = HUGE_VAL;
    for (const Line &l : m.islands) {
        if (l.value != v)
            continue;
        in = in || inside(l.pts, w, pr);
        d = std::min(d, distance(l.pts, w, pr, m.flowspan, m.ratiospan));
    }
}

// The efficiency: the highest island the point is inside, and how far it is from the edge of
// that one and of the next above.
void efficiency(const Map &m, double w, double pr, Figures &f)
{
    if (m.pointeffs && pointeff(m, w, pr, f.eff)) // an efficiency at each point
        f.haseff = true;
    if (m.islands.empty())
        return;
    std::vector<double> levels;
    for (const Line &l : m.islands)
        if (levels.empty() || levels.back() != l.value)
            levels.push_back(l.value);
    int k = -1;
    double dk = 0;
    for (int i = static_cast<int>(levels.size()) - 1; i >= 0 && k < 0; --i) {
        bool in;
        double d;
        level(m, levels[i], w, pr, in, d);
        if (in)
            k = i, dk = d;
    }
    if (k < 0) {
        f.hashi = true;
        f.hi = levels.front();
        return;
    }
    f.haseff = true;
    f.haslo = true;
    f.lo = levels[k];
    if (static_cast<size_t>(k) + 1 == levels.size()) {
        f.eff = levels[k];
    } else {
        bool in;
        double dnext;
        level(m, levels[k + 1], w, pr, in, dnext);
        const double lo = levels[k], hi = levels[k + 1];
        f.eff = dk + dnext > 0 ? lo + (hi - lo) * dk / (dk + dnext) : lo;
        f.hashi = true;
        f.hi = hi;
    }
}

} // namespace

Figures place(const Map &m, double w, double pr)
{
    Figures f;
    f.placed = true;
    f.mapflow = w;

    double ws = 0, wc = 0;
    const bool surgeknown = along(m.surge.pts, pr, true, ws);
    if (surgeknown && w != 0) {
        f.hassurge = true;
        f.surge_margin = (w - ws) / w * 100;
    }
    const bool chokeknown = along(m.choke.pts, pr, true, wc);
    if (chokeknown && wc != 0) {
        f.haschoke = true;
        f.choke_margin = (wc - w) / wc * 100;
    }
    const Speeds s = speed(m, w, pr, f);
    efficiency(m, w, pr, f);

    if (surgeknown && w < ws)
        f.verdict = Verdict::surge;
    else if (chokeknown && w > wc)
        f.verdict = Verdict::choke;
    else if (s.topreaches && pr > s.top)
        f.verdict = Verdict::overspeed;
    else if (!chokeknown && pastreach(m, w, pr, wc)) { // beyond every speed line's reach
        f.verdict = Verdict::choke;
        if (wc != 0) {
            f.haschoke = true;
            f.choke_margin = (wc - w) / wc * 100;
        }
    } else if (!surgeknown || (!m.speeds.empty() && !s.reached))
        f.verdict = Verdict::offmap;
    else
        f.verdict = Verdict::ok;
    return f;
}

const char *verdictname(Verdict v)
{
    switch (v) {
    case Verdict::ok:
        return "ok";
    case Verdict::surge:
        return "surge";
    case Verdict::choke:
        return "choke";
    case Verdict::overspeed:
        return "overspeed";
    case Verdict::offmap:
        return "off-map";
    case Verdict::none:
        break;
    }
    return "";
}

std::string island(const Figures &f)
{
    if (f.haslo && f.hashi)
        return format::general(f.lo) + "-" + format::general(f.hi);
    if (f.haslo)
        return ">=" + format::general(f.lo);
    if (f.hashi)
        return "<" + format::general(f.hi);
    return "";
}

Written cells(const Figures &f)
{
    Written c;
    if (!f.placed)
        return c;
    c.mapflow = format::figure(f.mapflow, 3);
    if (f.hassurge)
        c.surge_margin = format::figure(f.surge_margin, 1);
    if (f.haschoke)
        c.choke_margin = format::figure(f.choke_margin, 1);
    if (f.hasspeed)
        c.speed = format::figure(f.speed, 0);
    if (f.haseff)
        c.mapeff = format::figure(f.eff, 1);
    c.island = island(f);
    c.verdict = verdictname(f.verdict);
    return c;
}

} // namespace map
