// The sweep's chart: what it draws, and where the values put it.
#include "chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <unistd.h>

namespace {

constexpr double L = 80, T = 40, W = 560, H = 400; // the plot's box

// A chart over a map on axes of flow 40 and ratio 3.
chart::Options onmap(const map::Map &m)
{
    chart::Options o;
    o.map = &m;
    o.flowmax = 40;
    o.ratiomax = 3;
    return o;
}

// A point of the operating line: its flow, ratio and rpm.
chart::Point pt(double flow, double ratio, double rpm = NAN)
{
    chart::Point p;
    p.flow = flow;
    p.ratio = ratio;
    p.rpm = rpm;
    return p;
}

std::string read(FILE *f)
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
std::string draw(const std::vector<chart::Series> &lines, const chart::Options &o,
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

std::string draw(const std::vector<chart::Point> &pts, const chart::Options &o,
                 chart::Drawn *drawn = nullptr)
{
    return draw(std::vector<chart::Series>{{"pull.csv", "", pts}}, o, drawn);
}

std::string drawrpm(const std::vector<chart::Point> &pts, const chart::Options &o)
{
    FILE *f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    EXPECT_TRUE(chart::writerpm(f, {{"pull.csv", "", pts}}, o).ok);
    return read(f);
}

// Each element of a kind (by its class), as its attributes.
using Attributes = std::map<std::string, std::string>;
std::vector<Attributes> elements(const std::string &svg, const std::string &tag,
                                 const std::string &cls)
{
    std::vector<Attributes> out;
    const std::regex element("<" + tag + " ([^>]*)>");
    const std::regex attribute("([A-Za-z0-9:-]+)=\"([^\"]*)\"");
    for (std::sregex_iterator e(svg.begin(), svg.end(), element), end; e != end; ++e) {
        Attributes a;
        const std::string body = (*e)[1];
        for (std::sregex_iterator i(body.begin(), body.end(), attribute); i != end; ++i)
            a[(*i)[1]] = (*i)[2];
        if (cls.empty() || a["class"] == cls)
            out.push_back(a);
    }
    return out;
}

// The texts of the labels of a class.
std::vector<std::string> texts(const std::string &svg, const std::string &cls)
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

Axes axes(const std::string &svg)
{
    return {std::stod(elements(svg, "line", "axis-x").at(0)["data-max"]),
            std::stod(elements(svg, "line", "axis-y").at(0)["data-max"])};
}

// The points of a polyline or polygon, as numbers.
std::vector<std::pair<double, double>> coordinates(const std::string &points)
{
    std::vector<std::pair<double, double>> out;
    const std::regex pair("(-?[0-9.]+),(-?[0-9.]+)");
    for (std::sregex_iterator i(points.begin(), points.end(), pair), end; i != end; ++i)
        out.emplace_back(std::stod((*i)[1]), std::stod((*i)[2]));
    return out;
}

// Where a point's mark is: its group's translate(x,y).
std::pair<double, double> where(const Attributes &mark)
{
    const std::string &t = mark.at("transform");
    const size_t comma = t.find(',');
    return {std::stod(t.substr(10, comma - 10)), std::stod(t.substr(comma + 1))};
}

const std::vector<chart::Point> kPull = {
    pt(7.0, 1.62, 2500),  pt(10.3, 1.87, 3000), pt(14.3, 2.13, 3500),
    pt(18.5, 2.32, 4000), pt(22.0, 2.40, 4500), pt(24.9, 2.41, 5000),
};

TEST(Chart, PointsGridAndTicks)
{
    const std::string svg = draw(kPull, chart::Options());
    const Axes a = axes(svg);
    EXPECT_EQ(a.xmax, 25);
    EXPECT_EQ(a.ymax, 2.6);
    const auto marks = elements(svg, "g", "point");
    ASSERT_EQ(marks.size(), kPull.size());
    for (size_t i = 0; i < marks.size(); ++i) {
        EXPECT_NEAR(where(marks[i]).first, a.x(kPull[i].flow), 0.006);
        EXPECT_NEAR(where(marks[i]).second, a.y(kPull[i].ratio), 0.006);
        EXPECT_EQ(std::stod(marks[i].at("data-flow")), kPull[i].flow);
    }
    // A grid line a tick inside the plot, and every label of an axis with the same decimals.
    const std::vector<std::string> xs = texts(svg, "tick-x"), ys = texts(svg, "tick-y");
    EXPECT_EQ(xs, (std::vector<std::string>{"0", "5", "10", "15", "20", "25"}));
    EXPECT_EQ(ys, (std::vector<std::string>{"1.0", "1.2", "1.4", "1.6", "1.8", "2.0", "2.2", "2.4",
                                            "2.6"}));
    const std::string grid = svg.substr(svg.find("<g class=\"grid\""));
    EXPECT_EQ(elements(grid.substr(0, grid.find("</g>")), "line", "").size(), 5u + 8u);
    EXPECT_EQ(texts(svg, "rpm").size(), kPull.size());
    EXPECT_NE(svg.find("<rect width=\"100%\" height=\"100%\" fill=\"white\"/>"), std::string::npos);
    EXPECT_EQ(texts(svg, "title").size(), 0u);
}

TEST(Chart, TicksOfQuarters)
{
    chart::Options o;
    o.flowmax = 0.25; // steps of 0.05: two decimals on every label, 0.10 as well
    o.ratiomax = 3;
    const std::string svg = draw(kPull, o);
    const std::vector<std::string> xs = texts(svg, "tick-x");
    ASSERT_FALSE(xs.empty());
    for (const std::string &t : xs)
        EXPECT_EQ(t.size() - t.find('.'), 3u) << t;
    EXPECT_EQ(xs.at(2), "0.10");
}

TEST(Chart, TheSmallestFlowLimitStillGetsItsSteps)
{
    // A tenth of it as a power of ten is below the smallest double: a step of 0 reaches nothing.
    chart::Options o;
    o.flowmax = std::numeric_limits<double>::denorm_min();
    const std::string svg = draw(kPull, o);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_FALSE(texts(svg, "tick-x").empty());
}

TEST(Chart, AxesThatARoundLimitWouldTakeBeyondTheLargestDoubleEndAtTheirReach)
{
    // Steps of 2e307: the ninth is beyond a double, so the axes end at 1.79e308 with a grid
    // line at each of the eight steps inside.
    chart::Image scan;
    scan.mime = "image/png";
    chart::Options o;
    o.underlay = &scan;
    o.box[1] = 1.79e308;
    o.box[2] = 1;
    o.box[3] = 1.79e308;
    const std::string svg = draw(kPull, o);
    const Axes a = axes(svg);
    EXPECT_EQ(a.xmax, 1.79e308);
    EXPECT_EQ(a.ymax, 1.79e308);
    const std::string grid = svg.substr(svg.find("<g class=\"grid\""));
    EXPECT_EQ(elements(grid.substr(0, grid.find("</g>")), "line", "").size(), 8u + 8u);
}

TEST(Chart, TransparentHasNoBackground)
{
    chart::Options o;
    EXPECT_NE(draw(kPull, o).find("<rect width=\"100%\" height=\"100%\" fill=\"white\"/>"),
              std::string::npos);
    EXPECT_NE(drawrpm(kPull, o).find("<rect width=\"100%\" height=\"100%\" fill=\"white\"/>"),
              std::string::npos);
    o.transparent = true;
    EXPECT_EQ(draw(kPull, o).find("fill=\"white\"/>"), std::string::npos);
    EXPECT_EQ(drawrpm(kPull, o).find("fill=\"white\"/>"), std::string::npos);
}

TEST(Chart, PointsBeyondTheAxesAtTheEdgeMarkedAndNamed)
{
    chart::Options o;
    o.flowmax = 20;
    o.ratiomax = 2.2;
    chart::Drawn d;
    const std::string svg = draw(kPull, o, &d);
    EXPECT_EQ(d.beyond, (std::vector<chart::Which>{{0, 3}, {0, 4}, {0, 5}}));
    const auto marks = elements(svg, "g", "point");
    ASSERT_EQ(marks.size(), kPull.size());
    EXPECT_EQ(marks[5].at("transform"),
              "translate(640.00," + std::to_string(static_cast<int>(T)) + ".00)");
    // 18.5 is in, but 2.32 is over the top
    EXPECT_EQ(marks[3].at("transform"),
              "translate(598.00," + std::to_string(static_cast<int>(T)) + ".00)");
    EXPECT_EQ(elements(svg, "circle", "beyond").size(), 3u);
    for (const auto &p : coordinates(elements(svg, "polyline", "line").at(0)["points"])) {
        EXPECT_LE(p.first, L + W);
        EXPECT_GE(p.second, T);
    }
}

TEST(Chart, LabelsThatFindNoPlaceBesideTheirPointGoFurtherOutWithALeader)
{
    // Twelve points on one spot: five labels beside it, the rest further out, each with a
    // thin line to the point; no two on the same place.
    std::vector<chart::Point> pts(12, pt(10.0, 2.00, 5000));
    const std::string svg = draw(pts, chart::Options());
    const auto labels = elements(svg, "text", "rpm");
    EXPECT_EQ(labels.size(), 12u);
    std::set<std::pair<std::string, std::string>> at;
    for (const auto &l : labels)
        EXPECT_TRUE(at.insert({l.at("x"), l.at("y")}).second);
    const auto leaders = elements(svg, "line", "leader");
    ASSERT_EQ(leaders.size(), 7u);
    const Axes a = axes(svg);
    for (const auto &l : leaders) // from the mark's edge, 5 pixels out
        EXPECT_NEAR(std::hypot(std::stod(l.at("x1")) - a.x(10), std::stod(l.at("y1")) - a.y(2)), 5,
                    0.01);
}

map::Map known()
{
    map::Map m;
    auto line = [&](map::Kind k, double v, std::vector<map::Pt> pts) {
        map::Line l;
        l.kind = k;
        l.value = v;
        l.pts = std::move(pts);
        m.lines.push_back(l);
    };
    line(map::Kind::surge, 0, {{20, 2.5}, {15, 2.0}, {10, 1.5}});
    line(map::Kind::speed, 100000, {{10, 1.5}, {40, 1.5}});
    line(map::Kind::speed, 150000, {{15, 2.0}, {45, 2.0}});
    line(map::Kind::island, 70, {{20, 1.6}, {40, 1.6}, {40, 2.4}, {20, 2.4}});
    map::Error e;
    EXPECT_TRUE(map::finish(m, e)) << e.message;
    return m;
}

TEST(Chart, TheMapAtTheCoordinatesItsValuesGive)
{
    const map::Map m = known();
    chart::Options o;
    o.map = &m;
    o.flowname = "Corrected flow, kg/min at 25 C, 100 kPa";
    o.title = "pull.csv on the map of made-up.csv";
    const std::string svg = draw(kPull, o);
    const Axes a = axes(svg);
    EXPECT_EQ(a.xmax, 45); // the map's flows reach 45
    EXPECT_EQ(a.ymax, 2.6);
    auto at = [&](const Attributes &e, const std::vector<map::Pt> &want) {
        const auto got = coordinates(e.at("points"));
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, a.x(want[i].flow), 0.006);
            EXPECT_NEAR(got[i].second, a.y(want[i].ratio), 0.006);
        }
    };
    const auto surge = elements(svg, "polyline", "surge");
    ASSERT_EQ(surge.size(), 1u);
    EXPECT_EQ(surge[0].at("stroke-width"), "3");
    at(surge[0], {{10, 1.5}, {15, 2.0}, {20, 2.5}});
    const auto choke = elements(svg, "polyline", "choke");
    ASSERT_EQ(choke.size(), 1u);
    EXPECT_EQ(choke[0].at("data-from"), "speed lines");
    EXPECT_EQ(choke[0].count("stroke-dasharray"), 1u);
    at(choke[0], {{40, 1.5}, {45, 2.0}});
    const auto speeds = elements(svg, "polyline", "speed");
    ASSERT_EQ(speeds.size(), 2u);
    EXPECT_EQ(speeds[1].at("data-rpm"), "150000");
    at(speeds[1], {{15, 2.0}, {45, 2.0}});
    const auto islands = elements(svg, "polygon", "island");
    ASSERT_EQ(islands.size(), 1u);
    EXPECT_EQ(islands[0].at("data-eff"), "70");
    at(islands[0], {{20, 1.6}, {40, 1.6}, {40, 2.4}, {20, 2.4}});
    EXPECT_EQ(texts(svg, "speed-label"), (std::vector<std::string>{"150k rpm", "100k rpm"}));
    EXPECT_EQ(texts(svg, "island-label"), (std::vector<std::string>{"70%"}));
    EXPECT_EQ(texts(svg, "name-x"), (std::vector<std::string>{o.flowname}));
    EXPECT_EQ(texts(svg, "title"), (std::vector<std::string>{o.title}));
    // The operating line comes after the map: drawn on top.
    EXPECT_LT(svg.find("class=\"surge\""), svg.find("class=\"line\""));
}

