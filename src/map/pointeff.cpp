// What the speed lines alone say of a point: an efficiency a point, and the reach at a ratio.
#include "map/pointeff.h"

#include <algorithm>
#include <cmath>

namespace map {

namespace {

// The ratio and the efficiency of a line ordered by flow at flow w; false off its ends.
bool at(const std::vector<Pt> &pts, double w, double &ratio, double &eff)
{
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const Pt &a = pts[i], &b = pts[i + 1];
        if (w < std::min(a.flow, b.flow) || w > std::max(a.flow, b.flow))
            continue;
        const double t = a.flow == b.flow ? 0 : (w - a.flow) / (b.flow - a.flow);
        ratio = a.ratio + (b.ratio - a.ratio) * t;
        eff = a.eff + (b.eff - a.eff) * t;
        return true;
    }
    return false;
}

} // namespace

bool pointeff(const Map &m, double w, double pr, double &eff)
{
    if (!m.pointeffs)
        return false;
    bool below = false, above = false;
    double rb = 0, eb = 0, ra = 0, ea = 0;
    for (const Line &s : m.speeds) {
        double r, e;
        if (!at(s.pts, w, r, e))
            continue;
        if (r == pr) {
            eff = e;
            return true;
        }
        if (r < pr && (!below || r > rb))
            below = true, rb = r, eb = e;
        if (r > pr && (!above || r < ra))
            above = true, ra = r, ea = e;
    }
    if (!below || !above)
        return false;
    // Between the lines by speed, which runs with the ratio between them.
    eff = eb + (ea - eb) * (pr - rb) / (ra - rb);
    return true;
}

bool pastreach(const Map &m, double w, double pr, double &wc)
{
    bool crossed = false;
    wc = -HUGE_VAL;
    for (const Line &s : m.speeds) {
        const std::vector<Pt> &p = s.digitised.empty() ? s.pts : s.digitised;
        for (size_t i = 0; i + 1 < p.size(); ++i) {
            const Pt &a = p[i], &b = p[i + 1];
            if (pr < std::min(a.ratio, b.ratio) || pr > std::max(a.ratio, b.ratio))
                continue;
            const double f = a.ratio == b.ratio ? std::max(a.flow, b.flow)
                                                : a.flow + (b.flow - a.flow) * (pr - a.ratio) /
                                                               (b.ratio - a.ratio);
            crossed = true;
            wc = std::max(wc, f);
        }
    }
    return crossed && w > wc;
}

} // namespace map
