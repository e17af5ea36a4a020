// A point placed on the map: margins, shaft speed, efficiency and a verdict.
#include "map/map.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "map/model.h"
#include "map/text.h"
#include "table/format.h"

namespace map {

using namespace text;

namespace {

// The flow on a line at a ratio (byratio) or its ratio at a flow: along its segments in order,
// linear in the first one that spans the key. False where none does. A line whose points run
// by ratio is halved to the segment.
bool along(const Line &l, double key, bool byratio, double &out)
{
    const std::vector<Pt> &pts = l.pts;
    size_t from = 0;
    if (byratio && l.byratio && pts.size() > 2) {
        const auto it = std::lower_bound(pts.begin(), pts.end(), key,
                                         [](const Pt &p, double k) { return p.ratio < k; });
        from = it == pts.begin() ? 0 : static_cast<size_t>(it - pts.begin()) - 1;
    }
    for (size_t i = from; i + 1 < pts.size(); ++i) {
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

// Where a line of the grid's nodes (line i) lies at flow w: whether any of its segments spans
// it, and the highest and lowest ratio there.
bool across(const Grid &g, size_t i, double w, double &lo, double &hi)
{
    bool any = false;
    lo = HUGE_VAL, hi = -HUGE_VAL;
    for (size_t j = 0; j + 1 < g.betas; ++j) {
        const Pt &a = g.node(i, j), &b = g.node(i, j + 1);
        if (w < std::min(a.flow, b.flow) || w > std::max(a.flow, b.flow))
            continue;
        const double r = a.flow == b.flow
                             ? std::max(a.ratio, b.ratio)
                             : a.ratio + (b.ratio - a.ratio) * (w - a.flow) / (b.flow - a.flow);
        lo = std::min(lo, a.flow == b.flow ? std::min(a.ratio, b.ratio) : r);
        hi = std::max(hi, r);
        any = true;
    }
    return any;
}

// What the speed lines say at a point of a map with fewer than two of them: its speed where
// it lies on the one, and whether it reaches its flow and lies above it.
void oneline(const Map &m, double w, double pr, Figures &f, bool &reached, bool &above)
{
    reached = above = false;
    for (const Line &l : m.speeds) {
        double r;
        if (!along(l, w, false, r))
            continue;
        reached = true;
        above = pr > r;
        if (r == pr)
            f.hasspeed = true, f.speed = l.value;
    }
}

// The speed and beta of a cell.
void fromcell(const Map &m, const Cell &c, Figures &f)
{
    const Grid &g = m.grid;
    f.hasspeed = true;
    f.speed = g.speed[c.i] + (g.speed[c.i + 1] - g.speed[c.i]) * c.s;
    f.hasbeta = true;
    f.beta = (static_cast<double>(c.j) + c.b) / static_cast<double>(g.betas - 1);
}

// The first verdict that holds; with no choke line at the ratio, a point beyond every speed
// line's reach is choke, its margin set against the farthest line there.
// (surgeknown and chokeknown: whether the lines reach the ratio, ws and wc their flows there.)
Verdict verdict(const Map &m, double w, double pr, bool placedon, bool surgeknown, double ws,
                bool chokeknown, double wc, Figures &f)
{
    const Grid &g = m.grid;
    double lo, hi;
    if (surgeknown && w < ws)
        return Verdict::surge;
    if (chokeknown && w > wc)
        return Verdict::choke;
    if (placedon)
        return Verdict::ok;
    if (g.lines >= 2 && across(g, g.lines - 1, w, lo, hi) && pr > hi)
        return Verdict::overspeed;
    if (!chokeknown && pastreach(m, w, pr, wc)) { // beyond every speed line's reach
        if (wc != 0) {
            f.haschoke = true;
            f.choke_margin = (wc - w) / wc * 100;
        }
        return Verdict::choke;
    }
    if (g.lines >= 2) {
        // Below the lowest speed line: no speed, but on the map between surge and choke.
        const bool below = across(g, 0, w, lo, hi) && pr < lo;
        return below && surgeknown && chokeknown ? Verdict::ok : Verdict::offmap;
    }
    bool reached, above;
    oneline(m, w, pr, f, reached, above);
    if (reached && above && m.speeds.size() == 1)
        return Verdict::overspeed;
    if (!surgeknown || (!m.speeds.empty() && !reached))
        return Verdict::offmap;
    return Verdict::ok;
}

} // namespace

Figures place(const Map &m, const Axis &a, double corrflow, double compratio)
{
    if (!std::isfinite(corrflow) || !std::isfinite(compratio))
        return Figures();
    return place(m, flow(corrflow, a), compratio);
}

Figures place(const Map &m, double w, double pr)
{
    Figures f;
    f.placed = true;
    f.mapflow = w;

    double ws = 0, wc = 0;
    const bool surgeknown = along(m.surge, pr, true, ws);
    if (surgeknown && w != 0) {
        f.hassurge = true;
        f.surge_margin = (w - ws) / w * 100;
    }
    const bool chokeknown = along(m.choke, pr, true, wc);
    if (chokeknown && wc != 0) {
        f.haschoke = true;
        f.choke_margin = (wc - w) / wc * 100;
    }
    const Grid &g = m.grid;
    Cell c;
    const bool in = locate(m, w, pr, c);
    if (in || (g.lines >= 2 && ((surgeknown && w >= ws && beyond(m, w, pr, false, c)) ||
                                (chokeknown && w <= wc && beyond(m, w, pr, true, c)))))
        fromcell(m, c, f); // beyond the lines' ends: their end cells drawn on
    const int k = island(m, w, pr, in ? &c : nullptr);
    band(m, k, f);
    double e;
    if (effat(m, w, pr, in ? &c : nullptr, k, e))
        f.haseff = true, f.eff = e;
    f.verdict = verdict(m, w, pr, in || f.hasbeta, surgeknown, ws, chokeknown, wc, f);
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

namespace {

// An island's efficiency as general() writes it; a whole one (most are) without its work.
void levelname(std::string &out, double v)
{
    if (v == std::floor(v) && v >= 0 && v < 1000) {
        const int n = static_cast<int>(v);
        if (n >= 100)
            out += static_cast<char>('0' + n / 100);
        if (n >= 10)
            out += static_cast<char>('0' + n / 10 % 10);
        out += static_cast<char>('0' + n % 10);
        return;
    }
    out += format::general(v);
}

} // namespace

void island(std::string &out, const Figures &f)
{
    if (f.haslo && f.hashi) {
        levelname(out, f.lo);
        out += '-';
        levelname(out, f.hi);
    } else if (f.haslo) {
        out += ">=";
        levelname(out, f.lo);
    } else if (f.hashi) {
        out += '<';
        levelname(out, f.hi);
    }
}

std::string island(const Figures &f)
{
    std::string out;
    island(out, f);
    return out;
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
