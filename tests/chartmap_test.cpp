// The sweep's chart on a compressor map: the map's lines and names where its values put them,
// open islands, tip speeds, efficiencies at points, lines made from the speed lines' ends.
#include "chart/chart.h"
#include "chart/mapdraw.h"
#include "chartsvg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

using namespace chartsvg;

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
        addline(m, k, v, std::move(pts));
    };
    line(map::Kind::surge, 0, {{5, 1.5}, {10, 2.5}});
    line(map::Kind::island, 70, {{20, 1.8}, {25, 1.8}, {30, 2.0}, {25, 2.2}, {20, 2.2}});
    cli::Error e;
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
    cli::Error e;
    ASSERT_TRUE(map::finish(m, e)) << e.message;
    const chart::Options o = onmap(m);
    EXPECT_EQ(texts(draw(std::vector<chart::Point>{}, o), "island-label"),
              (std::vector<std::string>{"70%"}));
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

TEST(Chart, SpeedLinesAlongTheirCurvesNamedAtTheirChokeEnds)
{
    // Each speed line drawn in the order the map puts its points along the curve, from the
    // surge end, whatever order the file listed them in: a point appended at the end lands
    // in its place. Its name at its choke end, inside the plot.
    map::Map m;
    auto line = [&](map::Kind k, double v, std::vector<map::Pt> pts) {
        addline(m, k, v, std::move(pts));
    };
    line(map::Kind::surge, 0, {{5, 1.5}, {10, 2.5}});
    line(map::Kind::speed, 120400, {{10, 1.5}, {30, 1.6}, {35, 1.4}, {33, 1.2}});
    line(map::Kind::speed, 126000, {{12, 1.8}, {36, 1.9}, {24, 1.95}});
    cli::Error e;
    ASSERT_TRUE(map::finish(m, e)) << e.message;
    const std::string svg = draw(kPull, onmap(m));
    const auto speeds = elements(svg, "polyline", "speed");
    ASSERT_EQ(speeds.size(), 2u);
    const Axes a{40, 3};
    for (size_t k = 0; k < 2; ++k) {
        const auto got = coordinates(speeds[k].at("points"));
        const std::vector<map::Pt> &want = m.speeds[k].pts;
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, a.x(want[i].flow), 0.006);
            EXPECT_NEAR(got[i].second, a.y(want[i].ratio), 0.006);
        }
    }
    const auto top = coordinates(speeds[1].at("points"));
    ASSERT_EQ(top.size(), 3u);
    EXPECT_NEAR(top[1].first, a.x(24), 0.006); // the appended point, between the others
    // The name of the top line just right of its choke end (36 at 1.9).
    const auto names = elements(svg, "text", "speed-label");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NEAR(std::stod(names[0].at("x")), a.x(36) + 4, 0.006);
    EXPECT_NEAR(std::stod(names[0].at("y")), a.y(1.9) + 4, 0.006);
    EXPECT_EQ(texts(svg, "speed-label"), (std::vector<std::string>{"126k rpm", "120.4k rpm"}));
}

