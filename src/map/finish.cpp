// The map made ready to place points on: its lines checked and sorted, an island's parts
// joined, outlines left open or crossing themselves mended, tip speeds made rpm, and the surge
// or choke line the map lacks made from the speed lines' ends.
#include "map/map.h"

#include <algorithm>
#include <cmath>

#include "map/forms.h"
#include "map/model.h"
#include "map/text.h"
#include "table/format.h"

namespace map {

using namespace text;

namespace {

struct Span {
    double flow = 1, ratio = 1;
    double d(const Pt &a, const Pt &b) const
    {
        return std::hypot((a.flow - b.flow) / flow, (a.ratio - b.ratio) / ratio);
    }
};

// The parts of one island joined, each end to the nearest end of the outline made so far.
Line join(std::vector<const Line *> parts, const Span &s)
{
    Line l = *parts[0];
    l.name = parts[0]->name;
    std::string names = parts[0]->part;
    parts.erase(parts.begin());
    while (!parts.empty()) {
        size_t best = 0;
        int how = 0; // 0 back to front, 1 back to back, 2 front to back, 3 front to front
        double d = HUGE_VAL;
        for (size_t k = 0; k < parts.size(); ++k) {
            const std::vector<Pt> &p = parts[k]->pts;
            const double ds[] = {s.d(l.pts.back(), p.front()), s.d(l.pts.back(), p.back()),
                                 s.d(l.pts.front(), p.back()), s.d(l.pts.front(), p.front())};
            for (int h = 0; h < 4; ++h)
                if (ds[h] < d)
                    d = ds[h], best = k, how = h;
        }
        std::vector<Pt> p = parts[best]->pts;
        if (how == 1 || how == 3)
            std::reverse(p.begin(), p.end());
        if (how < 2)
            l.pts.insert(l.pts.end(), p.begin(), p.end());
        else
            l.pts.insert(l.pts.begin(), p.begin(), p.end());
        names += ", " + parts[best]->part;
        parts.erase(parts.begin() + static_cast<long>(best));
    }
    l.part = names;
    return l;
}

double cross(const Pt &o, const Pt &a, const Pt &b)
{
    return (a.flow - o.flow) * (b.ratio - o.ratio) - (a.ratio - o.ratio) * (b.flow - o.flow);
}

// Whether two segments cross at a point inside both.
bool crossing(const Pt &a, const Pt &b, const Pt &c, const Pt &d)
{
    const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

bool selfcrossing(const std::vector<Pt> &p)
{
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue; // the two segments at the first point
            if (crossing(p[i], p[i + 1], p[j], p[(j + 1) % n]))
                return true;
        }
    return false;
}

// An island's outline mended where it must be: put in order along its boundary when it crosses
// itself (walked to the nearest point not yet visited), or marked closed by a straight line
// when its ends are far apart, farther than a few percent of the map's span and than its own
// longest segment by far.
void outline(Line &l, const Span &s, std::vector<std::string> &notes)
{
    const std::string who = l.where + ", dataset " + quoted(l.name) + ": the " +
                            format::general(l.value) + " % island's outline ";
    std::vector<Pt> &p = l.pts;
    if (selfcrossing(p)) {
        p = walked(p, s.flow, s.ratio);
        notes.push_back(who + "crosses itself; its points are put in order along it");
        return;
    }
    double longest = 0;
    for (size_t i = 0; i + 1 < p.size(); ++i)
        longest = std::max(longest, s.d(p[i], p[i + 1]));
    const double gap = s.d(p.back(), p.front());
    if (gap > 0.03 && gap > 1.75 * longest) {
        l.closing = static_cast<int>(p.size()) - 1;
        notes.push_back(who + "is open; it is closed with a straight line");
    }
}

// A line through one end of each speed line in order: its surge end (the lowest flow) or its
// choke end.
Line ends(const std::vector<Line> &speeds, Kind k)
{
    Line l;
    l.kind = k;
    l.name = kindname(k);
    l.where = "the speed lines' ends";
    l.made = true;
    for (const Line &s : speeds)
        l.pts.push_back(k == Kind::choke ? s.pts.back() : s.pts.front());
    return l;
}

using Parts = std::vector<std::vector<const Line *>>; // of each island in parts

bool onlyone(const Line *&one, const Line &l, cli::Error &e)
{
    if (one)
        return fail(e, 1,
                    l.where + ", dataset " + quoted(l.name) + ": a second " + kindname(l.kind) +
                        " line (the first: " + one->where + ")");
    one = &l;
    return true;
}

// A speed line into m.speeds, its tip speed made rpm with the wheel's diameter.
bool addspeed(Map &m, const Line &l, const Line *&tip, const Line *&rpm, cli::Error &e)
{
    (l.tip ? tip : rpm) = &l;
    if (tip && rpm)
        return fail(e, 1,
                    tip->where + ", dataset " + quoted(tip->name) + ": a tip speed, but " +
                        rpm->where + ", dataset " + quoted(rpm->name) + " is in rpm");
    Line s = l;
    if (s.tip && m.wheel > 0) {
        s.value = s.value * 60 / (3.14159265358979323846 * m.wheel / 1000);
        s.tip = false;
        if (!std::isfinite(s.value))
            return fail(e, 1,
                        l.where + ", dataset " + quoted(l.name) + ": a tip speed beyond any rpm");
    }
    for (const Line &o : m.speeds)
        if (o.value == s.value)
            return fail(e, 1,
                        l.where + ", dataset " + quoted(l.name) + ": a second line of " +
                            format::general(s.value) + (l.tip ? " m/s" : " rpm") +
                            " (the first: " + o.where + ", dataset " + quoted(o.name) + ")");
    m.speeds.push_back(s);
    return true;
}

void addisland(Map &m, const Line &l, Parts &parts)
{
    if (l.part.empty()) {
        m.islands.push_back(l);
        return;
    }
    auto it = std::find_if(parts.begin(), parts.end(),
                           [&](const auto &p) { return p[0]->value == l.value; });
    if (it == parts.end())
        parts.push_back({&l});
    else
        it->push_back(&l);
}

bool joinparts(Map &m, const Parts &parts, const Span &span, cli::Error &e)
{
    for (const auto &p : parts) {
        Line l = join(p, span);
        if (l.pts.size() < 3)
            return fail(e, 1,
                        l.where + ", dataset " + quoted(l.name) + ": the island's parts have " +
                            std::to_string(l.pts.size()) + " points; an island needs 3 at least");
        if (p.size() > 1)
            m.notes.push_back(l.where + ", dataset " + quoted(l.name) + ": the parts " + l.part +
                              " are joined into one " + format::general(l.value) + " % island");
        m.islands.push_back(l);
    }
    for (Line &l : m.islands)
        outline(l, span, m.notes);
    return true;
}

// The surge or choke line: the map's own dataset, or one made of the speed lines' ends.
bool ownline(Map &m, const Line *given, Kind kind, const std::string &files, cli::Error &e)
{
    const bool choke = kind == Kind::choke;
    Line &l = choke ? m.choke : m.surge;
    (choke ? m.chokegiven : m.surgegiven) = given && !given->made;
    if (given) {
        l = *given;
        if (!given->made) // a made line was saved in its order
            std::stable_sort(l.pts.begin(), l.pts.end(),
                             [](const Pt &a, const Pt &b) { return a.ratio < b.ratio; });
        return true;
    }
    if (m.speeds.size() < 2) {
        if (!choke)
            return fail(e, 1,
                        files + ": no surge line (and fewer than two speed lines to make it "
                                "from)");
        l = Line();
        l.kind = kind;
        l.name = "choke";
        return true;
    }
    l = ends(m.speeds, kind);
    m.notes.push_back(files + ": no " + kindname(kind) + " dataset; the " + kindname(kind) +
                      " line is made of the speed lines' " + (choke ? "choke" : "lowest-flow") +
                      " ends");
    return true;
}

Span spans(const Map &m)
{
    double fmin = HUGE_VAL, fmax = -HUGE_VAL, rmin = HUGE_VAL, rmax = -HUGE_VAL;
    for (const Line &l : m.lines)
        for (const Pt &p : l.pts) {
            fmin = std::min(fmin, p.flow), fmax = std::max(fmax, p.flow);
            rmin = std::min(rmin, p.ratio), rmax = std::max(rmax, p.ratio);
        }
    Span span;
    span.flow = fmax > fmin ? fmax - fmin : 1;
    span.ratio = rmax > rmin ? rmax - rmin : 1;
    return span;
}

} // namespace

bool finish(Map &m, cli::Error &e)
{
    std::string files;
    for (const std::string &f : m.files)
        files += (files.empty() ? "" : ", ") + f;
    if (files.empty())
        files = "the map";
    const Line *surge = nullptr, *choke = nullptr, *tip = nullptr, *rpm = nullptr;
    m.speeds.clear();
    m.islands.clear();
    const Span span = spans(m);
    m.flowspan = span.flow;
    m.ratiospan = span.ratio;
    Parts parts;
    for (const Line &l : m.lines) {
        const bool ok = l.kind == Kind::surge   ? onlyone(surge, l, e)
                        : l.kind == Kind::choke ? onlyone(choke, l, e)
                        : l.kind == Kind::speed ? addspeed(m, l, tip, rpm, e)
                                                : (addisland(m, l, parts), true);
        if (!ok)
            return false;
    }
    m.tipspeeds = tip && m.wheel <= 0;
    if (!joinparts(m, parts, span, e))
        return false;
    auto byvalue = [](const Line &a, const Line &b) { return a.value < b.value; };
    std::stable_sort(m.speeds.begin(), m.speeds.end(), byvalue);
    std::stable_sort(m.islands.begin(), m.islands.end(), byvalue);
    size_t effs = 0, pts = 0;
    for (Line &s : m.speeds) {
        s.digitised = s.pts;
        s.pts = ordered(s.pts, span.flow, span.ratio);
        for (const Pt &p : s.pts)
            effs += p.eff >= 0, ++pts;
    }
    if (effs > 0 && effs < pts)
        return fail(e, 1, files + ": some speed lines' points have an efficiency and some not");
    m.pointeffs = effs > 0;
    if (!ownline(m, surge, Kind::surge, files, e) || !ownline(m, choke, Kind::choke, files, e))
        return false;
    for (Line *l : {&m.surge, &m.choke})
        l->byratio = std::is_sorted(l->pts.begin(), l->pts.end(),
                                    [](const Pt &a, const Pt &b) { return a.ratio < b.ratio; });
    build(m);
    return true;
}

} // namespace map
