// The compressor map: its lines in the plot, and their names where they can be read.
#include "chart/mapdraw.h"
#include "chart/effmarks.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace chart {

using map::Kind;

namespace {

std::string points(const std::vector<map::Pt> &pts, const Scale &c)
{
    std::string out;
    for (const map::Pt &p : pts)
        out += (out.empty() ? "" : " ") + px(c.px(p.flow)) + "," + px(c.py(p.ratio));
    return out;
}

// An island's outline: closed as digitised, or, where the map left it open, the digitised
// part drawn solid and the straight segment that closes it dashed.
void island(Out &s, const map::Line &l, const Scale &c)
{
    const std::string head =
        "class=\"island\" data-eff=\"" + format::general(l.value) + "\" points=\"";
    const std::string tail = "\" " + style(Kind::island, false) + "/>\n";
    const size_t n = l.pts.size();
    if (l.closing < 0 || static_cast<size_t>(l.closing) >= n) {
        s << "<polygon " << head << points(l.pts, c) << tail;
        return;
    }
    const size_t a = static_cast<size_t>(l.closing), b = (a + 1) % n;
    std::vector<map::Pt> open; // from the closing segment's far end round to its near one
    for (size_t k = 0; k < n; ++k)
        open.push_back(l.pts[(b + k) % n]);
    s << "<polyline data-open=\"1\" " << head << points(open, c) << tail;
    s << "<line class=\"island-closing\" data-eff=\"" << format::general(l.value) << "\" x1=\""
      << px(c.px(l.pts[a].flow)) << "\" y1=\"" << px(c.py(l.pts[a].ratio)) << "\" x2=\""
      << px(c.px(l.pts[b].flow)) << "\" y2=\"" << px(c.py(l.pts[b].ratio)) << "\" "
      << style(Kind::island, false) << " stroke-dasharray=\"3 3\"/>\n";
}

const std::string kSpeed = " fill=\"#357\" font-size=\"10\"";
const std::string kIsland = " fill=\"#2a7f3f\" font-size=\"10\"";

// A name at one of a line's points, tried in the order given, each with its places: first
// clear of everything, then over the operating lines, then over anything.
struct Try {
    map::Pt p;
    const Where *where;
    size_t n;
};

bool name(Out &s, const char *cls, const std::string &t, const std::vector<Try> &tries,
          const Scale &c, Labels &labels, const std::string &style, double size)
{
    Label at;
    for (int pass = 0; pass < 3; ++pass)
        for (const Try &k : tries)
            if (c.inside(k.p.flow, k.p.ratio) &&
                labels.place(t, c.px(k.p.flow), c.py(k.p.ratio), k.where, k.n, at, size, pass == 0,
                             pass == 2)) {
                text(s, cls, at.x, at.y, at.anchor, at.text, style);
                return true;
            }
    return false;
}

constexpr Where kEnd[] = {{'s', 4, 4}, {'s', 4, -6}, {'e', -4, -8}, {'m', 0, -10}, {'m', 0, 14}};
constexpr Where kAbove[] = {{'m', 0, -6}, {'m', 0, 16}, {'s', 6, 4}, {'e', -6, 4}};
constexpr Where kAlong[] = {{'m', 0, -5}, {'m', 0, 13}};

// A speed line's name at its choke end (the map orders each line along its curve from the
// surge end), or else along it back from there.
void speedlabel(Out &s, const map::Line &l, const Scale &c, Labels &labels)
{
    const std::vector<map::Pt> &pts = l.pts;
    std::vector<Try> tries;
    for (size_t k = 0; k < pts.size(); ++k) {
        const map::Pt &p = pts[pts.size() - 1 - k];
        if (k == 0)
            tries.push_back({p, kEnd, std::size(kEnd)});
        else
            tries.push_back({p, kAlong, std::size(kAlong)});
    }
    name(s, "speed-label", speedname(l.value, l.tip), tries, c, labels, kSpeed, 10);
}

// An island's percent just inside its point of most flow, where islands stand widest apart as
// a rule, or else of least ratio, most ratio or least flow; failing those, just inside any
// point of its outline (towards the middle of its points).
void islandlabel(Out &s, const map::Line &l, const Scale &c, Labels &labels)
{
    if (l.pts.empty())
        return;
    map::Pt right = l.pts[0], low = right, high = right, left = right;
    double mx = 0, my = 0;
    for (const map::Pt &p : l.pts) {
        right = p.flow > right.flow ? p : right;
        left = p.flow < left.flow ? p : left;
        low = p.ratio < low.ratio ? p : low;
        high = p.ratio > high.ratio ? p : high;
        mx += c.px(p.flow) / static_cast<double>(l.pts.size());
        my += c.py(p.ratio) / static_cast<double>(l.pts.size());
    }
    static constexpr Where kRight[] = {{'e', -3, 4}}, kLow[] = {{'m', 0, -4}},
                           kHigh[] = {{'m', 0, 11}}, kLeft[] = {{'s', 3, 4}};
    std::vector<Try> tries = {
        {right, kRight, 1}, {low, kLow, 1}, {high, kHigh, 1}, {left, kLeft, 1}};
    std::vector<Where> inward; // kept while the tries point into it
    inward.reserve(l.pts.size());
    for (const map::Pt &p : l.pts) {
        const double x = c.px(p.flow), y = c.py(p.ratio);
        const double d = std::hypot(mx - x, my - y);
        if (!(d >= 1)) // also no number: the middle of an outline beyond every double
            continue;
        inward.push_back({'m', (mx - x) / d * 12, (my - y) / d * 8 + 3.5});
        tries.push_back({p, &inward.back(), 1});
    }
    name(s, "island-label", format::general(l.value) + "%", tries, c, labels, kIsland, 10);
}

} // namespace