TEST(Chart, AnOpenIslandsClosingSegmentIsDashed)
{
    // A U left open at the top: finish() closes it from its last point to its first.
    const std::vector<map::Pt> u = {{20, 2.4}, {20, 2.2}, {20, 2.0}, {20, 1.8},
                                    {20, 1.6}, {30, 1.6}, {40, 1.6}, {40, 1.8},
                                    {40, 2.0}, {40, 2.2}, {40, 2.4}};
    map::Map m =
        flat({island(70, u), island(66, {{15, 1.55}, {45, 1.55}, {45, 2.45}, {15, 2.45}})});
    ASSERT_EQ(m.islands.size(), 2u);
    ASSERT_EQ(m.islands[1].closing, 10); // the 70 % one, by efficiency second
    ASSERT_EQ(m.islands[0].closing, -1);
    const Axes a{40, 3};
    // The outline drawn solid runs from the far end of the closing segment round to its near
    // end: for the last segment, as digitised; for one inside, from the point after it.
    std::vector<map::Pt> turned(u.begin() + 5, u.end());
    turned.insert(turned.end(), u.begin(), u.begin() + 5);
    const struct {
        int closing;
        std::vector<map::Pt> open;
        map::Pt from, to;
    } cases[] = {{10, u, {40, 2.4}, {20, 2.4}}, {4, turned, {20, 1.6}, {30, 1.6}}};
    for (const auto &k : cases) {
        m.islands[1].closing = k.closing;
        const std::string svg = draw(kPull, onmap(m));
        const auto closed = elements(svg, "polygon", "island");
        ASSERT_EQ(closed.size(), 1u);
        EXPECT_EQ(closed[0].at("data-eff"), "66");
        const auto open = elements(svg, "polyline", "island");
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0].at("data-eff"), "70");
        EXPECT_EQ(open[0].count("stroke-dasharray"), 0u);
        const auto got = coordinates(open[0].at("points"));
        ASSERT_EQ(got.size(), k.open.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, a.x(k.open[i].flow), 0.006) << k.closing << " " << i;
            EXPECT_NEAR(got[i].second, a.y(k.open[i].ratio), 0.006) << k.closing << " " << i;
        }
        const auto closing = elements(svg, "line", "island-closing");
        ASSERT_EQ(closing.size(), 1u);
        EXPECT_EQ(closing[0].count("stroke-dasharray"), 1u);
        EXPECT_NEAR(std::stod(closing[0].at("x1")), a.x(k.from.flow), 0.006);
        EXPECT_NEAR(std::stod(closing[0].at("y1")), a.y(k.from.ratio), 0.006);
        EXPECT_NEAR(std::stod(closing[0].at("x2")), a.x(k.to.flow), 0.006);
        EXPECT_NEAR(std::stod(closing[0].at("y2")), a.y(k.to.ratio), 0.006);
        const auto legend = texts(svg, "legend");
        EXPECT_NE(std::find(legend.begin(), legend.end(), "island, gap closed"), legend.end());
    }
    // Closed islands only: no closing and no row for it.
    const map::Map shut = flat({island(70, {{20, 1.6}, {40, 1.6}, {40, 2.4}, {20, 2.4}})});
    const std::string svg = draw(kPull, onmap(shut));
    EXPECT_TRUE(elements(svg, "line", "island-closing").empty());
    const auto legend = texts(svg, "legend");
    EXPECT_EQ(std::find(legend.begin(), legend.end(), "island, gap closed"), legend.end());
}

TEST(Chart, TipSpeedsInMetresASecond)
{
    const map::Map m = flat({}, 315, true);
    ASSERT_TRUE(m.tipspeeds);
    std::vector<chart::Point> pts = kPull;
    pts[0].shaft = 297.6;
    const std::string svg = draw(pts, onmap(m));
    EXPECT_EQ(texts(svg, "speed-label"), (std::vector<std::string>{"315 m/s", "210 m/s"}));
    const auto legend = texts(svg, "legend");
    EXPECT_NE(std::find(legend.begin(), legend.end(), "tip speed line, m/s"), legend.end());
    EXPECT_NE(svg.find("\ntip speed 298 m/s</title>"), std::string::npos);
    EXPECT_EQ(svg.find(" rpm\n"), svg.find("2500 rpm\n") + 4); // no shaft in rpm
    EXPECT_EQ(chart::speedname(168.25, true), "168.3 m/s");
    // With a wheel they are rpm.
    map::Map wheel;
    map::Line l;
    l.kind = map::Kind::speed;
    l.value = 315;
    l.tip = true;
    l.pts = {{10, 1.5}, {40, 1.5}};
    wheel.lines = {l};
    l.kind = map::Kind::surge;
    l.tip = false;
    l.pts = {{10, 1.5}, {12, 2}};
    wheel.lines.push_back(l);
    wheel.wheel = 50;
    cli::Error e;
    ASSERT_TRUE(map::finish(wheel, e)) << e.message;
    const std::string rpm = draw(kPull, onmap(wheel));
    EXPECT_EQ(texts(rpm, "speed-label"), (std::vector<std::string>{"120.3k rpm"}));
    const auto named = texts(rpm, "legend");
    EXPECT_NE(std::find(named.begin(), named.end(), "speed line, shaft rpm"), named.end());
}

