// The sweep's chart: what it draws, and where the values put it.
#include "chart.h"

#include <cmath>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <unistd.h>

namespace {

constexpr double L = 80, T = 30, W = 560, H = 400; // the plot's box

// A chart over a map on axes of flow 40 and ratio 3.
chart::Options onmap(const map::Map &m)
{
    chart::Options o;
    o.map = &m;
    o.flowmax = 40;
    o.ratiomax = 3;
    return o;
}

std::string draw(const std::vector<chart::Point> &pts, const chart::Options &o)
{
    FILE *f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    EXPECT_TRUE(chart::write(f, pts, o));
    std::rewind(f);
    std::string s;
    char b[4096];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, f)) > 0)
        s.append(b, n);
    std::fclose(f);
    return s;
}

// Each element of a kind (by its class), as its attributes.
using Attributes = std::map<std::string, std::string>;
std::vector<Attributes> elements(const std::string &svg, const std::string &tag,
                                 const std::string &cls)
{
    std::vector<Attributes> out;
    const std::regex element("<" + tag + " ([^>]*)>");
    const std::regex attribute("([A-Za-z:-]+)=\"([^\"]*)\"");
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

const std::vector<chart::Point> kPull = {
    {7.0, 1.62, 2500},  {10.3, 1.87, 3000}, {14.3, 2.13, 3500},
    {18.5, 2.32, 4000}, {22.0, 2.40, 4500}, {24.9, 2.41, 5000},
};

TEST(Chart, PointsGridAndTicks)
{
    const std::string svg = draw(kPull, chart::Options());
    const Axes a = axes(svg);
    EXPECT_EQ(a.xmax, 25);
    EXPECT_EQ(a.ymax, 2.6);
    const auto marks = elements(svg, "circle", "point");
    ASSERT_EQ(marks.size(), kPull.size());
    for (size_t i = 0; i < marks.size(); ++i) {
        EXPECT_NEAR(std::stod(marks[i].at("cx")), a.x(kPull[i].flow), 0.006);
        EXPECT_NEAR(std::stod(marks[i].at("cy")), a.y(kPull[i].ratio), 0.006);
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
    o.transparent = true;
    EXPECT_EQ(draw(kPull, o).find("fill=\"white\"/>"), std::string::npos);
}

TEST(Chart, PointsBeyondTheAxesAtTheEdgeMarkedAndNamed)
{
    chart::Options o;
    o.flowmax = 20;
    o.ratiomax = 2.2;
    std::vector<size_t> beyond;
    o.beyond = &beyond;
    const std::string svg = draw(kPull, o);
    EXPECT_EQ(beyond, (std::vector<size_t>{3, 4, 5}));
    const auto marks = elements(svg, "circle", "point");
    ASSERT_EQ(marks.size(), kPull.size());
    EXPECT_EQ(marks[5].at("cx"), "640.00");
    EXPECT_EQ(marks[5].at("cy"), "30.00");
    EXPECT_EQ(marks[3].at("cx"), "598.00"); // 18.5 is in, but 2.32 is over the top
    EXPECT_EQ(marks[3].at("cy"), "30.00");
    EXPECT_EQ(elements(svg, "circle", "beyond").size(), 3u);
    for (const auto &p : coordinates(elements(svg, "polyline", "line").at(0)["points"])) {
        EXPECT_LE(p.first, L + W);
        EXPECT_GE(p.second, T);
    }
}

TEST(Chart, LabelsThatWouldOverlapMoveOrStayOut)
{
    // Twenty points on one spot: a few labels around it, no two on the same place.
    std::vector<chart::Point> pts(20, {10.0, 2.00, 5000});
    const std::string svg = draw(pts, chart::Options());
    const auto labels = elements(svg, "text", "rpm");
    EXPECT_GE(labels.size(), 2u);
    EXPECT_LE(labels.size(), 5u);
    std::set<std::pair<std::string, std::string>> at;
    for (const auto &l : labels)
        EXPECT_TRUE(at.insert({l.at("x"), l.at("y")}).second);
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
    EXPECT_EQ(texts(svg, "speed-label"), (std::vector<std::string>{"100k rpm", "150k rpm"}));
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
    const std::string svg = draw({{2, 2.00, NAN}, {38, 2.00, NAN}}, o);
    const auto label = elements(svg, "text", "island-label");
    ASSERT_EQ(label.size(), 1u);
    const double base = std::stod(label[0].at("y")), line_y = Axes{40, 3}.y(2.0);
    EXPECT_FALSE(base - 7.5 < line_y && line_y < base + 2.5) << base;
}

TEST(Chart, OverAMapTheRpmLabelsKeepClearOfTheLine)
{
    // The line leaves the first point up and to the right, through where its label goes first:
    // over a map the label goes below; without one it stays where it always was.
    const std::vector<chart::Point> pts = {{10, 2.0, 3000}, {20, 2.2, 4000}};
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
    EXPECT_EQ(texts(draw({}, o), "island-label"), (std::vector<std::string>{"70%"}));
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
    const auto labels = elements(draw({}, o), "text", "island-label");
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_NE(labels[0].at("y"), labels[1].at("y"));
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
}

} // namespace