TEST(Chart, AnIslandWhoseOutlineRunsToBothEndsOfTheFlowsHasNoLabelAtNoPlace)
{
    // Its four extremes are outside the plot, and the middle of its points is no number (flows
    // of 1e308 and -1e308 are infinities of both signs on the canvas): the way from its point
    // inside towards that middle leads nowhere.
    map::Map m;
    m.surge.pts = {{10, 1.5}, {20, 2.5}};
    map::Line island;
    island.kind = map::Kind::island;
    island.value = 70;
    island.pts = {{1e308, 2}, {0.5, 0.5}, {-1e308, 2}, {0.5, 10}, {0.5, 2}};
    m.islands.push_back(island);
    const chart::Options o = onmap(m);
    const std::string svg = draw(kPull, o);
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_TRUE(texts(svg, "island-label").empty());
}

TEST(Chart, AMapLineFarBeyondTheAxesHasFiniteCoordinates)
{
    // A speed line's point at 1e308 with a flow axis of 40 lies beyond any double on the
    // canvas; the clip path hides it, but the SVG must still hold numbers.
    map::Map m;
    m.surge.pts = {{10, 1.5}, {20, 2.5}};
    map::Line speed;
    speed.kind = map::Kind::speed;
    speed.value = 100000;
    speed.pts = {{10, 1.4}, {1e308, 1.6}};
    m.speeds.push_back(speed);
    const chart::Options o = onmap(m);
    const std::string svg = draw(kPull, o);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
    EXPECT_EQ(svg.find("nan"), std::string::npos);
}