TEST(Chart, EfficienciesAtPointsAsDotsWithTheirWholePercent)
{
    map::Map m;
    map::Line s;
    s.kind = map::Kind::speed;
    s.value = 100000;
    s.pts = {{10, 1.5, 62.4}, {20, 1.55, 71.5}, {30, 1.5, 68}, {50, 1.4, 60}}; // 50: off the axis
    m.lines.push_back(s);
    s.value = 150000;
    s.pts = {{15, 2.0, 65}, {25, 2.1, 74.49}, {35, 2.0, 66}};
    m.lines.push_back(s);
    cli::Error e;
    ASSERT_TRUE(map::finish(m, e)) << e.message;
    ASSERT_TRUE(m.pointeffs);
    const std::string svg = draw(kPull, onmap(m));
    const auto dots = elements(svg, "circle", "eff-point");
    std::vector<std::string> effs;
    for (const auto &d : dots)
        effs.push_back(d.at("data-eff"));
    EXPECT_EQ(effs, (std::vector<std::string>{"62.4", "71.5", "68", "65", "74.49", "66"}));
    const Axes a{40, 3};
    EXPECT_NEAR(std::stod(dots[1].at("cx")), a.x(20), 0.006);
    EXPECT_NEAR(std::stod(dots[1].at("cy")), a.y(1.55), 0.006);
    auto labels = texts(svg, "eff-label");
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<std::string>{"62", "65", "66", "68", "72", "74"}));
    EXPECT_NE(svg.find("<title>71.5 % at 100k rpm</title>"), std::string::npos);
    const auto legend = texts(svg, "legend");
    EXPECT_NE(std::find(legend.begin(), legend.end(), "efficiency % at a point"), legend.end());
    EXPECT_EQ(std::find(legend.begin(), legend.end(), "island, efficiency %"), legend.end());
    // A map of islands has no such marks.
    const std::string islands = draw(kPull, onmap(known()));
    EXPECT_TRUE(elements(islands, "circle", "eff-point").empty());
}

TEST(Chart, LinesMadeFromTheSpeedLinesEndsAreDrawnAsMade)
{
    // known() has its own surge line and a choke line made of the speed lines' ends; flat()
    // has neither.
    const struct {
        map::Map m;
        const char *surge, *choke; // where each is from
    } cases[] = {{known(), "map", "speed lines"}, {flat({}), "speed lines", "speed lines"}};
    for (const auto &k : cases) {
        const std::string svg = draw(kPull, onmap(k.m));
        const auto legend = texts(svg, "legend");
        for (const char *kind : {"surge", "choke"}) {
            const bool made =
                std::string(kind == std::string("surge") ? k.surge : k.choke) != "map";
            const auto line = elements(svg, "polyline", kind);
            ASSERT_EQ(line.size(), 1u) << kind;
            EXPECT_EQ(line[0].at("data-from"), made ? "speed lines" : "map") << kind;
            // A made line is grey and dotted; the map's own are black.
            EXPECT_EQ(line[0].at("stroke"), made ? "#777" : "black") << kind;
            if (made) {
                EXPECT_EQ(line[0].at("stroke-dasharray"), "0.5 4") << kind;
            }
            const std::string row = std::string(kind) + " line" + (made ? ", made" : "");
            EXPECT_NE(std::find(legend.begin(), legend.end(), row), legend.end()) << row;
        }
    }
}

} // namespace