std::string speedname(double value, bool tip)
{
    if (tip) {
        const double v = std::round(value * 10) / 10;
        return (v == std::trunc(v) ? format::fixed(v, 0) : format::fixed(v, 1)) + " m/s";
    }
    if (!(std::fabs(value) >= 1000))
        return format::general(value) + " rpm";
    const double k = std::round(value / 100) / 10;
    return (k == std::trunc(k) ? format::fixed(k, 0) : format::fixed(k, 1)) + "k rpm";
}

std::string style(Kind k, bool made)
{
    // A made line in grey dots: the eye takes it for what it is, a guess between the speed
    // lines' ends, not a line the map's maker drew.
    if (made)
        return std::string("stroke=\"#777\" stroke-width=\"") + (k == Kind::surge ? "2.5" : "1.5") +
               "\" stroke-linecap=\"round\" stroke-dasharray=\"0.5 4\"";
    switch (k) {
    case Kind::surge:
        return "stroke=\"black\" stroke-width=\"3\"";
    case Kind::choke:
        return "stroke=\"black\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"";
    case Kind::speed:
        return "stroke=\"#357\" stroke-width=\"0.8\"";
    case Kind::island:
        break;
    }
    return "stroke=\"#2a7f3f\" stroke-width=\"1.2\"";
}

void maplines(Out &s, const map::Map &m, const Scale &c)
{
    s << "<g clip-path=\"url(#" << c.clip << ")\" fill=\"none\">\n";
    for (const map::Line &l : m.islands)
        island(s, l, c);
    for (const map::Line &l : m.speeds)
        s << "<polyline class=\"speed\" data-rpm=\"" << format::general(l.value) << "\" points=\""
          << points(l.pts, c) << "\" stroke=\"#357\" stroke-width=\"0.8\"/>\n";
    if (m.choke.pts.size() >= 2)
        s << "<polyline class=\"choke\" data-from=\"" << (m.chokegiven ? "map" : "speed lines")
          << "\" points=\"" << points(m.choke.pts, c) << "\" " << style(Kind::choke, !m.chokegiven)
          << "/>\n";
    s << "<polyline class=\"surge\" data-from=\"" << (m.surgegiven ? "map" : "speed lines")
      << "\" points=\"" << points(m.surge.pts, c) << "\" " << style(Kind::surge, !m.surgegiven)
      << "/>\n";
    s << "</g>\n";
}

void mapnames(Out &s, const map::Map &m, const Scale &c, Labels &labels)
{
    // The highest speed line first: its end is where the plot is most crowded.
    for (auto l = m.speeds.rbegin(); l != m.speeds.rend(); ++l)
        speedlabel(s, *l, c, labels);
    // The surge and choke lines' names at their top, or else down along them from there.
    auto down = [](const map::Line &l) {
        std::vector<Try> tries;
        for (auto p = l.pts.rbegin(); p != l.pts.rend(); ++p)
            tries.push_back({*p, kAbove, std::size(kAbove)});
        return tries;
    };
    if (!m.surge.pts.empty())
        name(s, "surge-label", "surge", down(m.surge), c, labels, " font-weight=\"bold\"", kFont);
    if (m.choke.pts.size() >= 2)
        name(s, "choke-label", "choke", down(m.choke), c, labels, "", kFont);
    for (const map::Line &l : m.islands)
        islandlabel(s, l, c, labels);
}

void maplegend(Legend &k, const map::Map &m)
{
    auto row = [&k](const std::string &name, const std::string &stroke) {
        const double at = k.row(name);
        k.s << "<line x1=\"" << px(k.x) << "\" y1=\"" << px(at) << "\" x2=\"" << px(k.x + 20)
            << "\" y2=\"" << px(at) << "\" " << stroke << "/>\n";
    };
    row(m.tipspeeds ? "tip speed line, m/s" : "speed line, shaft rpm", style(Kind::speed, false));
    if (!m.islands.empty())
        row("island, efficiency %", style(Kind::island, false));
    if (std::any_of(m.islands.begin(), m.islands.end(),
                    [](const map::Line &l) { return l.closing >= 0; }))
        row("island, gap closed", style(Kind::island, false) + " stroke-dasharray=\"3 3\"");
    if (m.pointeffs) {
        const double at = k.row("efficiency % at a point");
        k.s << "<circle cx=\"" << px(k.x + 10) << "\" cy=\"" << px(at) << "\" " << effdot << "/>\n";
    }
    row(m.surgegiven ? "surge line" : "surge line, made", style(Kind::surge, !m.surgegiven));
    if (m.choke.pts.size() >= 2)
        row(m.chokegiven ? "choke line" : "choke line, made", style(Kind::choke, !m.chokegiven));
}

} // namespace chart