TEST(Chart, TheMapsNamesKeepClearOfTheOperatingLine)
{
    // A level line at ratio 2.0 through the island's point of most flow, where its percent
    // would go first.
    map::Map m;
    auto line = [&](map::Kind k, double v, std::vector<map::Pt> pts) {
        map::Line l;
        l.kind = k;
        l.value = v;
        l.pts = std::move(pts);
        m.lines.push_back(l);
    };
    line(map::Kind::surge, 0, {{5, 1.5}, {10, 2.5}});
    line(map::Kind::island, 70, {{20, 1.8}, {25, 1.8}, {30, 2.0}, {25, 2.2}, {20, 2.2}});
    map::Error e;
    ASSERT_TRUE(map::finish(m, e)) << e.message;
    const chart::Options o = onmap(m);
    const std::string svg = draw({pt(2, 2.00), pt(38, 2.00)}, o);
    const auto label = elements(svg, "text", "island-label");
    ASSERT_EQ(label.size(), 1u);
    const double base = std::stod(label[0].at("y")), line_y = Axes{40, 3}.y(2.0);
    EXPECT_FALSE(base - 7.5 < line_y && line_y < base + 2.5) << base;
}

TEST(Chart, OverAMapTheRpmLabelsKeepClearOfTheLine)
{
    // The line leaves the first point up and to the right, through where its label goes first:
    // over a map the label goes below; without one it stays where it always was.
    const std::vector<chart::Point> pts = {pt(10, 2.0, 3000), pt(20, 2.2, 4000)};
    const map::Map m = known();
    chart::Options o;
    o.flowmax = 40;
    o.ratiomax = 3;
    const double y = Axes{40, 3}.y(2.0);
    EXPECT_DOUBLE_EQ(std::stod(elements(draw(pts, o), "text", "rpm").at(0).at("y")), y - 6);
    o.map = &m;
    EXPECT_DOUBLE_EQ(std::stod(elements(draw(pts, o), "text", "rpm").at(0).at("y")), y + 14);
}

