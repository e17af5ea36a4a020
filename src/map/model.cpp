// The map's model: speed lines in order, the grid of speed x beta and its index, the islands'
// efficiency at a point.
#include "map/model.h"

#include <algorithm>
#include <cmath>

namespace map {

namespace {

struct Scaled {
    double fs = 1, rs = 1;
    double d2(const Pt &a, const Pt &b) const
    {
        const double x = (a.flow - b.flow) / fs, y = (a.ratio - b.ratio) / rs;
        return x * x + y * y;
    }
    double length(const std::vector<Pt> &p) const
    {
        double l = 0;
        for (size_t k = 0; k + 1 < p.size(); ++k)
            l += std::sqrt(d2(p[k], p[k + 1]));
        return l;
    }
};

// From p[0], each time to the nearest point not yet visited.
std::vector<Pt> walk(std::vector<Pt> p, const Scaled &sc)
{
    for (size_t k = 0; k + 1 < p.size(); ++k) {
        size_t best = k + 1;
        double d = sc.d2(p[k], p[k + 1]);
        for (size_t n = k + 2; n < p.size(); ++n) {
            const double dn = sc.d2(p[k], p[n]);
            if (dn < d)
                d = dn, best = n;
        }
        std::swap(p[k + 1], p[best]);
    }
    return p;
}

} // namespace

std::vector<Pt> ordered(const std::vector<Pt> &pts, double flowspan, double ratiospan)
{
    const Scaled sc{flowspan, ratiospan};
    // By flow, and at one flow by ratio falling (a line going down at choke); the first of
    // points listed twice kept.
    std::vector<Pt> byflow = pts;
    std::stable_sort(byflow.begin(), byflow.end(), [](const Pt &a, const Pt &b) {
        return a.flow < b.flow || (a.flow == b.flow && a.ratio > b.ratio);
    });
    byflow.erase(std::unique(byflow.begin(), byflow.end(),
                             [](const Pt &a, const Pt &b) {
                                 return a.flow == b.flow && a.ratio == b.ratio;
                             }),
                 byflow.end());
    const std::vector<Pt> walked = walk(byflow, sc);
    // A line that is a function of flow runs shortest by flow; one that turns back zigzags so.
    return sc.length(byflow) <= sc.length(walked) * (1 + 1e-12) ? byflow : walked;
}

std::vector<Pt> walked(const std::vector<Pt> &pts, double flowspan, double ratiospan)
{
    return walk(pts, Scaled{flowspan, ratiospan});
}

namespace {

// A line resampled to n points evenly along its scaled length, the efficiency with them.
void resample(const std::vector<Pt> &p, size_t n, const Scaled &sc, Pt *out)
{
    std::vector<double> at(p.size(), 0);
    for (size_t k = 1; k < p.size(); ++k)
        at[k] = at[k - 1] + std::sqrt(sc.d2(p[k - 1], p[k]));
    const double total = at.back();
    size_t k = 0;
    for (size_t j = 0; j < n; ++j) {
        if (p.size() == 1 || total <= 0) {
            out[j] = p[0];
            continue;
        }
        const double t =
            j + 1 == n ? total : total * static_cast<double>(j) / static_cast<double>(n - 1);
        while (k + 2 < p.size() && at[k + 1] < t)
            ++k;
        const double len = at[k + 1] - at[k];
        const double u = len > 0 ? std::min(1.0, std::max(0.0, (t - at[k]) / len)) : 0;
        const Pt &a = p[k], &b = p[k + 1];
        out[j].flow = j + 1 == n ? p.back().flow : a.flow + (b.flow - a.flow) * u;
        out[j].ratio = j + 1 == n ? p.back().ratio : a.ratio + (b.ratio - a.ratio) * u;
        out[j].eff = a.eff >= 0 && b.eff >= 0 ? a.eff + (b.eff - a.eff) * u : -1;
    }
}

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// The (s, b) at which the bilinear map of the cell with corners p00 (line i, beta j), p10
// (line i + 1), p01 (beta j + 1) and p11 is the point (x, y), all scaled: up to two of them.
int invert(const Pt &p00, const Pt &p10, const Pt &p01, const Pt &p11, double x, double y,
           const Scaled &sc, double s[2], double b[2])
{
    // (s, b) do not change with the axes' scales: differences from p00 as they are.
    const double ex = p10.flow - p00.flow, ey = p10.ratio - p00.ratio;
    const double fx = p01.flow - p00.flow, fy = p01.ratio - p00.ratio;
    const double gx = p11.flow - p10.flow - fx, gy = p11.ratio - p10.ratio - fy;
    const double hx = x - p00.flow, hy = y - p00.ratio;
    // h = s (e + b g) + b f: crossed with e + b g, k2 b^2 + k1 b + k0 = 0.
    const double k2 = cross(gx, gy, fx, fy);
    const double k1 = cross(ex, ey, fx, fy) + cross(hx, hy, gx, gy);
    const double k0 = cross(hx, hy, ex, ey);
    double v[2];
    int n = 0;
    if (k2 == 0) {
        if (k1 != 0)
            v[n++] = -k0 / k1;
    } else {
        double disc = k1 * k1 - 4 * k0 * k2;
        if (disc < 0 && disc > -1e-12 * k1 * k1)
            disc = 0;
        if (disc >= 0) {
            const double q = -0.5 * (k1 + std::copysign(std::sqrt(disc), k1));
            if (q != 0) {
                v[n++] = q / k2;
                v[n++] = k0 / q;
            } else {
                v[n++] = 0;
            }
        }
    }
    int got = 0;
    for (int k = 0; k < n; ++k) {
        const double dx = ex + v[k] * gx, dy = ey + v[k] * gy;
        double u;
        if (std::fabs(dx) * sc.rs >= std::fabs(dy) * sc.fs && dx != 0)
            u = (hx - v[k] * fx) / dx;
        else if (dy != 0)
            u = (hy - v[k] * fy) / dy;
        else
            continue;
        if (std::isfinite(u) && std::isfinite(v[k]))
            s[got] = u, b[got] = v[k], ++got;
    }
    return got;
}

// Whether a point is clearly outside a convex quadrilateral a, b, c, d: on the outer side of
// one of its sides and the inner side of another, beyond rounding.
bool outside(const Pt &a, const Pt &b, const Pt &c, const Pt &d, double x, double y)
{
    // The sides a-b and c-d first (a cell's two beta lines, where its neighbours along the
    // lines part from it), and done at the first two that disagree.
    const Pt *q[] = {&a, &c, &b, &d};
    const Pt *next[] = {&b, &d, &c, &a};
    bool pos = false, neg = false;
    for (int k = 0; k < 4; ++k) {
        const Pt &p = *q[k], &n = *next[k];
        const double ex = n.flow - p.flow, ey = n.ratio - p.ratio;
        const double hx = x - p.flow, hy = y - p.ratio;
        const double t = cross(ex, ey, hx, hy);
        const double tol = 1e-9 * (std::fabs(ex * hy) + std::fabs(ey * hx));
        pos = pos || t > tol;
        neg = neg || t < -tol;
        if (pos && neg)
            return true;
    }
    return false;
}

const double kEdge = 1e-9; // how far outside 0..1 a cell's s and b may be, for rounding

bool within(double x) { return x >= -kEdge && x <= 1 + kEdge; }

double clamp01(double x) { return std::min(1.0, std::max(0.0, x)); }

size_t bin(double x, double x0, double step, size_t bins)
{
    const double k = std::floor((x - x0) / step);
    return k <= 0 ? 0 : k >= static_cast<double>(bins - 1) ? bins - 1 : static_cast<size_t>(k);
}

// The grid's index: each cell listed in every bin its bounding box meets.
void index(Grid &g)
{
    double f0 = HUGE_VAL, f1 = -HUGE_VAL, r0 = HUGE_VAL, r1 = -HUGE_VAL;
    for (const Pt &p : g.nodes) {
        f0 = std::min(f0, p.flow), f1 = std::max(f1, p.flow);
        r0 = std::min(r0, p.ratio), r1 = std::max(r1, p.ratio);
    }
    const size_t cells = (g.lines - 1) * (g.betas - 1);
    // A cell is short along its lines and tall across them: the bins are cut finer along the
    // axis the lines run on more (most maps' speed lines run by flow).
    double along = 0, over = 0;
    for (size_t i = 0; i < g.lines; ++i) {
        along +=
            std::fabs(g.node(i, g.betas - 1).flow - g.node(i, 0).flow) / (f1 > f0 ? f1 - f0 : 1);
        over +=
            std::fabs(g.node(i, g.betas - 1).ratio - g.node(i, 0).ratio) / (r1 > r0 ? r1 - r0 : 1);
    }
    const size_t side = std::min<size_t>(
        1024, std::max<size_t>(1, static_cast<size_t>(std::ceil(2 * std::sqrt(cells)))));
    const size_t fine = std::min<size_t>(4096, side * 2);
    g.binsf = along >= over ? fine : side;
    g.binsr = along >= over ? side : fine;
    g.flow0 = f0, g.ratio0 = r0;
    g.binflow = f1 > f0 ? (f1 - f0) / static_cast<double>(g.binsf) : 1;
    g.binratio = r1 > r0 ? (r1 - r0) / static_cast<double>(g.binsr) : 1;
    std::vector<unsigned> count(g.binsf * g.binsr + 1, 0);
    auto each = [&](auto visit) {
        for (size_t i = 0; i + 1 < g.lines; ++i)
            for (size_t j = 0; j + 1 < g.betas; ++j) {
                const Pt *c[] = {&g.node(i, j), &g.node(i + 1, j), &g.node(i, j + 1),
                                 &g.node(i + 1, j + 1)};
                double lf = HUGE_VAL, hf = -HUGE_VAL, lr = HUGE_VAL, hr = -HUGE_VAL;
                for (const Pt *p : c) {
                    lf = std::min(lf, p->flow), hf = std::max(hf, p->flow);
                    lr = std::min(lr, p->ratio), hr = std::max(hr, p->ratio);
                }
                const size_t a = bin(lf, g.flow0, g.binflow, g.binsf);
                const size_t b = bin(hf, g.flow0, g.binflow, g.binsf);
                const size_t c0 = bin(lr, g.ratio0, g.binratio, g.binsr);
                const size_t c1 = bin(hr, g.ratio0, g.binratio, g.binsr);
                for (size_t x = a; x <= b; ++x)
                    for (size_t y = c0; y <= c1; ++y)
                        visit(x * g.binsr + y, static_cast<unsigned>(i * (g.betas - 1) + j));
            }
    };
    each([&](size_t k, unsigned) { ++count[k + 1]; });
    for (size_t k = 1; k < count.size(); ++k)
        count[k] += count[k - 1];
    g.start = count;
    g.convex.assign(cells, 0);
    g.extent.assign(cells, Grid::Box{HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL});
    for (size_t c = 0; c < cells; ++c) {
        const size_t i = c / (g.betas - 1), j = c % (g.betas - 1);
        const Pt *q[] = {&g.node(i, j), &g.node(i + 1, j), &g.node(i + 1, j + 1),
                         &g.node(i, j + 1)};
        Grid::Box &x = g.extent[c];
        for (const Pt *p : q) {
            x.f0 = std::min(x.f0, p->flow), x.f1 = std::max(x.f1, p->flow);
            x.r0 = std::min(x.r0, p->ratio), x.r1 = std::max(x.r1, p->ratio);
        }
        bool pos = false, neg = false;
        for (int k = 0; k < 4; ++k) {
            const Pt &a = *q[k], &b = *q[(k + 1) % 4], &n = *q[(k + 2) % 4];
            const double t =
                cross(b.flow - a.flow, b.ratio - a.ratio, n.flow - b.flow, n.ratio - b.ratio);
            pos = pos || t > 0;
            neg = neg || t < 0;
        }
        g.convex[c] = pos != neg;
    }
    g.cells.assign(count.back(), 0);
    each([&](size_t k, unsigned c) { g.cells[count[k]++] = c; });
}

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

// Inside island n by the even-odd rule, a ray to higher flow: a run wholly below, above or
// left of the point crosses it nowhere.
bool insiderun(const Map &m, size_t n, double x, double y)
{
    const std::vector<Pt> &poly = m.islands[n].pts;
    const std::vector<Grid::Box> &runs = m.grid.runs[n];
    const size_t count = poly.size();
    bool in = false;
    for (size_t r = 0; r < runs.size(); ++r) {
        if (y < runs[r].r0 || y >= runs[r].r1 || x >= runs[r].f1)
            continue;
        for (size_t k = r * Grid::kRun; k < std::min(count, (r + 1) * Grid::kRun); ++k) {
            const Pt &a = poly[k], &b = poly[k + 1 == count ? 0 : k + 1];
            if ((a.ratio > y) != (b.ratio > y) &&
                x < a.flow + (b.flow - a.flow) * (y - a.ratio) / (b.ratio - a.ratio))
                in = !in;
        }
    }
    return in;
}

// The distance from a point to island n's outline, each axis over its span: a run farther
// than the nearest segment so far passed by.
double distancerun(const Map &m, size_t n, double x, double y)
{
    const std::vector<Pt> &poly = m.islands[n].pts;
    const std::vector<Grid::Box> &runs = m.grid.runs[n];
    const size_t count = poly.size();
    const double sx = m.flowspan, sy = m.ratiospan, px = x / sx, py = y / sy;
    double best = HUGE_VAL;
    for (size_t r = 0; r < runs.size(); ++r) {
        const double gx = std::max({0.0, runs[r].f0 - x, x - runs[r].f1}) / sx;
        const double gy = std::max({0.0, runs[r].r0 - y, y - runs[r].r1}) / sy;
        if (gx * gx + gy * gy >= best)
            continue;
        for (size_t k = r * Grid::kRun; k < std::min(count, (r + 1) * Grid::kRun); ++k) {
            const Pt &pa = poly[k], &pb = poly[k + 1 == count ? 0 : k + 1];
            const double ax = pa.flow / sx, ay = pa.ratio / sy;
            const double dx = pb.flow / sx - ax, dy = pb.ratio / sy - ay, len = dx * dx + dy * dy;
            double t = len > 0 ? ((px - ax) * dx + (py - ay) * dy) / len : 0;
            t = std::max(0.0, std::min(1.0, t));
            const double qx = px - (ax + t * dx), qy = py - (ay + t * dy);
            best = std::min(best, qx * qx + qy * qy);
        }
    }
    return std::sqrt(best);
}

bool level(const Map &m, double v, double w, double pr, double *d)
{
    bool in = false;
    if (d)
        *d = HUGE_VAL;
    const std::vector<Grid::Box> &boxes = m.grid.boxes;
    for (size_t n = 0; n < m.islands.size(); ++n) {
        const Line &l = m.islands[n];
        if (l.value != v)
            continue;
        const Grid::Box &b = boxes[n];
        const bool near = w >= b.f0 && w <= b.f1 && pr >= b.r0 && pr <= b.r1;
        in = in || (near && insiderun(m, n, w, pr));
        if (d)
            *d = std::min(*d, distancerun(m, n, w, pr));
        else if (in)
            return true;
    }
    return in;
}

// The index in m.grid.levels of the highest island the point is inside (-1: none).
int highest(const Map &m, double w, double pr)
{
    const std::vector<double> &levels = m.grid.levels;
    for (size_t i = levels.size(); i-- > 0;)
        if (level(m, levels[i], w, pr, nullptr))
            return static_cast<int>(i);
    return -1;
}

// The efficiency between the island of levels[k] and the next above, by the distances to the
// two outlines; the highest's own inside it.
double between(const Map &m, double w, double pr, size_t k)
{
    const std::vector<double> &levels = m.grid.levels;
    if (k + 1 == levels.size())
        return levels[k];
    double dk, dnext;
    level(m, levels[k], w, pr, &dk);
    level(m, levels[k + 1], w, pr, &dnext);
    const double lo = levels[k], hi = levels[k + 1];
    return dk + dnext > 0 ? lo + (hi - lo) * dk / (dk + dnext) : lo;
}

// The islands' efficiencies and extents.
void islandsof(Map &m)
{
    Grid &g = m.grid;
    for (const Line &l : m.islands) {
        if (g.levels.empty() || g.levels.back() != l.value)
            g.levels.push_back(l.value);
        Grid::Box b{HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL};
        for (const Pt &p : l.pts) {
            b.f0 = std::min(b.f0, p.flow), b.f1 = std::max(b.f1, p.flow);
            b.r0 = std::min(b.r0, p.ratio), b.r1 = std::max(b.r1, p.ratio);
        }
        g.boxes.push_back(b);
        g.level.push_back(static_cast<int>(g.levels.size()) - 1);
        std::vector<Grid::Box> runs;
        const size_t n = l.pts.size();
        for (size_t k = 0; k < n; k += Grid::kRun) {
            Grid::Box r{HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL};
            for (size_t q = k; q <= std::min(n, k + Grid::kRun); ++q) {
                const Pt &p = l.pts[q % n];
                r.f0 = std::min(r.f0, p.flow), r.f1 = std::max(r.f1, p.flow);
                r.r0 = std::min(r.r0, p.ratio), r.r1 = std::max(r.r1, p.ratio);
            }
            runs.push_back(r);
        }
        g.runs.push_back(runs);
    }
}

// Each cell's band where no outline runs through it: the level at its corners; where one does,
// the outlines' segments in it and its first corner's islands.
void bands(Map &m)
{
    Grid &g = m.grid;
    const size_t rows = (g.lines - 1) * g.across, islands = m.islands.size();
    const size_t cells = rows * (g.betas - 1);
    g.band.assign(cells, -2);
    g.segstart.assign(cells + 1, 0);
    g.corner.assign(cells * islands, 0);
    for (size_t c = 0; c < cells; ++c) {
        const size_t r = c / (g.betas - 1), j = c % (g.betas - 1);
        const Pt *corner[] = {&g.fine[r * g.betas + j], &g.fine[(r + 1) * g.betas + j],
                              &g.fine[r * g.betas + j + 1], &g.fine[(r + 1) * g.betas + j + 1]};
        Grid::Box x{HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL};
        for (const Pt *p : corner) {
            x.f0 = std::min(x.f0, p->flow), x.f1 = std::max(x.f1, p->flow);
            x.r0 = std::min(x.r0, p->ratio), x.r1 = std::max(x.r1, p->ratio);
        }
        const size_t before = g.segs.size();
        for (size_t n = 0; n < islands; ++n) {
            const Grid::Box &o = g.boxes[n];
            if (o.f1 < x.f0 || o.f0 > x.f1 || o.r1 < x.r0 || o.r0 > x.r1)
                continue;
            const std::vector<Pt> &p = m.islands[n].pts;
            for (size_t k = 0; k < p.size(); ++k) {
                const Pt &a = p[k], &b = p[(k + 1) % p.size()];
                if (std::max(a.flow, b.flow) >= x.f0 && std::min(a.flow, b.flow) <= x.f1 &&
                    std::max(a.ratio, b.ratio) >= x.r0 && std::min(a.ratio, b.ratio) <= x.r1)
                    g.segs.push_back({static_cast<unsigned>(n), static_cast<unsigned>(k)});
            }
        }
        g.segstart[c + 1] = static_cast<unsigned>(g.segs.size());
        if (g.segs.size() > before) {
            for (size_t n = 0; n < islands; ++n)
                g.corner[c * islands + n] =
                    inside(m.islands[n].pts, corner[0]->flow, corner[0]->ratio);
            continue;
        }
        const int k = highest(m, corner[0]->flow, corner[0]->ratio);
        bool same = true;
        for (const Pt *p : corner)
            same = same && highest(m, p->flow, p->ratio) == k;
        if (same)
            g.band[c] = k;
    }
}

double orient(const Pt &a, const Pt &b, double x, double y)
{
    return cross(b.flow - a.flow, b.ratio - a.ratio, x - a.flow, y - a.ratio);
}

// The highest island a point in cell c is inside, from its corner's islands and the segments
// crossed on the way from it (an outline runs through the cell).
int crossed(const Map &m, size_t c, double w, double pr)
{
    const Grid &g = m.grid;
    const size_t islands = m.islands.size();
    const Pt &o = g.fine[c / (g.betas - 1) * g.betas + c % (g.betas - 1)];
    unsigned char in[64];
    std::vector<unsigned char> more;
    unsigned char *flags = in;
    if (islands > 64) {
        more.assign(islands, 0);
        flags = more.data();
    }
    for (size_t n = 0; n < islands; ++n)
        flags[n] = g.corner[c * islands + n];
    const Pt p{w, pr};
    for (unsigned s = g.segstart[c]; s < g.segstart[c + 1]; ++s) {
        const std::vector<Pt> &pts = m.islands[g.segs[s].island].pts;
        const Pt &a = pts[g.segs[s].k], &b = pts[(g.segs[s].k + 1) % pts.size()];
        const double o1 = orient(a, b, o.flow, o.ratio), o2 = orient(a, b, w, pr);
        const double o3 = orient(o, p, a.flow, a.ratio), o4 = orient(o, p, b.flow, b.ratio);
        if (o1 == 0 || o2 == 0 || o3 == 0 || o4 == 0) // the way touches the outline: whole
            return highest(m, w, pr);
        if ((o1 > 0) != (o2 > 0) && (o3 > 0) != (o4 > 0))
            flags[g.segs[s].island] ^= 1;
    }
    int k = -1;
    for (size_t n = 0; n < islands; ++n)
        if (flags[n])
            k = std::max(k, g.level[n]);
    return k;
}

} // namespace

// The finer grid's nodes and the efficiency at each: the map's points' between the lines, or
// the islands'.
void finer(Map &m)
{
    Grid &g = m.grid;
    g.across = m.pointeffs ? 1 : 8;
    const size_t rows = (g.lines - 1) * g.across + 1;
    g.fine.assign(rows * g.betas, Pt{0, 0, -1});
    for (size_t k = 0; k < rows; ++k) {
        const size_t i = std::min(k / g.across, g.lines - 2);
        const double s = static_cast<double>(k - i * g.across) / static_cast<double>(g.across);
        for (size_t j = 0; j < g.betas; ++j) {
            const Pt &a = g.node(i, j), &b = g.node(i + 1, j);
            Pt &f = g.fine[k * g.betas + j];
            f.flow = s == 0 ? a.flow : s == 1 ? b.flow : a.flow + (b.flow - a.flow) * s;
            f.ratio = s == 0 ? a.ratio : s == 1 ? b.ratio : a.ratio + (b.ratio - a.ratio) * s;
            double e = -1;
            if (m.pointeffs) {
                if (a.eff >= 0 && b.eff >= 0)
                    e = s == 0 ? a.eff : s == 1 ? b.eff : a.eff + (b.eff - a.eff) * s;
            } else if (!islandeff(m, f.flow, f.ratio, e)) {
                e = -1;
            }
            f.eff = e;
        }
    }
}

void build(Map &m)
{
    Grid &g = m.grid;
    g = Grid();
    islandsof(m);
    if (m.speeds.size() < 2)
        return;
    const Scaled sc{m.flowspan, m.ratiospan};
    size_t most = 0;
    for (const Line &l : m.speeds)
        most = std::max(most, l.pts.size());
    g.lines = m.speeds.size();
    g.betas = std::min<size_t>(1025, std::max<size_t>(65, 2 * most + 1));
    g.nodes.assign(g.lines * g.betas, Pt{0, 0, -1});
    for (size_t i = 0; i < g.lines; ++i) {
        g.speed.push_back(m.speeds[i].value);
        resample(m.speeds[i].pts, g.betas, sc, &g.nodes[i * g.betas]);
    }
    finer(m);
    for (size_t i = 0; i < g.lines; ++i)
        for (size_t j = 0; j < g.betas; ++j)
            g.nodes[i * g.betas + j].eff = g.eff(i * g.across, j);
    index(g);
    if (!m.islands.empty())
        bands(m);
}

bool locate(const Map &m, double w, double pr, Cell &c)
{
    const Grid &g = m.grid;
    if (g.lines < 2 || !(w >= g.flow0) || !(pr >= g.ratio0) ||
        w > g.flow0 + g.binflow * static_cast<double>(g.binsf) ||
        pr > g.ratio0 + g.binratio * static_cast<double>(g.binsr))
        return false;
    const size_t k =
        bin(w, g.flow0, g.binflow, g.binsf) * g.binsr + bin(pr, g.ratio0, g.binratio, g.binsr);
    const Scaled sc{m.flowspan, m.ratiospan};
    for (unsigned n = g.start[k]; n < g.start[k + 1]; ++n) {
        const Grid::Box &x = g.extent[g.cells[n]];
        if (w < x.f0 || w > x.f1 || pr < x.r0 || pr > x.r1)
            continue;
        const size_t i = g.cells[n] / (g.betas - 1), j = g.cells[n] % (g.betas - 1);
        const Pt &p00 = g.node(i, j), &p10 = g.node(i + 1, j), &p01 = g.node(i, j + 1),
                 &p11 = g.node(i + 1, j + 1);
        if (g.convex[g.cells[n]] && outside(p00, p10, p11, p01, w, pr))
            continue;
        double s[2], b[2];
        const int got = invert(p00, p10, p01, p11, w, pr, sc, s, b);
        for (int r = 0; r < got; ++r)
            if (within(s[r]) && within(b[r])) {
                c.i = i, c.j = j, c.s = clamp01(s[r]), c.b = clamp01(b[r]);
                return true;
            }
    }
    return false;
}

bool beyond(const Map &m, double w, double pr, bool choke, Cell &c)
{
    const Grid &g = m.grid;
    if (g.lines < 2)
        return false;
    const Scaled sc{m.flowspan, m.ratiospan};
    const size_t j = choke ? g.betas - 2 : 0;
    for (size_t i = 0; i + 1 < g.lines; ++i) {
        double s[2], b[2];
        const int got = invert(g.node(i, j), g.node(i + 1, j), g.node(i, j + 1),
                               g.node(i + 1, j + 1), w, pr, sc, s, b);
        bool found = false;
        for (int r = 0; r < got; ++r)
            if (within(s[r]) && (choke ? b[r] > 1 : b[r] < 0) &&
                (!found || std::fabs(b[r] - 0.5) < std::fabs(c.b - 0.5)))
                c.i = i, c.j = j, c.s = clamp01(s[r]), c.b = b[r], found = true;
        if (found)
            return true;
    }
    return false;
}

int island(const Map &m, double w, double pr, const Cell *c)
{
    const Grid &g = m.grid;
    if (g.levels.empty())
        return -1;
    if (c && !g.band.empty()) {
        const size_t row =
            c->i * g.across +
            std::min(static_cast<size_t>(c->s * static_cast<double>(g.across)), g.across - 1);
        const size_t n = row * (g.betas - 1) + c->j;
        const int k = g.band[n];
        if (k >= -1)
            return k;
        if (g.segstart[n + 1] > g.segstart[n])
            return crossed(m, n, w, pr);
    }
    return highest(m, w, pr);
}

bool effat(const Map &m, double w, double pr, const Cell *c, int k, double &eff)
{
    const Grid &g = m.grid;
    // On islands: none outside the lowest, the innermost's own inside it, and between two the
    // grid's value kept within their two efficiencies.
    if (!m.pointeffs) {
        if (k < 0)
            return false;
        if (static_cast<size_t>(k) + 1 == g.levels.size()) {
            eff = g.levels.back();
            return true;
        }
    }
    if (c) {
        // The finer cell: its row and the point's place t across it.
        const double at = c->s * static_cast<double>(g.across);
        const size_t n = std::min(static_cast<size_t>(at), g.across - 1);
        const double t = at - static_cast<double>(n);
        const size_t r = c->i * g.across + n;
        double e00 = g.eff(r, c->j), e10 = g.eff(r + 1, c->j);
        double e01 = g.eff(r, c->j + 1), e11 = g.eff(r + 1, c->j + 1);
        if (k >= 0) // inside an island, a node outside them all at the lowest's edge
            for (double *e : {&e00, &e10, &e01, &e11})
                *e = *e >= 0 ? *e : g.levels.front();
        if (e00 >= 0 && e10 >= 0 && e01 >= 0 && e11 >= 0) {
            eff = (1 - t) * ((1 - c->b) * e00 + c->b * e01) + t * ((1 - c->b) * e10 + c->b * e11);
            if (k >= 0) {
                const size_t at2 = static_cast<size_t>(k);
                eff = std::min(g.levels[at2 + 1], std::max(g.levels[at2], eff));
            }
            return true;
        }
    }
    if (m.pointeffs)
        return false;
    eff = between(m, w, pr, static_cast<size_t>(k));
    return true;
}

bool mapeff(const Map &m, double w, double pr, double &eff)
{
    if (!std::isfinite(w) || !std::isfinite(pr))
        return false;
    Cell c;
    const bool in = locate(m, w, pr, c);
    return effat(m, w, pr, in ? &c : nullptr, island(m, w, pr, in ? &c : nullptr), eff);
}

bool islandeff(const Map &m, double w, double pr, double &eff)
{
    const int k = highest(m, w, pr);
    if (k < 0)
        return false;
    eff = between(m, w, pr, static_cast<size_t>(k));
    return true;
}

void band(const Map &m, int k, Figures &f)
{
    const std::vector<double> &levels = m.grid.levels;
    if (levels.empty())
        return;
    if (k < 0) {
        f.hashi = true;
        f.hi = levels.front();
        return;
    }
    const size_t at = static_cast<size_t>(k);
    f.haslo = true;
    f.lo = levels[at];
    if (at + 1 < levels.size()) {
        f.hashi = true;
        f.hi = levels[at + 1];
    }
}

bool pastreach(const Map &m, double w, double pr, double &wc)
{
    bool crossed = false;
    wc = -HUGE_VAL;
    for (const Line &s : m.speeds) {
        const std::vector<Pt> &p = s.pts;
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
