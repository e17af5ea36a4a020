// The sweep's chart: its axes, ticks, labels and points, several lines and panels, the pull
// against engine speed, the underlay.
#include "chart/chart.h"
#include "chart/svg.h"
#include "chartsvg.h"
#include "table/format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <unistd.h>

namespace {

using namespace chartsvg;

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
    // Twelve points on one spot in the plot: five labels beside it, the rest further out, each
    // with a thin line to the point; no two on the same place.
    std::vector<chart::Point> pts(12, pt(10.0, 2.00, 5000));
    chart::Options o;
    o.flowmax = 20;
    o.ratiomax = 3;
    const std::string svg = draw(pts, o);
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

TEST(Chart, EveryLabelInsideItsPlotNoneInTheLegend)
{
    // A pull and speed lines that end at the plot's right edge, under the legend's first rows:
    // each rpm and speed label stays in the plot, beside its point or along its leader.
    map::Map m;
    addline(m, map::Kind::surge, 0, {{5, 1.4}, {12, 2.9}});
    for (double r : {1.6, 2.0, 2.4, 2.8})
        addline(m, map::Kind::speed, 40000 * r, {{5 + 5 * r, r}, {40, r - 0.05}});
    cli::Error e;
    ASSERT_TRUE(map::finish(m, e)) << e.message;
    std::vector<chart::Point> pts;
    for (int i = 0; i < 8; ++i)
        pts.push_back(pt(33 + i, 2.2 + 0.1 * i, 2500 + 500 * i));
    for (const map::Map *on :
         {static_cast<const map::Map *>(nullptr), static_cast<const map::Map *>(&m)}) {
        chart::Options o;
        o.map = on;
        o.flowmax = 40;
        o.ratiomax = 3;
        const std::string svg = draw(pts, o);
        size_t n = 0;
        for (const char *cls : {"rpm", "speed-label"}) {
            const auto at = elements(svg, "text", cls);
            const auto words = texts(svg, cls);
            ASSERT_EQ(at.size(), words.size());
            for (size_t i = 0; i < at.size(); ++i) {
                const double x = std::stod(at[i].at("x")), y = std::stod(at[i].at("y"));
                const double size = cls[0] == 'r' ? 12 : 10;
                const double w = 0.64 * size * static_cast<double>(words[i].size());
                const std::string anchor =
                    at[i].count("text-anchor") ? at[i].at("text-anchor") : "start";
                const double x0 = anchor == "start" ? x : anchor == "middle" ? x - w / 2 : x - w;
                EXPECT_GE(x0, L) << words[i];
                EXPECT_LE(x0 + w, L + W) << words[i];
                EXPECT_GE(y - 0.75 * size, T) << words[i];
                EXPECT_LE(y + 0.25 * size, T + H) << words[i];
                ++n;
            }
        }
        EXPECT_GE(n, on ? 12u : 8u);
    }
}

TEST(Chart, AFileFromAPipeIsNamedForWhatItIs)
{
    EXPECT_EQ(chart::filename("maps/a.csv", "map"), "maps/a.csv");
    EXPECT_EQ(chart::filename("-", "map"), "map from standard input");
    EXPECT_EQ(chart::filename("/dev/stdin", "table"), "table from standard input");
    EXPECT_EQ(chart::filename("/dev/fd/x1", "map"), "/dev/fd/x1"); // no descriptor
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_EQ(chart::filename("/dev/fd/" + std::to_string(fds[0]), "map"), "map from a pipe");
    EXPECT_EQ(chart::filename("/proc/self/fd/" + std::to_string(fds[0]), "map"), "map from a pipe");
    close(fds[0]);
    close(fds[1]);
    // A descriptor open on a file is named by the file's path.
    char name[] = "/tmp/chart_test.XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    char real[PATH_MAX];
    ASSERT_NE(realpath(name, real), nullptr);
    EXPECT_EQ(chart::filename("/dev/fd/" + std::to_string(fd), "map"), real);
    close(fd);
    std::remove(name);
    // The chart's note says so, not "/dev/fd/63".
    map::Map m = known();
    m.files = {"/dev/fd/" + std::to_string(fds[0])}; // closed now: no file behind it
    chart::Options o;
    o.map = &m;
    EXPECT_EQ(texts(draw(kPull, o), "title-note"),
              (std::vector<std::string>{"on a map from a pipe"}));
}

TEST(Chart, AboveItsBoundAChartIsThinnedToWhatItCanShow)
{
    // A sweep that goes over the map again and again, a point in surge every seventh: over
    // kAllPoints the
    // line is drawn where it inks a pixel no part before inked (covering the pixels the whole
    // line covers), every bad point has a mark of its verdict at its pixel, and the others a
    // sample of about kSampled.
    const map::Map m = known();
    std::vector<chart::Point> pts;
    const size_t n = chart::kAllPoints + 1000;
    for (size_t i = 0; i < n; ++i) {
        // A raster of 50 flows by 16 ratios, swept over and over.
        chart::Point p = pt(12 + 0.5 * static_cast<double>(i % 50),
                            1.55 + 0.05 * static_cast<double>(i / 50 % 16));
        p.verdict = i % 7 == 0 ? map::Verdict::surge : map::Verdict::ok;
        pts.push_back(p);
    }
    chart::Drawn d;
    const std::string svg = draw(pts, onmap(m), &d);
    EXPECT_EQ(d.thinned.points, n);
    EXPECT_EQ(d.thinned.bad + d.thinned.good, n);
    const auto marks = elements(svg, "g", "point");
    EXPECT_EQ(marks.size(), d.thinned.badmarked + d.thinned.goodmarked);
    EXPECT_LE(d.thinned.goodmarked, chart::kSampled + 1);
    EXPECT_GE(d.thinned.goodmarked, chart::kSampled / 2);
    std::set<std::pair<long, long>> surged;
    for (const auto &a : marks)
        if (a.at("data-verdict") == "surge")
            surged.insert({std::lround(std::floor(where(a).first)),
                           std::lround(std::floor(where(a).second))});
    const Axes a{40, 3};
    for (const chart::Point &p : pts) {
        if (p.verdict != map::Verdict::surge)
            continue;
        // (at its pixel, or the next one where the point is on a pixel's edge)
        const long x = std::lround(std::floor(a.x(p.flow))),
                   y = std::lround(std::floor(a.y(p.ratio)));
        size_t near = 0;
        for (long dx = -1; dx <= 1; ++dx)
            for (long dy = -1; dy <= 1; ++dy)
                near += surged.count({x + dx, y + dy});
        EXPECT_GE(near, 1u) << p.flow << " " << p.ratio;
    }
    // The pixels the whole line covers, each within a pixel of one the drawn runs cover.
    auto ink = [](std::set<std::pair<long, long>> &px, double x0, double y0, double x1, double y1) {
        const long steps = std::lround(std::ceil(2 * std::hypot(x1 - x0, y1 - y0))) + 1;
        for (long k = 0; k <= steps; ++k) {
            const double t = static_cast<double>(k) / static_cast<double>(steps);
            px.insert({std::lround(std::floor(x0 + (x1 - x0) * t)),
                       std::lround(std::floor(y0 + (y1 - y0) * t))});
        }
    };
    std::set<std::pair<long, long>> whole, drawn;
    for (size_t i = 1; i < pts.size(); ++i)
        ink(whole, a.x(pts[i - 1].flow), a.y(pts[i - 1].ratio), a.x(pts[i].flow),
            a.y(pts[i].ratio));
    size_t points = 0;
    for (const auto &line : elements(svg, "polyline", "line")) {
        const auto r = coordinates(line.at("points"));
        points += r.size();
        for (size_t i = 1; i < r.size(); ++i)
            ink(drawn, r[i - 1].first, r[i - 1].second, r[i].first, r[i].second);
    }
    EXPECT_EQ(points, d.thinned.line);
    EXPECT_LT(points, n / 2);
    for (const auto &p : whole) {
        bool near = false;
        for (long dx = -1; dx <= 1 && !near; ++dx)
            for (long dy = -1; dy <= 1 && !near; ++dy)
                near = drawn.count({p.first + dx, p.second + dy}) > 0;
        ASSERT_TRUE(near) << p.first << "," << p.second;
    }
    // At the bound, every point is drawn and marked.
    pts.resize(chart::kAllPoints);
    const std::string whole_chart = draw(pts, onmap(m), &d);
    EXPECT_EQ(d.thinned.points, 0u);
    EXPECT_EQ(elements(whole_chart, "g", "point").size(), pts.size());
    const auto lines = elements(whole_chart, "polyline", "line");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(coordinates(lines[0].at("points")).size(), pts.size());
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
    cli::Error e;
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

TEST(Chart, PanelsInRowsOfTwoEachOnItsOwnMapsAxes)
{
    // Flows to 45 on the first map, to 60 on the second (its island); ratios to 2.6 on the
    // first, to 2.8 on the third (its island), to the limit its options give on the second.
    const map::Map small = known(),
                   large = flat({island(70, {{20, 1.6}, {60, 1.6}, {40, 2.4}})}, 300000),
                   tiny = flat({island(72, {{12, 1.6}, {30, 1.6}, {20, 2.8}})});
    std::vector<chart::Point> over = kPull;
    over[5].ratio = 9; // beyond its panel's axes, which are given
    std::vector<chart::Panel> panels(3);
    panels[0].lines = {{"a.csv", "", kPull}};
    panels[0].options.map = &small;
    panels[0].options.flowname = "Corrected flow, kg/min at 25 C, 100 kPa";
    panels[0].options.title = "candidate A";
    panels[1].lines = {{"b.csv", "", kPull}, {"c.csv", "", over}};
    panels[1].options.map = &large;
    panels[1].options.flowname = "Corrected flow, lb/min";
    panels[1].options.title = "candidate B";
    panels[1].options.ratiomax = 3;
    panels[2].lines = {{"d.csv", "", kPull}};
    panels[2].options.map = &tiny;
    panels[2].options.title = "candidate C";
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const chart::Drawn d = chart::write(f, panels);
    EXPECT_TRUE(d.ok);
    const std::string svg = read(f);
    const std::string single = draw(kPull, onmap(small));
    const auto root = elements(svg, "svg", ""), one = elements(single, "svg", "");
    ASSERT_EQ(root.size(), 1u);
    ASSERT_EQ(one.size(), 1u);
    // Two columns, two rows: each cell as large as the chart of one map, and a line more for
    // its note; drawn at its size (the view box is the canvas), text at the chart's size.
    const double cw = std::stod(one[0].at("width")), ch = std::stod(one[0].at("height"));
    EXPECT_EQ(std::stod(root[0].at("width")), 2 * cw);
    EXPECT_EQ(std::stod(root[0].at("height")), 2 * (ch + 20));
    EXPECT_EQ(root[0].at("viewBox"), "0 0 " + root[0].at("width") + " " + root[0].at("height"));
    EXPECT_EQ(root[0].at("font-size"), one[0].at("font-size"));
    // Each panel's axes in its own cell, on its own map's flows and its own ratio limit.
    const auto xs = elements(svg, "line", "axis-x"), ys = elements(svg, "line", "axis-y");
    ASSERT_EQ(xs.size(), 3u);
    ASSERT_EQ(ys.size(), 3u);
    const double cells[3][2] = {{0, 0}, {cw, 0}, {0, ch + 20}};
    for (size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(std::stod(xs[n].at("x1")), L + cells[n][0]) << n;
        EXPECT_EQ(std::stod(xs[n].at("y1")), T + H + cells[n][1]) << n;
    }
    EXPECT_EQ(xs[0].at("data-max"), "45");
    EXPECT_EQ(xs[1].at("data-max"), "60");
    EXPECT_EQ(xs[2].at("data-max"), "45"); // its speed lines' ends
    EXPECT_EQ(ys[0].at("data-max"), "2.6");
    EXPECT_EQ(ys[1].at("data-max"), "3");
    EXPECT_EQ(ys[2].at("data-max"), "2.8");
    EXPECT_EQ(texts(svg, "panel-note"),
              std::vector<std::string>(3, "on the flow and ratio axes of its own map"));
    EXPECT_TRUE(texts(single, "panel-note").empty());
    EXPECT_EQ(texts(svg, "name-x"),
              (std::vector<std::string>{panels[0].options.flowname, panels[1].options.flowname,
                                        "Corrected flow, lb/min"}));
    EXPECT_EQ(texts(svg, "title"),
              (std::vector<std::string>{"candidate A", "candidate B", "candidate C"}));
    // Each map in its own panel, clipped to its box.
    const auto speeds = elements(svg, "polyline", "speed");
    ASSERT_EQ(speeds.size(), 6u);
    const std::regex clip("url\\(#([^)]*)\\)");
    std::vector<std::string> clips;
    for (std::sregex_iterator i(svg.begin(), svg.end(), clip), end; i != end; ++i)
        clips.push_back((*i)[1]);
    EXPECT_EQ(std::set<std::string>(clips.begin(), clips.end()),
              (std::set<std::string>{"plot", "plot-2", "plot-3"}));
    EXPECT_EQ(texts(svg, "speed-label"),
              (std::vector<std::string>{"150k rpm", "100k rpm", "300k rpm", "200k rpm", "150k rpm",
                                        "100k rpm"}));
    const auto clipboxes = elements(svg, "rect", "");
    EXPECT_EQ(std::stod(clipboxes[1].at("x")), L + cw);
    EXPECT_EQ(std::stod(clipboxes[2].at("y")), T + ch + 20);
    const auto lines = elements(svg, "polyline", "line");
    ASSERT_EQ(lines.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const auto first = coordinates(lines[i].at("points")).at(0);
        EXPECT_EQ(first.first >= cw, i == 1 || i == 2) << i; // b's and c's in the second
        EXPECT_EQ(first.second >= ch, i == 3) << i;          // d's in the second row
    }
    // The point beyond is named by its line counted through the panels: c.csv is the third.
    EXPECT_EQ(d.beyond, (std::vector<chart::Which>{{2, 5}}));
    EXPECT_EQ(texts(svg, "legend")[0], "a.csv");
}

TEST(RpmChart, ThePullAgainstEngineSpeedInPanelsOnOneAxis)
{
    std::vector<chart::Point> pts = kPull;
    const map::Verdict verdicts[] = {map::Verdict::surge, map::Verdict::ok,
                                     map::Verdict::ok,    map::Verdict::ok,
                                     map::Verdict::choke, map::Verdict::overspeed};
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto k = static_cast<double>(i);
        pts[i].presout = 8 + 2 * k;
        pts[i].presman = 7 + 2 * k;
        pts[i].massflow = 7 + 4 * k;
        pts[i].voleff = 82 + k;
        pts[i].compreff = 66 + k;
        pts[i].mapeff = 70 + k / 2;
        pts[i].tempman = 150 + 10 * k;
        pts[i].surge = -0.5 + 10 * k;
        pts[i].choke = 30 - 8 * k;
        pts[i].verdict = verdicts[i];
    }
    pts[3].voleff = NAN; // a gap in its line
    // Without a map: no margins, no map efficiency; the power only where a point has one.
    const struct {
        bool onmap, power;
        std::vector<std::string> panels;
    } cases[] = {
        {false,
         false,
         {"Pressure, psig", "Mass flow, lb/min", "Efficiency, %",
          "Manifold temperature, \xC2\xB0"
          "F"}},
        {false,
         true,
         {"Pressure, psig", "Mass flow, lb/min", "Efficiency, %",
          "Manifold temperature, \xC2\xB0"
          "F",
          "Power, hp"}},
        {true,
         false,
         {"Pressure, psig", "Mass flow, lb/min", "Efficiency, %",
          "Manifold temperature, \xC2\xB0"
          "F",
          "Surge margin, %", "Choke margin, %"}},
    };
    const map::Map m = known();
    for (const auto &k : cases) {
        std::vector<chart::Point> these = pts;
        if (!k.onmap)
            for (chart::Point &p : these)
                p.mapeff = p.surge = p.choke = NAN, p.verdict = map::Verdict::none;
        if (k.power)
            these[2].hp = 180;
        chart::Options o;
        o.map = k.onmap ? &m : nullptr;
        o.title = "pull.csv";
        const std::string svg = drawrpm(these, o);
        std::vector<std::string> names;
        for (const auto &p : elements(svg, "g", "panel"))
            names.push_back(p.at("data-name"));
        EXPECT_EQ(names, k.panels);
        EXPECT_EQ(texts(svg, "title"), (std::vector<std::string>{"pull.csv"}));
        // One rpm axis, the first and last points off its ends.
        const auto xs = elements(svg, "line", "axis-x");
        ASSERT_EQ(xs.size(), k.panels.size());
        const double x0 = std::stod(xs[0].at("data-min")), x1 = std::stod(xs[0].at("data-max"));
        EXPECT_LT(x0, 2500);
        EXPECT_GT(x1, 5000);
        for (const auto &ax : xs)
            EXPECT_EQ(std::make_pair(ax.at("data-min"), ax.at("data-max")),
                      std::make_pair(xs[0].at("data-min"), xs[0].at("data-max")));
        // Each value where its rpm and its panel's axis put it, marked by its point's verdict
        // and with the map chart's figures under the pointer; inside its axis, and off its
        // ends where the axis is from the values (the efficiencies, the temperature) or holds
        // zero with a line (the margins).
        const auto ys = elements(svg, "line", "axis-y");
        ASSERT_EQ(ys.size(), k.panels.size());
        std::vector<double> lows(ys.size(), HUGE_VAL), highs(ys.size(), -HUGE_VAL);
        size_t n = 0;
        const std::regex value("<g class=\"value\" ([^>]*)><title>([^<]*)</title>([^\n]*)</g>");
        for (std::sregex_iterator e(svg.begin(), svg.end(), value), end; e != end; ++e, ++n) {
            const Attributes v = elements("<g " + (*e)[1].str() + ">", "g", "").at(0);
            const size_t panel = std::stoul(v.at("data-panel"));
            const auto &y = ys.at(panel);
            const double lo = std::stod(y.at("data-min")), hi = std::stod(y.at("data-max"));
            const double rpm = std::stod(v.at("data-rpm")), at = std::stod(v.at("data-value"));
            const std::pair<double, double> xy = where(v);
            EXPECT_NEAR(xy.first, L + (rpm - x0) / (x1 - x0) * W, 0.006);
            EXPECT_NEAR(xy.second,
                        std::stod(y.at("y1")) -
                            (at - lo) / (hi - lo) * (std::stod(y.at("y1")) - std::stod(y.at("y2"))),
                        0.006);
            EXPECT_TRUE(lo <= at && at <= hi);
            lows[panel] = std::min(lows[panel], at);
            highs[panel] = std::max(highs[panel], at);
            const size_t i = std::stoul(v.at("data-i"));
            ASSERT_LT(i, these.size());
            EXPECT_EQ(v.at("data-verdict"), map::verdictname(these[i].verdict));
            EXPECT_EQ((*e)[3].str(), chart::mark(these[i].verdict, "#c00")) << i;
            const std::string title = (*e)[2];
            EXPECT_NE(title.find(format::fixed(rpm, 0) + " rpm"), std::string::npos) << title;
            if (k.onmap) {
                EXPECT_NE(title.find(std::string("verdict ") + v.at("data-verdict")),
                          std::string::npos)
                    << title;
            }
        }
        // discharge, manifold, mass flow, volumetric (one gap), compressor, temperature;
        // the map's efficiency and the margins; the power.
        EXPECT_EQ(n, 6u * 6u - 1u + (k.onmap ? 3 * 6u : 0u) + (k.power ? 1u : 0u));
        for (size_t p = 0; p < ys.size(); ++p) {
            const double lo = std::stod(ys[p].at("data-min")), hi = std::stod(ys[p].at("data-max"));
            const bool fromzero = k.panels[p].rfind("Pressure", 0) == 0 ||
                                  k.panels[p].rfind("Mass", 0) == 0 ||
                                  k.panels[p].rfind("Power", 0) == 0;
            if (fromzero)
                EXPECT_EQ(lo, 0) << k.panels[p];
            else
                EXPECT_LT(lo, lows[p]) << k.panels[p];
            EXPECT_GT(hi, highs[p]) << k.panels[p];
        }
        EXPECT_EQ(elements(svg, "line", "zero").size(), k.onmap ? 2u : 0u);
        const auto ve = elements(svg, "polyline", "figure");
        EXPECT_EQ(
            std::count_if(ve.begin(), ve.end(),
                          [](const Attributes &a) { return a.at("data-figure") == "volumetric"; }),
            2); // broken at the gap
    }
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