TEST(Chart, AnIslandLabelledWhereverItsOutlineIsInThePlot)
{
    // Its points of most and least flow and ratio are all beyond the axes.
    map::Map m;
    map::Line surge;
    surge.pts = {{1, 1.1}, {2, 2.9}};
    m.lines.push_back(surge);
    map::Line l;
    l.kind = map::Kind::island;
    l.value = 70;
    l.pts = {{50, 2.0}, {30, 2.5}, {20, 3.5}, {15, 2.5},
             {-1, 2.0}, {15, 1.5}, {20, 0.9}, {30, 1.5}};
    m.lines.push_back(l);
    map::Error e;
    ASSERT_TRUE(map::finish(m, e)) << e.message;
    const chart::Options o = onmap(m);
    EXPECT_EQ(texts(draw(std::vector<chart::Point>{}, o), "island-label"),
              (std::vector<std::string>{"70%"}));
}

TEST(Chart, PercentSignsTakeTheirWidth)
{
    // Two islands whose percents, at their points of most flow, would touch if a percent sign
    // were as narrow as a digit: the second goes elsewhere.
    map::Map m;
    map::Line surge;
    surge.pts = {{1, 1.1}, {2, 2.9}};
    m.lines.push_back(surge);
    for (const double at : {30.0, 31.45}) {
        map::Line l;
        l.kind = map::Kind::island;
        l.value = at == 30 ? 70 : 72;
        l.pts = {{at - 10, 1.8}, {at, 2.0}, {at - 10, 2.2}};
        m.lines.push_back(l);
    }
    map::Error e;
    ASSERT_TRUE(map::finish(m, e)) << e.message;
    const chart::Options o = onmap(m);
    const auto labels = elements(draw(std::vector<chart::Point>{}, o), "text", "island-label");
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_NE(labels[0].at("y"), labels[1].at("y"));
}

