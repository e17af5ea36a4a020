// What the chart tests share: drawing a chart into a string, and reading its elements back.
#ifndef TESTS_CHARTSVG_H
#define TESTS_CHARTSVG_H

#include "chart/chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace chartsvg {

inline constexpr double L = 80, T = 40, W = 560, H = 400; // the plot's box

// A chart over a map on axes of flow 40 and ratio 3.
inline chart::Options onmap(const map::Map &m)
{
    chart::Options o;
    o.map = &m;
    o.flowmax = 40;
    o.ratiomax = 3;
    return o;
}

// A point of the operating line: its flow, ratio and rpm.
inline chart::Point pt(double flow, double ratio, double rpm = NAN)
{
    chart::Point p;
    p.flow = flow;
    p.ratio = ratio;
    p.rpm = rpm;
    return p;
}

inline std::string read(FILE *f)
{
    std::rewind(f);
    std::string s;
    char b[4096];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, f)) > 0)
        s.append(b, n);
    std::fclose(f);
    return s;
}

// The chart of lines, and what it left out.
inline std::string draw(const std::vector<chart::Series> &lines, const chart::Options &o,
                        chart::Drawn *drawn = nullptr)
{
    FILE *f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    const chart::Drawn d = chart::write(f, lines, o);
    EXPECT_TRUE(d.ok);
    if (drawn)
        *drawn = d;
    return read(f);
}

inline std::string draw(const std::vector<chart::Point> &pts, const chart::Options &o,
                        chart::Drawn *drawn = nullptr)
{
    return draw(std::vector<chart::Series>{{"pull.csv", "", pts}}, o, drawn);
}

inline std::string drawrpm(const std::vector<chart::Point> &pts, const chart::Options &o)
{
    FILE *f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    EXPECT_TRUE(chart::writerpm(f, {{"pull.csv", "", pts}}, o).ok);
    return read(f);
}

// Each element of a kind (by its class), as its attributes.
using Attributes = std::map<std::string, std::string>;
inline std::vector<Attributes> elements(const std::string &svg, const std::string &tag,
                                        const std::string &cls)
{
    // Scanned by hand: std::regex recurses a level a character, and a long line's points
    // would take the stack.
    std::vector<Attributes> out;
    const std::string open = "<" + tag + " ";
    for (size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
        const size_t end = svg.find('>', at);
        if (end == std::string::npos)
            break;
        Attributes a;
        size_t i = at + open.size();
        while (i < end) {
            const size_t eq = svg.find("=\"", i);
            if (eq == std::string::npos || eq > end)
                break;
            const size_t close = svg.find('"', eq + 2);
            std::string name = svg.substr(i, eq - i);
            name.erase(0, name.find_first_not_of(' '));
            a[name] = svg.substr(eq + 2, close - eq - 2);
            i = close + 1;
        }
        if (cls.empty() || a["class"] == cls)
            out.push_back(a);
    }
    return out;
}

// The texts of the labels of a class.
inline std::vector<std::string> texts(const std::string &svg, const std::string &cls)
{
    std::vector<std::string> out;
    const std::regex text("<text class=\"" + cls + "\"[^>]*>([^<]*)</text>");
    for (std::sregex_iterator e(svg.begin(), svg.end(), text), end; e != end; ++e)
        out.push_back((*e)[1]);
    return out;
}

struct Axes {
    double xmax, ymax;
    double x(double f) const { return L + f / xmax * W; }
    double y(double r) const { return T + H - (r - 1) / (ymax - 1) * H; }
};

inline Axes axes(const std::string &svg)
{
    return {std::stod(elements(svg, "line", "axis-x").at(0)["data-max"]),
            std::stod(elements(svg, "line", "axis-y").at(0)["data-max"])};
}

// The points of a polyline or polygon, as numbers.
inline std::vector<std::pair<double, double>> coordinates(const std::string &points)
{
    std::vector<std::pair<double, double>> out;
    const char *p = points.c_str();
    char *end = nullptr;
    for (;;) {
        const double x = std::strtod(p, &end);
        if (end == p || *end != ',')
            break;
        p = end + 1;
        const double y = std::strtod(p, &end);
        if (end == p)
            break;
        out.emplace_back(x, y);
        p = end;
    }
    return out;
}

// Where a point's mark is: its group's translate(x,y).
inline std::pair<double, double> where(const Attributes &mark)
{
    const std::string &t = mark.at("transform");
    const size_t comma = t.find(',');
    return {std::stod(t.substr(10, comma - 10)), std::stod(t.substr(comma + 1))};
}

inline const std::vector<chart::Point> kPull = {
    pt(7.0, 1.62, 2500),  pt(10.3, 1.87, 3000), pt(14.3, 2.13, 3500),
    pt(18.5, 2.32, 4000), pt(22.0, 2.40, 4500), pt(24.9, 2.41, 5000),
};

// A dataset of the given kind and value added to m, as a map file gives it.
inline void addline(map::Map &m, map::Kind k, double v, std::vector<map::Pt> pts)
{
    map::Line l;
    l.kind = k;
    l.value = v;
    l.pts = std::move(pts);
    m.lines.push_back(l);
}

inline map::Map known()
{
    map::Map m;
    auto line = [&](map::Kind k, double v, std::vector<map::Pt> pts) {
        addline(m, k, v, std::move(pts));
    };
    line(map::Kind::surge, 0, {{20, 2.5}, {15, 2.0}, {10, 1.5}});
    line(map::Kind::speed, 100000, {{10, 1.5}, {40, 1.5}});
    line(map::Kind::speed, 150000, {{15, 2.0}, {45, 2.0}});
    line(map::Kind::island, 70, {{20, 1.6}, {40, 1.6}, {40, 2.4}, {20, 2.4}});
    cli::Error e;
    EXPECT_TRUE(map::finish(m, e)) << e.message;
    return m;
}

// A map of two flat speed lines and the lines given by the test, finished.
inline map::Map flat(std::vector<map::Line> more, double top = 150000, bool tip = false)
{
    map::Map m;
    for (double v : {top * 2 / 3, top}) {
        map::Line l;
        l.kind = map::Kind::speed;
        l.value = v;
        l.tip = tip;
        const double r = v == top ? 2.0 : 1.5;
        l.pts = {{10 + 5 * (r - 1.5) * 2, r}, {25, r}, {40 + 5 * (r - 1.5) * 2, r}};
        m.lines.push_back(l);
    }
    for (map::Line &l : more)
        m.lines.push_back(std::move(l));
    cli::Error e;
    EXPECT_TRUE(map::finish(m, e)) << e.message;
    return m;
}

inline map::Line island(double eff, std::vector<map::Pt> pts)
{
    map::Line l;
    l.kind = map::Kind::island;
    l.value = eff;
    l.pts = std::move(pts);
    return l;
}

} // namespace chartsvg

#endif