TEST(Chart, TicksFallOnOneTwoOrFiveTimesAPowerOfTen)
{
    // The flow axis from 0 and the ratio axis from 1, each to the limit given or to a round
    // one over the points; the power of ten is found by comparing, so 5000 is cut as 50 is.
    const struct {
        double flowmax, ratiomax, top; // top: the points' highest ratio
        std::vector<std::string> xs, ys;
    } cases[] = {
        {50,
         3,
         2,
         {"0", "10", "20", "30", "40", "50"},
         {"1.0", "1.2", "1.4", "1.6", "1.8", "2.0", "2.2", "2.4", "2.6", "2.8", "3.0"}},
        {500,
         0,
         2,
         {"0", "100", "200", "300", "400", "500"},
         {"1.0", "1.1", "1.2", "1.3", "1.4", "1.5", "1.6", "1.7", "1.8", "1.9", "2.0"}},
        {5000,
         100,
         2,
         {"0", "1000", "2000", "3000", "4000", "5000"},
         {"1", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}},
        {50000,
         0,
         16.5,
         {"0", "10000", "20000", "30000", "40000", "50000"},
         {"1", "2", "4", "6", "8", "10", "12", "14", "16", "18"}},
    };
    for (const auto &k : cases) {
        chart::Options o;
        o.flowmax = k.flowmax;
        o.ratiomax = k.ratiomax;
        const std::string svg = draw({pt(1, k.top, 2500), pt(2, 1.5, 3000)}, o);
        EXPECT_EQ(texts(svg, "tick-x"), k.xs) << k.flowmax;
        EXPECT_EQ(texts(svg, "tick-y"), k.ys) << k.flowmax;
    }
}

TEST(Chart, NamesThatAreNotUtf8OrHoldAControlByteStillMakeXml)
{
    // A byte that is not UTF-8 becomes U+FFFD, a control byte goes, the XML characters are
    // escaped; UTF-8 itself stays.
    chart::Options o;
    o.title = std::string(
        "<x> & \"y\"\x01\t.csv \xFF\xE2\x82 \xC3\xA9 \xC2\x85 \xED\xA0\x80 \xEF\xBF\xBF");
    const std::string svg = draw(kPull, o);
    const std::string want =
        "&lt;x&gt; &amp; &quot;y&quot;.csv \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD \xC3\xA9  "
        "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD";
    EXPECT_NE(svg.find("<title>" + want + "</title>"), std::string::npos) << svg.substr(0, 400);
    EXPECT_EQ(texts(svg, "title"), (std::vector<std::string>{want}));
}

TEST(Chart, ALongTitleAndAMapOfManyFilesStayOnTheCanvas)
{
    map::Map m = known();
    for (int i = 0; i < 12; ++i)
        m.files.push_back("maps/gt2860/" + std::to_string(i) + ".csv");
    chart::Options o = onmap(m);
    o.title = "pull.csv";
    EXPECT_EQ(texts(draw(kPull, o), "title-note"),
              (std::vector<std::string>{"on a map of 12 files in maps/gt2860"}));
    m.files.emplace_back("other/surge.csv");
    EXPECT_EQ(texts(draw(kPull, o), "title-note"),
              (std::vector<std::string>{"on a map of 13 files"}));
    m.files = {"map.csv"};
    EXPECT_EQ(texts(draw(kPull, o), "title-note"),
              (std::vector<std::string>{"on the map map.csv"}));
    // A title of 300 characters is cut to end inside the canvas, with an ellipsis.
    o.title = std::string(300, 'x');
    const std::string svg = draw(kPull, o);
    const std::vector<std::string> t = texts(svg, "title");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].substr(t[0].size() - 3), "\xE2\x80\xA6");
    const double width = std::stod(
        std::regex_replace(svg, std::regex("^[^]*<svg [^>]*width=\"([0-9]+)\"[^]*$"), "$1"));
    // A bold x is 0.62 em wide in the usual sans-serif faces, so its width is within reach.
    EXPECT_LE(L + 0.62 * 13 * static_cast<double>(t[0].size() - 2), width);
    EXPECT_GE(t[0].size(), 60u);
    EXPECT_TRUE(texts(svg, "title-note").empty()); // no room left for it
}

TEST(Chart, EveryPointMarkedByItsVerdictWithItsFiguresUnderThePointer)
{
    const map::Map m = known();
    chart::Options o = onmap(m);
    std::vector<chart::Point> pts;
    const chart::Verdict all[] = {chart::Verdict::ok, chart::Verdict::surge, chart::Verdict::choke,
                                  chart::Verdict::overspeed, chart::Verdict::offmap};
    for (size_t i = 0; i < 5; ++i) {
        chart::Point p = pt(10 + 5 * static_cast<double>(i), 1.5 + 0.2 * static_cast<double>(i),
                            3000 + 500 * static_cast<double>(i));
        p.verdict = all[i];
        pts.push_back(p);
    }
    pts[0].surge = 50.06;
    pts[0].choke = 30;
    pts[0].shaft = 175310;
    pts[0].mapeff = 67.7;
    pts[0].compreff = 70;
    const std::string svg = draw(pts, o);
    const auto marks = elements(svg, "g", "point");
    ASSERT_EQ(marks.size(), 5u);
    const char *names[] = {"ok", "surge", "choke", "overspeed", "off-map"};
    std::set<std::string> shapes;
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(marks[i].at("data-verdict"), names[i]);
        EXPECT_EQ(chart::verdict(names[i]), all[i]);
        // The shape and colour after the group's title.
        const size_t at = svg.find(marks[i].at("transform"));
        const size_t shape = svg.find("</title>", at) + 8;
        shapes.insert(svg.substr(shape, svg.find("/>", shape) - shape));
    }
    EXPECT_EQ(shapes.size(), 5u); // each its own
    const std::regex title("<g class=\"point\"[^>]*><title>([^<]*)</title>");
    std::smatch first;
    ASSERT_TRUE(std::regex_search(svg, first, title));
    EXPECT_EQ(first[1].str(), "pull.csv\n3000 rpm\npressure ratio 1.50\ncorrected flow 10.000\n"
                              "surge margin 50.1 %\nchoke margin 30.0 %\nshaft 175310 rpm\n"
                              "map efficiency 67.7 %\ncompressor efficiency 70.0 %\nverdict ok");
    // The legend names the marks, the labels, the speed lines and the islands.
    const std::vector<std::string> legend = texts(svg, "legend");
    for (const char *want : {"pull.csv", "engine rpm", "ok", "surge", "choke", "overspeed",
                             "off-map", "speed line, shaft rpm", "island, efficiency %"})
        EXPECT_NE(std::find(legend.begin(), legend.end(), want), legend.end()) << want;
    // Without a map: no verdict, the line's own colour, and no marks in the legend.
    const std::string plain = draw(kPull, chart::Options());
    EXPECT_EQ(elements(plain, "g", "point").at(0).at("data-verdict"), "");
    EXPECT_EQ(texts(plain, "legend"), (std::vector<std::string>{"pull.csv", "engine rpm"}));
}

TEST(Chart, EveryTextHasAWhiteHalo)
{
    const map::Map m = known();
    const std::string svg = draw(kPull, onmap(m));
    size_t n = 0;
    for (const auto &t : elements(svg, "text", "")) {
        ++n;
        EXPECT_EQ(t.count("paint-order") ? t.at("paint-order") : "", "stroke") << t.at("class");
        EXPECT_EQ(t.count("stroke") ? t.at("stroke") : "", "white") << t.at("class");
    }
    EXPECT_GT(n, 20u);
}

TEST(Chart, TheMapsNamesComeBeforeTheOperatingLinesLabels)
{
    // Points crowded on the speed lines' ends and the island's corners: every name of the map
    // is there, and the rpm labels give way.
    const map::Map m = known();
    std::vector<chart::Point> pts;
    for (const map::Pt &p : std::vector<map::Pt>{{40, 1.5},
                                                 {45, 2.0},
                                                 {40, 1.6},
                                                 {20, 2.4},
                                                 {40, 2.4},
                                                 {20, 2.5},
                                                 {10, 1.5},
                                                 {20, 1.6}})
        for (int k = 0; k < 3; ++k)
            pts.push_back(pt(p.flow + 0.3 * k, p.ratio + 0.01 * k, 4000 + 100 * k));
    chart::Options o = onmap(m);
    o.flowmax = 46;
    o.ratiomax = 2.6;
    const std::string svg = draw(pts, o);
    EXPECT_EQ(texts(svg, "speed-label"), (std::vector<std::string>{"150k rpm", "100k rpm"}));
    EXPECT_EQ(texts(svg, "island-label"), (std::vector<std::string>{"70%"}));
    EXPECT_EQ(texts(svg, "surge-label").size(), 1u);
    EXPECT_EQ(texts(svg, "choke-label").size(), 1u);
    EXPECT_EQ(texts(svg, "rpm").size(), pts.size()); // near or with a leader
}

TEST(Chart, SpeedLinesAsDigitisedAndNamedInOneStyle)
{
    // A line that turns back at choke is drawn in the order it was digitised, not by flow.
    map::Map m;
    auto line = [&](map::Kind k, double v, std::vector<map::Pt> pts) {
        map::Line l;
        l.kind = k;
        l.value = v;
        l.pts = std::move(pts);
        m.lines.push_back(l);
    };
    line(map::Kind::surge, 0, {{5, 1.5}, {10, 2.5}});
    line(map::Kind::speed, 120400, {{10, 1.5}, {30, 1.6}, {35, 1.4}, {33, 1.2}});
    line(map::Kind::speed, 126000, {{12, 1.8}, {36, 1.9}});
    map::Error e;
    ASSERT_TRUE(map::finish(m, e)) << e.message;
    const std::string svg = draw(kPull, onmap(m));
    const auto speeds = elements(svg, "polyline", "speed");
    ASSERT_EQ(speeds.size(), 2u);
    const Axes a{40, 3};
    const auto got = coordinates(speeds[0].at("points"));
    const std::vector<map::Pt> want = {{10, 1.5}, {30, 1.6}, {35, 1.4}, {33, 1.2}};
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, a.x(want[i].flow), 0.006);
        EXPECT_NEAR(got[i].second, a.y(want[i].ratio), 0.006);
    }
    EXPECT_EQ(texts(svg, "speed-label"), (std::vector<std::string>{"126k rpm", "120.4k rpm"}));
}

TEST(Chart, PointsThatAreNotNumbersAreLeftOutAndTold)
{
    // A NaN is left out and named; an infinite corrected flow is beyond the axis, at its edge.
    std::vector<chart::Point> pts = kPull;
    pts[1].ratio = NAN;
    pts[2].flow = HUGE_VAL;
    chart::Drawn d;
    const std::string svg = draw(pts, chart::Options(), &d);
    EXPECT_EQ(d.unnumbered, (std::vector<chart::Which>{{0, 1}}));
    EXPECT_EQ(d.beyond, (std::vector<chart::Which>{{0, 2}}));
    const auto marks = elements(svg, "g", "point");
    ASSERT_EQ(marks.size(), kPull.size() - 1);
    EXPECT_DOUBLE_EQ(where(marks[1]).first, L + W);
    EXPECT_EQ(axes(svg).xmax, 25); // the axis holds the points that are finite
    // Every place on the canvas is a number.
    const std::regex places("(points|transform|x|y)=\"[^\"]*(inf|nan)");
    EXPECT_FALSE(std::regex_search(svg, places));
}

TEST(Chart, SeveralLinesEachInItsColourAndTheLegend)
{
    std::vector<chart::Point> other = kPull;
    for (chart::Point &p : other)
        p.ratio += 0.2;
    const std::string svg =
        draw(std::vector<chart::Series>{{"before.csv", "", kPull}, {"after.csv", "#080", other}},
             chart::Options());
    const auto lines = elements(svg, "polyline", "line");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].at("data-name"), "before.csv");
    EXPECT_EQ(lines[1].at("stroke"), "#080");
    EXPECT_NE(lines[0].at("stroke"), lines[1].at("stroke"));
    EXPECT_EQ(elements(svg, "g", "point").size(), 2 * kPull.size());
    std::set<std::string> fills; // each line's labels in its colour
    for (const auto &t : elements(svg, "text", "rpm"))
        fills.insert(t.at("fill"));
    EXPECT_EQ(fills, (std::set<std::string>{lines[0].at("stroke"), "#080"}));
    EXPECT_EQ(texts(svg, "legend"),
              (std::vector<std::string>{"before.csv", "after.csv", "engine rpm"}));
}

TEST(RpmChart, ThePullAgainstEngineSpeedInPanelsOnOneAxis)
{
    std::vector<chart::Point> pts = kPull;
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto k = static_cast<double>(i);
        pts[i].presout = 8 + 2 * k;
        pts[i].presman = 7 + 2 * k;
        pts[i].massflow = 7 + 4 * k;
        pts[i].voleff = 82 + k;
        pts[i].compreff = 66 + k;
        pts[i].surge = -0.5 + 10 * k;
    }
    pts[3].voleff = NAN; // a gap in its line
    const std::string plain = drawrpm(pts, chart::Options());
    EXPECT_EQ(elements(plain, "g", "panel").size(), 3u);
    const map::Map m = known();
    chart::Options o;
    o.map = &m;
    o.title = "pull.csv";
    const std::string svg = drawrpm(pts, o);
    const auto panels = elements(svg, "g", "panel");
    ASSERT_EQ(panels.size(), 4u);
    EXPECT_EQ(panels[3].at("data-name"), "Surge margin, %");
    EXPECT_EQ(texts(svg, "title"), (std::vector<std::string>{"pull.csv"}));
    // One rpm axis: every panel's from 2500 to 5000.
    for (const auto &ax : elements(svg, "line", "axis-x")) {
        EXPECT_EQ(ax.at("data-min"), "2500");
        EXPECT_EQ(ax.at("data-max"), "5000");
    }
    // Each value where its rpm and its panel's axis put it.
    const auto ys = elements(svg, "line", "axis-y");
    ASSERT_EQ(ys.size(), 4u);
    size_t n = 0;
    for (const auto &v : elements(svg, "circle", "value")) {
        const auto &y = ys.at(std::stoul(v.at("data-panel")));
        const double lo = std::stod(y.at("data-min")), hi = std::stod(y.at("data-max"));
        const double rpm = std::stod(v.at("data-rpm")), value = std::stod(v.at("data-value"));
        EXPECT_NEAR(std::stod(v.at("cx")), L + (rpm - 2500) / 2500 * W, 0.006);
        EXPECT_NEAR(std::stod(v.at("cy")),
                    std::stod(y.at("y1")) -
                        (value - lo) / (hi - lo) * (std::stod(y.at("y1")) - std::stod(y.at("y2"))),
                    0.006);
        EXPECT_TRUE(lo <= value && value <= hi);
        ++n;
    }
    EXPECT_EQ(n, 6u * 6u - 1u);
    const auto ve = elements(svg, "polyline", "figure");
    EXPECT_EQ(
        std::count_if(ve.begin(), ve.end(),
                      [](const Attributes &a) { return a.at("data-figure") == "volumetric"; }),
        2); // broken at the gap
    // The pressure panel holds 0; the surge margin's shows its zero line.
    EXPECT_EQ(ys[0].at("data-min"), "0");
    EXPECT_EQ(elements(svg, "line", "zero").size(), 1u);
}

class Images : public ::testing::Test {
  protected:
    void TearDown() override
    {
        for (const std::string &f : made_)
            std::remove(f.c_str());
    }
    std::string file(const std::string &bytes)
    {
        char name[] = "/tmp/chart_test.XXXXXX";
        const int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
        made_.push_back(name);
        return name;
    }
    std::vector<std::string> made_;
};

TEST_F(Images, ToldByTheirFirstBytes)
{
    chart::Image image;
    std::string why;
    EXPECT_TRUE(chart::load(file(std::string("\x89PNG\r\n\x1a\n", 8) + "rest"), image, why));
    EXPECT_EQ(image.mime, "image/png");
    EXPECT_TRUE(chart::load(file("\xFF\xD8\xFF\xE0 JFIF"), image, why));
    EXPECT_EQ(image.mime, "image/jpeg");
    const std::string gif = file("GIF89a...");
    EXPECT_FALSE(chart::load(gif, image, why));
    EXPECT_EQ(why, gif + ": not a PNG or JPEG image");
    EXPECT_FALSE(chart::load(file(""), image, why));
    EXPECT_FALSE(chart::load("/nonexistent/scan.png", image, why));
    EXPECT_EQ(why.rfind("/nonexistent/scan.png: cannot be read", 0), 0u) << why;
    EXPECT_FALSE(chart::load("/tmp", image, why));
}

TEST_F(Images, TheUnderlayLandsOnItsBox)
{
    chart::Image image{"image/png", std::string("\x89PNG\r\n\x1a\n", 8) + "ab"};
    chart::Options o;
    o.underlay = &image;
    o.flowmax = 40;
    o.ratiomax = 3;
    const double box[4] = {5, 35, 1.2, 2.8};
    std::copy(box, box + 4, o.box);
    const std::string svg = draw(kPull, o);
    const auto img = elements(svg, "image", "underlay");
    ASSERT_EQ(img.size(), 1u);
    const Axes a{40, 3};
    EXPECT_NEAR(std::stod(img[0].at("x")), a.x(5), 0.006);
    EXPECT_NEAR(std::stod(img[0].at("width")), a.x(35) - a.x(5), 0.006);
    EXPECT_NEAR(std::stod(img[0].at("y")), a.y(2.8), 0.006);
    EXPECT_NEAR(std::stod(img[0].at("height")), a.y(1.2) - a.y(2.8), 0.006);
    EXPECT_EQ(img[0].at("preserveAspectRatio"), "none");
    EXPECT_EQ(img[0].at("xlink:href"), "data:image/png;base64,iVBORw0KGgphYg==");
    EXPECT_LT(svg.find("class=\"underlay\""), svg.find("class=\"grid\""));
    EXPECT_EQ(img[0].at("opacity"), "0.5");
    o.opacity = 0.8;
    EXPECT_EQ(elements(draw(kPull, o), "image", "underlay").at(0).at("opacity"), "0.8");
}

TEST_F(Images, Base64OfEachSizeModuloThree)
{
    const std::string png("\x89PNG\r\n\x1a\n", 8);
    const std::pair<std::string, std::string> cases[] = {{"", "iVBORw0KGgo="},
                                                         {"a", "iVBORw0KGgph"},
                                                         {"ab", "iVBORw0KGgphYg=="},
                                                         {"abc", "iVBORw0KGgphYmM="}};
    for (const auto &k : cases) {
        chart::Image image{"image/png", png + k.first};
        chart::Options o;
        o.underlay = &image;
        o.box[1] = 40, o.box[2] = 1, o.box[3] = 3;
        EXPECT_EQ(elements(draw(kPull, o), "image", "underlay").at(0).at("xlink:href"),
                  "data:image/png;base64," + k.second);
    }
}

} // namespace
