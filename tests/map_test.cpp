// The compressor map: its files, its axis, and what it says of a point.
#include "map/map.h"
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {

// A folder of map files for one test, gone after it.
class Files : public ::testing::Test {
  protected:
    // gtest skips the test body when an ASSERT fails here, but still runs TearDown, so TearDown
    // has to cope with an empty dir_ and an empty made_.
    void SetUp() override
    {
        // mkdtemp writes the folder's real name over the six X's, so the template has to be a
        // writable array and not a pointer to a literal.
        char tmpl[] = "/tmp/map_test.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override
    {
        // rmdir takes away an empty folder only, so the files go first. Whatever a test creates
        // without file() has to be pushed onto made_ by hand, as the FIFO test does.
        for (const std::string &f : made_)
            std::remove(f.c_str());
        rmdir(dir_.c_str());
    }
    // The name matters as much as the text: a file of bare X,Y pairs gets its dataset from its
    // file name, so "150 krpm.csv" is a speed line. A name with a slash needs its subfolder made
    // beforehand.
    std::string file(const std::string &name, const std::string &text)
    {
        const std::string path = dir_ + "/" + name;
        // Binary mode keeps the CR, CR LF and byte-order marks under test as written. The stream
        // is a temporary, so it is flushed and closed at the end of this statement, before the
        // path can be read.
        std::ofstream(path, std::ios::binary) << text;
        made_.push_back(path);
        return path;
    }
    std::string dir_;
    std::vector<std::string> made_;
};

// An axis equal to the calculator's own, on which a flow of 10 lb/min stays 10, so tests can give
// flows directly in the made-up map's numbers. The check is an EXPECT because gtest's ASSERT
// macros cannot be used in a function that returns a value.
map::Axis plain(int turbos = 1)
{
    map::Axis a;
    a.unit = map::Unit::lbmin;
    EXPECT_TRUE(map::reference("545R,13.949psia", a.ref));
    a.turbos = turbos;
    return a;
}

// A made-up map whose answers are known exactly, on lb/min at the calculator's own reference:
// surge from (10, 1.5) to (20, 2.5); flat speed lines of 100k, 150k and 200k rpm at ratios 1.5,
// 2.0 and 2.5 (no choke dataset: the choke line runs through their ends at 40, 45 and 50 lb/min);
// a 70% island from 20 to 40 lb/min and 1.6 to 2.4, and a 75% island shaped like a C, open to
// the right, whose notch is 27 to 35 lb/min at ratios 1.9 to 2.1.
const char *const kLongMap = "# map-unit: lb/min\n"
                             "# map-ref: 545R,13.949psia\n"
                             "kind,label,flow,ratio\n"
                             "surge,,20,2.5\n" // digitised from high ratio to low
                             "surge,,15,2.0\n"
                             "surge,,10,1.5\n"
                             "speed,200000,50,2.5\n"
                             "speed,200000,20,2.5\n"
                             "speed,100k,10,1.5\n"
                             "speed,100k,40,1.5\n"
                             "speed,150000 rpm,15,2.0\n"
                             "speed,150000 rpm,45,2.0\n"
                             "island,70,20,1.6\n"
                             "island,70,40,1.6\n"
                             "island,70,40,2.4\n"
                             "island,70,20,2.4\n"
                             "island,75%,25,1.8\n"
                             "island,75%,35,1.8\n"
                             "island,75%,35,1.9\n"
                             "island,75%,27,1.9\n"
                             "island,75%,27,2.1\n"
                             "island,75%,35,2.1\n"
                             "island,75%,35,2.2\n"
                             "island,75%,25,2.2\n";

class Known : public Files {
  protected:
    void SetUp() override
    {
        Files::SetUp();
        cli::Error e;
        ASSERT_TRUE(map::read(file("made-up.csv", kLongMap), m_, e)) << e.message;
        ASSERT_TRUE(map::finish(m_, e)) << e.message;
    }
    map::Map m_;
};

TEST_F(Known, EachFigureWhereItIsKnownExactly)
{
    // Both margins are per cent figures at the point's own ratio: surge is (w - surge flow) / w,
    // choke is (choke flow - w) / choke flow. At (30, 1.7) the surge line is at 12 and the choke
    // line at 42, which gives 18/30 = 60.0 and 12/42 = 28.6. A point past a line gets a negative
    // margin.
    struct Case {
        double w, ratio;
        const char *surge, *choke, *speed, *eff, *island, *verdict;
    } cases[] = {
        // On the surge line: margin 0, on the 150k line, outside the islands.
        {15, 2.0, "0.0", "66.7", "150000", "", "<70", "ok"},
        {18, 2.0, "16.7", "60.0", "150000", "", "<70", "ok"},
        // Between two speed lines, inside the 70% island and 0.1 of the ratio span from its
        // edge and from the 75% one's.
        {30, 1.7, "60.0", "28.6", "120000", "72.5", "70-75", "ok"},
        // In the C's notch: inside the 70% island, outside the 75% one (a convex hull would
        // put it inside), 0.25 of the flow span from the one and 0.075 from the other.
        {30, 2.0, "50.0", "33.3", "150000", "73.8", "70-75", "ok"},
        // In the C's spine: inside the highest island.
        {26, 2.0, "42.3", "42.2", "150000", "75.0", ">=75", "ok"},
        // Left of surge, and below the only speed line that reaches its flow.
        {12, 2.0, "-25.0", "73.3", "", "", "<70", "surge"},
        {8, 1.6, "-37.5", "80.5", "", "", "<70", "surge"},
        // Right of the choke line built from the speed lines' ends.
        {48, 2.25, "63.5", "-1.1", "", "", "<70", "choke"},
        // Above the top speed line where it reaches the point's flow (and above the surge
        // line's range of ratios: overspeed comes first).
        {30, 2.6, "", "", "", "", "<70", "overspeed"},
        // Below the surge line's range of ratios.
        {30, 1.2, "", "", "", "", "<70", "off-map"},
    };
    // Between two islands the efficiency is weighted by the distance to each edge, with flow
    // measured against the map's span of 40 lb/min and ratio against its span of 1.0. In the notch
    // at (30, 2.0) that is 70 + 5 * 0.25 / (0.25 + 0.075) = 73.85, written 73.8. Inside the
    // highest island there is nothing to climb to, so its own value stands.
    for (const Case &c : cases) {
        // The three-argument place() takes the flow already on the map's axis; no unit, reference
        // or number of turbos comes into it. Comparing the written cells tests the rounding along
        // with the figures.
        const map::Written f = map::cells(map::place(m_, c.w, c.ratio));
        SCOPED_TRACE(std::to_string(c.w) + ", " + std::to_string(c.ratio));
        EXPECT_EQ(f.surge_margin, c.surge);
        EXPECT_EQ(f.choke_margin, c.choke);
        EXPECT_EQ(f.speed, c.speed);
        EXPECT_EQ(f.mapeff, c.eff);
        EXPECT_EQ(f.island, c.island);
        EXPECT_EQ(f.verdict, c.verdict);
    }
}

TEST_F(Known, OffMapWhereNoSpeedLineReaches)
{
    // Within the surge line's ratios but at a flow past every speed line's end.
    map::Map m;
    cli::Error e;
    ASSERT_TRUE(map::read(file("m.csv", "kind,label,flow,ratio\nsurge,,10,1.5\nsurge,,20,2.5\n"
                                        "speed,100k,10,1.5\nspeed,100k,20,1.6\n"
                                        "choke,,60,1.2\nchoke,,60,3\n"),
                          m, e));
    ASSERT_TRUE(map::finish(m, e)) << e.message;
    EXPECT_EQ(map::place(m, 30, 2.0).verdict, map::Verdict::offmap);
    EXPECT_EQ(map::place(m, 15, 1.55).verdict, map::Verdict::ok);
}

TEST_F(Known, ASpeedShowsAllItsDigits)
{
    // A speed line of 2^1000 rpm: every one of its 302 digits, not the first 63.
    map::Map m;
    cli::Error e;
    ASSERT_TRUE(map::read(file("m.csv", "kind,label,flow,ratio\nsurge,,10,1.5\nsurge,,20,2.5\n"
                                        "speed,1.0715086071862673e301,10,2.0\n"
                                        "speed,1.0715086071862673e301,40,2.0\n"),
                          m, e))
        << e.message;
    ASSERT_TRUE(map::finish(m, e)) << e.message;
    EXPECT_EQ(map::cells(map::place(m, 15, 2.0)).speed,
              "107150860718626732094842504906000181056140481170553360744375038837035105112493612"
              "249319837881569585812759467291755314682518714528569231404359845775746985748039345"
              "677748242309854210746050623711418779541821530464749835819412673987675591655439460"
              "77062914571196477686542167660429831652624386837205668069376");
}

TEST_F(Known, TheSurgeLineOrderedByRatioAndTheChokeFromTheEnds)
{
    // The file lists surge from high ratio to low and the 200k line before the 100k one, so these
    // checks fail if finish() keeps the file's order. The sizes are ASSERTs because the indexing
    // after them would run off a shorter vector.
    ASSERT_EQ(m_.surge.pts.size(), 3u);
    EXPECT_EQ(m_.surge.pts.front().ratio, 1.5);
    EXPECT_EQ(m_.surge.pts.back().ratio, 2.5);
    // chokegiven tells a digitised choke line from one made of the speed lines' highest-flow ends,
    // here (40, 1.5), (45, 2.0) and (50, 2.5).
    EXPECT_FALSE(m_.chokegiven);
    ASSERT_EQ(m_.choke.pts.size(), 3u);
    EXPECT_EQ(m_.choke.pts[0].flow, 40);
    EXPECT_EQ(m_.choke.pts[1].flow, 45);
    EXPECT_EQ(m_.choke.pts[2].flow, 50);
    ASSERT_EQ(m_.speeds.size(), 3u);
    EXPECT_EQ(m_.speeds[0].value, 100000);
    EXPECT_EQ(m_.speeds[2].value, 200000);
    EXPECT_EQ(m_.unit, map::Unit::lbmin);
    EXPECT_EQ(m_.ref.rankine, 545);
}

TEST_F(Known, FromTheCsvCellsAndTwoTurbosHalveTheFlow)
{
    const map::Written one = map::cells(map::place(m_, plain(1), 40.0, 2.0));
    // The flow is shared between the turbos before the map is read: 40 lb/min for two is 20 each,
    // and against a surge flow of 15 at ratio 2.0 the margin is 5/20 = 25.0. Taken whole, the same
    // 40 would give 62.5.
    const map::Written two = map::cells(map::place(m_, plain(2), 40.0, 2.0));
    EXPECT_EQ(one.mapflow, "40.000");
    EXPECT_EQ(two.mapflow, "20.000");
    EXPECT_EQ(two.surge_margin, "25.0");
    // Figures that are no numbers say nothing.
    for (const double x : {HUGE_VAL, -HUGE_VAL, static_cast<double>(NAN)}) {
        EXPECT_EQ(map::cells(map::place(m_, plain(), x, 2.0)).verdict, "");
        EXPECT_EQ(map::cells(map::place(m_, plain(), 40.0, x)).mapflow, "");
    }
}

// The calculator's corrected flow of 10 lb/min (545 R, 13.949 psia) on other axes, with what a
// peer's mistake would give instead.
TEST(Axis, ConversionTable)
{
    // A mass flow is scaled by the ratio of reference pressures and by the square root of the
    // inverse ratio of reference temperatures: twice 13.949 psia turns 10 into 20, four times 545
    // R turns it into 5. For a volume flow the density at the reference cancels the pressure and
    // leaves the root of the temperature: cfm at 60 F is 144.562 * sqrt(519.67 / 545) = 141.163.
    struct Case {
        const char *unit, *ref;
        double want, wrong; // wrong: what the mistake named gives
        const char *mistake;
    } cases[] = {
        {"lb/min", "545R,13.949psia", 10, 10, "none"},
        {"lb/min", "545R,27.898psia", 20, 5, "pressure correction inverted"},
        {"lb/min", "2180R,13.949psia", 5, 20, "temperature correction inverted"},
        {"kg/min", "545R,13.949psia", 4.5359237, 22.046226, "kg/min factor inverted"},
        {"kg/s", "545R,13.949psia", 0.07559872833, 4.5359237, "kg/s taken as kg/min"},
        {"cfm", "545R,13.949psia", 144.5623342, 10, "cfm taken as lb/min"},
        {"m3/min", "545R,13.949psia", 4.093549442, 0.06822582404, "m3/min taken as m3/s"},
        {"m3/s", "545R,13.949psia", 0.06822582404, 4.093549442, "m3/s taken as m3/min"},
        {"kg/min", "25C,100kPa", 4.752794759, 4.5359237, "reference not applied"},
        {"m3/s", "298K,1bar", 0.06768538807, 0.06768538807, "none"},
        {"cfm", "60F,29.92inHg", 141.1629495, 144.5623342, "reference not applied"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " at " + c.ref);
        map::Axis a;
        ASSERT_TRUE(map::unit(c.unit, a.unit));
        ASSERT_TRUE(map::reference(c.ref, a.ref));
        const double got = map::flow(10, a);
        // The tolerance is relative because the wanted figures run from about 0.07 to 141 and
        // more, and they are written to about ten significant digits.
        EXPECT_NEAR(got, c.want, 1e-8 * c.want);
        // Rows whose two figures are equal have no mistake to tell apart. In the others the result
        // must be more than 1 % away from the mistaken one; the closest pair is 141.16 against
        // 144.56 cfm, 2.4 % apart, so a new row needs a reference far enough from the calculator's
        // to pass.
        if (c.want != c.wrong) {
            EXPECT_GT(std::abs(got - c.wrong), 0.01 * c.want) << c.mistake;
        }
    }
}

TEST(Axis, UnitsAndReferencesAsWritten)
{
    map::Unit u;
    EXPECT_TRUE(map::unit(" KG/min ", u));
    EXPECT_EQ(u, map::Unit::kgmin);
    EXPECT_TRUE(map::unit("M3 / S", u));
    EXPECT_EQ(u, map::Unit::m3s);
    for (const char *bad : {"", "kg", "lbs/min", "m3/h", "kg/min2"})
        EXPECT_FALSE(map::unit(bad, u)) << bad;

    struct Case {
        const char *text;
        double rankine, psia;
    } good[] = {
        {"545R,13.949psia", 545, 13.949},
        {"25C,100kPa", 536.67, 14.5038},
        {"298K,1bar", 536.4, 14.5038},
        {" 60 f , 29.92 inhg ", 519.67, 29.92 * 14.696 / 29.921},
        {"-40C,1.01325bar", 419.67, 14.6959},
    };
    for (const Case &c : good) {
        map::Ref r;
        ASSERT_TRUE(map::reference(c.text, r)) << c.text;
        EXPECT_NEAR(r.rankine, c.rankine, 1e-9) << c.text;
        EXPECT_NEAR(r.psia, c.psia, 1e-4) << c.text;
    }
    map::Ref r;
    ASSERT_TRUE(map::reference("25C,100kPa", r));
    EXPECT_EQ(r.text, "25 C, 100 kPa");
    for (const char *bad :
         {"545,13.949psia", "545R", "545R,13.949", "545R,13.949psig", "0K,1bar", "-500R,1bar",
          "545R,0psia", "545R,13.949psia,1", "R,psia", "1e999R,1bar", "nanR,1bar", ""})
        EXPECT_FALSE(map::reference(bad, r)) << bad;

    map::Map m; // declares nothing
    map::Axis a;
    cli::Error e;
    EXPECT_FALSE(map::axis(m, map::Unit::none, r, 1, a, e));
    EXPECT_EQ(e.status, 64);
    EXPECT_FALSE(map::axis(m, map::Unit::kgs, map::Ref(), 1, a, e));
    EXPECT_EQ(e.status, 64);
    EXPECT_TRUE(map::axis(m, map::Unit::kgs, r, 1, a, e));
    EXPECT_EQ(map::axisname(a), "Corrected flow, kg/s at 25 C, 100 kPa");
}

TEST(Dataset, Names)
{
    // A name that is a bare number is sorted by its size: from 1000 up it is a speed, a fraction
    // such as 0.7 is an efficiency of 70 %, and 999 is neither. With a per cent sign the number is
    // taken as it stands, so "1%" is 1 and "0.76%" is refused instead of becoming 76. In rows that
    // must fail, kind and value are fillers.
    struct Case {
        const char *name;
        bool ok;
        map::Kind kind;
        double value;
    } cases[] = {
        {"surge", true, map::Kind::surge, 0},
        {" Surge ", true, map::Kind::surge, 0},
        {"CHOKE", true, map::Kind::choke, 0},
        {"speed 120000", true, map::Kind::speed, 120000},
        {"120000 rpm", true, map::Kind::speed, 120000},
        {"120k", true, map::Kind::speed, 120000},
        {"120 krpm", true, map::Kind::speed, 120000},
        {"Speed 97.5K", true, map::Kind::speed, 97500},
        {"eff 76", true, map::Kind::island, 76},
        {"76%", true, map::Kind::island, 76},
        {"island 76", true, map::Kind::island, 76},
        {"Eff 72.5 %", true, map::Kind::island, 72.5},
        {"120000", true, map::Kind::speed, 120000},
        {"46200", true, map::Kind::speed, 46200},
        {"999", false, map::Kind::surge, 0}, // no speed below 1000, and no efficiency
        {"0.7", true, map::Kind::island, 70},
        {"eff 0.76", true, map::Kind::island, 76},
        {"1%", true, map::Kind::island, 1},
        {"100 %", true, map::Kind::island, 100},
        {"0.76%", false, map::Kind::surge, 0}, // 0.76 %
        {"surge limit", true, map::Kind::surge, 0},
        {"Surge Line", true, map::Kind::surge, 0},
        {"speed", false, map::Kind::surge, 0},
        {"eff", false, map::Kind::surge, 0},
        {"eff 0", false, map::Kind::surge, 0},
        {"101%", false, map::Kind::surge, 0},
        {"-5k", false, map::Kind::surge, 0},
        {"speed fast", false, map::Kind::surge, 0},
        {"Dataset 1", false, map::Kind::surge, 0},
    };
    for (const Case &c : cases) {
        map::Kind k = map::Kind::surge;
        double v = 0;
        EXPECT_EQ(map::dataset(c.name, k, v), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(k, c.kind) << c.name;
            // The comparison is exact, so 0.76 has to come out as 76 itself and not as a
            // neighbouring double.
            EXPECT_EQ(v, c.value) << c.name;
        }
    }
}

TEST_F(Files, EachFormRead)
{
    map::Map m;
    cli::Error e;
    // WebPlotDigitizer's Export All: names each followed by an empty cell, X,Y, and datasets
    // of different lengths.
    ASSERT_TRUE(map::read(file("wpd_datasets.csv", "\xEF\xBB\xBFsurge,,120k,,76%,\r\n"
                                                   "X,Y,X,Y,X,Y\r\n"
                                                   "10,1.5,10,1.5,20,1.6\r\n"
                                                   "20,2.5,40,1.6,30,1.6\r\n"
                                                   ",,,,25,2.0\r\n"),
                          m, e))
        << e.message;
    // One dataset as WebPlotDigitizer exports it, named by its file; once with decimal commas.
    ASSERT_TRUE(map::read(file("150 krpm.csv", "15, 2.0\n45, 2.1\n"), m, e)) << e.message;
    ASSERT_TRUE(map::read(file("choke.txt", "50,5; 1,2\n52,25; 2,8\n"), m, e)) << e.message;
    ASSERT_TRUE(map::read(file("long.csv", "# made up\n# map-unit: kg/min\n"
                                           "# map-ref: 25C, 100kPa\n"
                                           "Kind,Label,Flow,Ratio\n"
                                           "island,80,22,1.7\nisland,80,26,1.7\n"
                                           "island,80,24,1.9\n"),
                          m, e))
        << e.message;
    ASSERT_TRUE(map::finish(m, e)) << e.message;
    ASSERT_EQ(m.lines.size(), 6u);
    EXPECT_EQ(m.lines[0].name, "surge");
    EXPECT_EQ(m.lines[0].pts.size(), 2u);
    EXPECT_EQ(m.lines[1].value, 120000);
    EXPECT_EQ(m.lines[1].pts.size(), 2u);
    EXPECT_EQ(m.lines[2].kind, map::Kind::island);
    EXPECT_EQ(m.lines[2].pts.size(), 3u);
    EXPECT_EQ(m.lines[3].value, 150000);
    EXPECT_EQ(m.lines[4].kind, map::Kind::choke);
    EXPECT_EQ(m.lines[4].pts[0].flow, 50.5);
    EXPECT_EQ(m.lines[4].pts[1].ratio, 2.8);
    EXPECT_EQ(m.lines[5].value, 80);
    EXPECT_EQ(m.unit, map::Unit::kgmin);
    EXPECT_EQ(m.ref.text, "25 C, 100 kPa");
    EXPECT_TRUE(m.chokegiven);
    EXPECT_EQ(m.speeds.size(), 2u);
    EXPECT_EQ(m.islands.size(), 2u);
}

TEST_F(Files, BadFilesAndTheirMessages)
{
    const std::string head = "kind,label,flow,ratio\n";
    const std::string surge = "surge,,10,1.5\nsurge,,20,2.5\n";
    struct Case {
        const char *name;
        std::string text;
        std::string message; // after the file's path
    } cases[] = {
        {"a.csv", head + "speed,100k,10,1.5\nspeed,100k,20,1.6\n", ": no surge line"},
        {"a.csv", head + surge + "speed,fast,10,1.5\n",
         ", line 4: dataset \"speed fast\" is not understood"},
        {"a.csv", head + surge + "wall,,10,1.5\n", ", line 4: kind \"wall\" is not understood"},
        {"a.csv", head + surge + "speed,100k,10,1.5\nisland,70,1,1\n",
         ", line 4, dataset \"speed 100k\": 1 point; a line needs 2 at least"},
        {"a.csv", head + surge + "island,70,10,1.5\nisland,70,20,1.6\n",
         ", line 4, dataset \"island 70\": 2 points; an island needs 3 at least"},
        {"a.csv", head + "surge,,10,1.5\nsurge,,2O,2.5\n",
         ", line 3, column flow: \"2O\" is no number"},
        {"a.csv",
         head + surge +
             "speed,100k,10,1.5\nspeed,100k,20,1.6\nspeed,100000 rpm,10,1.6\n"
             "speed,100000 rpm,20,1.7\n",
         ", line 6, dataset \"speed 100000 rpm\": a second line of 100000 rpm"},
        {"a.csv", head + surge + "surge,x,1,1\nsurge,x,2,2\n",
         ", line 4, dataset \"surge\": a second surge line"},
        {"a.csv", "# map-unit: furlongs\n" + head + surge,
         ", line 1: map-unit \"furlongs\" is not understood"},
        {"a.csv", "# map-ref: 545,14\n" + head + surge,
         ", line 1: map-ref \"545,14\" is not understood"},
        {"a.csv", head + surge + "surge,,1,2,3\n", ", line 4: 5 cells, the header has 4"},
        {"wpd.csv", "surge,x,choke,\nX,Y,X,Y\n1,1,2,2\n3,3,4,4\n",
         ", line 1: the columns do not pair: dataset \"surge\" is followed by \"x\""},
        {"wpd.csv", "surge,,choke,\nX,Y,X\n1,1,2,2\n3,3,4,4\n",
         ", line 2: the columns do not pair: 2 datasets want 4 cells X,Y,X,Y,... here"},
        {"wpd.csv", "surge,,choke,\nX,Y,X,Y\n1,1,2,2,5\n3,3,4,4\n",
         ", line 3: 5 cells, 2 datasets take 4"},
        {"wpd.csv", "surge,,choke,\nX,Y,X,Y\n1,1,2,2\n3,3,4,\n",
         ", line 4, dataset \"choke\": \"\" is no number"},
        {"wpd.csv", "surge,,Dataset 2,\nX,Y,X,Y\n1,1,2,2\n3,3,4,4\n",
         ", line 1: dataset \"Dataset 2\" is not understood"},
        {"speed 9k.csv", "1,1\n", ", dataset \"speed 9k\": 1 point; a line needs 2 at least"},
        {"surge.csv", "1,1\n2,x\n", ", line 2: \"x\" is no number"},
        {"surge.csv", "", ": no datasets in it"},
        // Headerless columns, a speed line given twice: both places named, file and line.
        {"cols.csv",
         "10,100000,1.5\n20,100000,2.0\n30,100000,2.4\n10,120000,1.6\n20,120000,2.1\n"
         "30,120000,2.6\n10,100000,1.5\n20,100000,2.0\n",
         ", line 7, dataset \"100000 rpm\": a second line of 100000 rpm (the first: " + dir_ +
             "/cols.csv, line 1, dataset \"100000 rpm\")"},
    };
    for (const Case &c : cases) {
        const std::string path = file(c.name, c.text);
        map::Map m;
        cli::Error e;
        const bool ok = map::read(path, m, e) && map::finish(m, e);
        EXPECT_FALSE(ok) << c.text;
        EXPECT_EQ(e.status, 1) << c.text;
        EXPECT_EQ(e.message.substr(0, path.size()), path) << e.message;
        EXPECT_NE(e.message.find(c.message), std::string::npos)
            << "want " << c.message << "\ngot  " << e.message;
    }
}

TEST_F(Files, ThatCannotBeRead)
{
    map::Map m;
    cli::Error e;
    EXPECT_FALSE(map::read(dir_ + "/none.csv", m, e));
    EXPECT_EQ(e.status, 2);
    EXPECT_EQ(e.message.rfind(dir_ + "/none.csv: cannot read: ", 0), 0u) << e.message;
}

#if defined(__GLIBC__)
extern "C" int faultydir_entries, faultydir_errno; // tests/faultydir.cpp

// A folder whose listing fails (after none, one or two of its entries: "." and ".." come
// first, in an order of the file system's) is a folder that cannot be read, not one with no
// map files or fewer of them.
TEST_F(Files, AFolderWhoseListingFails)
{
    const std::string sub = dir_ + "/listed";
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    file("listed/surge line.csv", "10,1.5\n20,2.5\n");
    file("listed/100000.csv", "10,1.5\n40,1.5\n");
    for (const int err : {ENOENT, EOVERFLOW})
        for (int entries = 0; entries <= 3; ++entries) {
            SCOPED_TRACE(std::to_string(entries) + " entries, then " + std::strerror(err));
            map::Map m;
            cli::Error e;
            faultydir_entries = entries;
            faultydir_errno = err;
            const bool ok = map::read(sub, m, e);
            faultydir_entries = -1;
            EXPECT_FALSE(ok);
            EXPECT_EQ(e.status, 2);
            EXPECT_EQ(e.message, sub + ": cannot read: " + std::strerror(err));
        }
    map::Map m;
    cli::Error e;
    EXPECT_TRUE(map::read(sub, m, e)) << e.message; // unarmed, the same folder reads
    rmdir(sub.c_str());
}
#endif

TEST_F(Files, DeclarationsUnderEveryLineEnd)
{
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(end == "\n" ? "LF" : end == "\r" ? "CR" : "CR LF");
        const std::string body =
            "kind,label,flow,ratio" + end + "surge,,10,1.5" + end + "surge,,20,2.5" + end;
        map::Map m;
        cli::Error e;
        ASSERT_TRUE(map::read(file("a.csv", "# made up" + end + "# map-unit: kg/s" + end +
                                                "# map-ref: 25C,100kPa" + end + body),
                              m, e))
            << e.message;
        EXPECT_EQ(m.unit, map::Unit::kgs);
        EXPECT_EQ(m.ref.text, "25 C, 100 kPa");
        EXPECT_EQ(m.refwhere, dir_ + "/a.csv, line 3");
        EXPECT_FALSE(map::read(
            file("b.csv", "# made up" + end + "# map-unit: furlongs" + end + body), m, e));
        EXPECT_EQ(e.message.rfind(dir_ + "/b.csv, line 2: map-unit \"furlongs\"", 0), 0u)
            << e.message;
    }
}

TEST_F(Files, DeclarationsThatDisagree)
{
    map::Map m;
    cli::Error e;
    const std::string body = "kind,label,flow,ratio\nsurge,,10,1.5\nsurge,,20,2.5\n";
    ASSERT_TRUE(map::read(file("a.csv", "# map-unit: kg/min\n" + body), m, e));
    EXPECT_FALSE(map::read(file("b.csv", "# map-unit: lb/min\n" + body), m, e));
    EXPECT_EQ(e.status, 1);
    EXPECT_NE(e.message.find("b.csv, line 1: map-unit lb/min, but "), std::string::npos)
        << e.message;
}

// ---- The forms hobbyists share ------------------------------------------------------------

// A map read from its files and finished, or the test fails; the wheel and the columns named
// are known while the files are read, as the command line gives them.
map::Map load(const std::vector<std::string> &paths, double wheel = 0,
              const std::vector<std::string> &columns = {})
{
    map::Map m;
    cli::Error e;
    m.wheel = wheel;
    m.columns = columns;
    for (const std::string &p : paths)
        EXPECT_TRUE(map::read(p, m, e)) << e.message;
    EXPECT_TRUE(map::finish(m, e)) << e.message;
    return m;
}

// Every figure of two maps on a grid over the made-up map's span, and a little beyond.
void same(const map::Map &a, const map::Map &b)
{
    int differ = 0;
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 40; ++j) {
            const double w = 0.02 + 0.3 * i / 40, pr = 1.0 + 2.2 * j / 40;
            const map::Written f = map::cells(map::place(a, w, pr)),
                               g = map::cells(map::place(b, w, pr));
            const auto row = [](const map::Written &x) {
                return x.mapflow + "," + x.surge_margin + "," + x.choke_margin + "," + x.speed +
                       "," + x.mapeff + "," + x.island + "," + x.verdict;
            };
            // The count goes up only where the rows differ, and the first four differences are
            // reported, so one wrong line does not flood the log with up to 1681 failures.
            if (row(f) != row(g) && ++differ < 5)
                ADD_FAILURE() << w << ", " << pr << ": " << row(f) << " against " << row(g);
        }
}

bool noted(const map::Map &m, const std::string &text)
{
    for (const std::string &n : m.notes)
        if (n.find(text) != std::string::npos)
            return true;
    return false;
}

// TURBOCALC_SOURCE has to be a string literal set by the build, since it is joined to the text
// beside it by the compiler. It makes the tests independent of the folder they are run from.
const std::string kFixtures = TURBOCALC_SOURCE "/tests/maps/";

TEST(Fixtures, EachFormGivesTheFiguresOfItsLongForm)
{
    const map::Map made = load({TURBOCALC_SOURCE "/docs/map.csv"});
    {
        SCOPED_TRACE("a folder of single datasets, islands in parts");
        const map::Map m = load({kFixtures + "wpd"});
        EXPECT_EQ(m.islands.size(), 4u);
        EXPECT_TRUE(noted(m, "the parts first half, second half are joined into one 66 % island"));
        same(m, made);
    }
    {
        SCOPED_TRACE("headerless three columns, an island sorted by flow");
        const map::Map m = load({kFixtures + "columns"});
        EXPECT_TRUE(noted(m, "speeds.csv: read as flow, rpm, ratio"));
        EXPECT_TRUE(noted(m, "islands.csv: read as flow, ratio, efficiency"));
        EXPECT_TRUE(noted(m, "the 66 % island's outline crosses itself"));
        same(m, made);
    }
    {
        SCOPED_TRACE("the SAE-style text map");
        const map::Map m = load({kFixtures + "sae.txt"});
        EXPECT_TRUE(m.pointeffs);
        EXPECT_EQ(m.speeds.size(), 4u);
        EXPECT_EQ(m.surge.pts.size(), 7u);
        same(m, load({kFixtures + "sae-long.csv"}));
    }
    {
        SCOPED_TRACE("tip speeds and a 50 mm wheel");
        const map::Map m = load({kFixtures + "tip.csv"}, 50);
        EXPECT_FALSE(m.tipspeeds);
        EXPECT_FALSE(m.surgegiven);
        EXPECT_TRUE(noted(m, "no surge dataset; the surge line is made of the speed lines' "
                             "lowest-flow ends"));
        same(m, load({kFixtures + "tip-long.csv"}));
        // Without the wheel the speeds stay in m/s.
        const map::Map ms = load({kFixtures + "tip.csv"});
        EXPECT_TRUE(ms.tipspeeds);
        EXPECT_EQ(ms.speeds.front().value, 240);
    }
    {
        SCOPED_TRACE("RPM, WC, PRC, ETAC tab-separated under % comments, a file of comments");
        const map::Map m = load({kFixtures + "etac"});
        EXPECT_TRUE(m.pointeffs);
        EXPECT_TRUE(noted(m, "etac/readme.txt: no datasets in it; passed over"));
        same(m, load({kFixtures + "sae-long.csv"}));
    }
    {
        SCOPED_TRACE("headerless four columns: rpm, flow, ratio, efficiency as a fraction");
        const map::Map m = load({kFixtures + "four"});
        EXPECT_TRUE(noted(m, "speeds.csv: read as speed, flow, ratio, efficiency"));
        same(m, load({kFixtures + "sae-long.csv"}));
    }
    {
        SCOPED_TRACE("headerless tip speeds with the wheel known");
        const map::Map m = load({kFixtures + "tip3"}, 50);
        EXPECT_TRUE(noted(m, "speeds.csv: read as flow, tip speed in m/s, ratio"));
        same(m, load({kFixtures + "tip-long.csv"}));
        // Without it the values cannot tell, and the error says how to tell them.
        map::Map bare;
        cli::Error e;
        EXPECT_FALSE(map::read(kFixtures + "tip3", bare, e));
        EXPECT_NE(e.message.find("speeds.csv: the values do not tell"), std::string::npos)
            << e.message;
    }
    {
        SCOPED_TRACE("columns in another order, named by --map-columns");
        const map::Map m = load({kFixtures + "order"}, 50, {"ratio", "flow", "tip"});
        EXPECT_FALSE(noted(m, "read as"));
        same(m, load({kFixtures + "tip-long.csv"}));
    }
}

TEST(Fixtures, SavedAndReadBackPlaceAlike)
{
    map::Axis a;
    a.unit = map::Unit::kgs;
    ASSERT_TRUE(map::reference("298K,100kPa", a.ref));
    struct Case {
        std::string path;
        double wheel;
        std::vector<std::string> columns;
    } cases[] = {{kFixtures + "wpd", 0, {}},
                 {kFixtures + "columns", 0, {}},
                 {kFixtures + "sae.txt", 0, {}},
                 {kFixtures + "tip.csv", 50, {}},
                 {kFixtures + "tip.csv", 0, {}},
                 {kFixtures + "etac", 0, {}},
                 {kFixtures + "four", 0, {}},
                 {kFixtures + "tip3", 50, {}},
                 {kFixtures + "order", 50, {"ratio", "flow", "tip"}},
                 {kFixtures + "order", 0, {"ratio", "flow", "tip"}},
                 {TURBOCALC_SOURCE "/docs/map.csv", 0, {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const map::Map m = load({c.path}, c.wheel, c.columns);
        const std::string text = map::longform(m, a);
        map::Map back;
        cli::Error e;
        ASSERT_TRUE(map::readtext("saved.csv", text, back, e)) << e.message << "\n" << text;
        ASSERT_TRUE(map::finish(back, e)) << e.message;
        EXPECT_EQ(back.unit, map::Unit::kgs);
        EXPECT_EQ(back.ref.text, "298 K, 100 kPa");
        EXPECT_EQ(back.islands.size(), m.islands.size());
        EXPECT_EQ(back.tipspeeds, m.tipspeeds);
        EXPECT_EQ(back.surgegiven, m.surgegiven); // a made line stays made
        same(back, m);
        // Speed lines keep the order they were digitised in.
        for (size_t i = 0; i < m.speeds.size(); ++i)
            EXPECT_EQ(back.speeds[i].digitised.back().ratio, m.speeds[i].digitised.back().ratio);
    }
}

TEST_F(Files, ReadOnceFromAFifoAndAFolder)
{
    const std::string fifo = dir_ + "/map.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    made_.push_back(fifo);
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << kLongMap; });
    map::Map m;
    cli::Error e;
    const bool ok = map::read(fifo, m, e);
    writer.join();
    ASSERT_TRUE(ok) << e.message;
    ASSERT_TRUE(map::finish(m, e)) << e.message;
    EXPECT_EQ(m.speeds.size(), 3u);
    EXPECT_EQ(m.unit, map::Unit::lbmin);

    const std::string sub = dir_ + "/lines";
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    file("lines/surge line.csv", "10,1.5\n20,2.5\n");
    file("lines/100000.csv", "10,1.5\n40,1.5\n");
    file("lines/.hidden.csv", "no map\n");
    file("lines/scan.png", "\x89PNG\r\n\x1a\n");
    map::Map d = load({sub});
    std::remove((sub + "/.hidden.csv").c_str());
    std::remove((sub + "/scan.png").c_str());
    rmdir(sub.c_str());
    EXPECT_EQ(d.files, std::vector<std::string>{sub});
    EXPECT_EQ(d.speeds.size(), 1u);
    EXPECT_TRUE(d.surgegiven);
}

TEST_F(Files, AsSpreadsheetsAndEditorsLeaveThem)
{
    map::Map m;
    cli::Error e;
    // A byte-order mark before the declarations, a comment of words alone, an island of 1 %.
    ASSERT_TRUE(map::read(file("a.csv", "\xEF\xBB\xBF# map-unit: kg/s\n# digitised by hand\n"
                                        "# map-ref: 298K,100kPa\nkind,label,flow,ratio\n"
                                        "surge,,10,1.5\nsurge,,20,2.5\nisland,1%,10,1.5\n"
                                        "island,1%,30,1.5\nisland,1%,20,2.5\n"),
                          m, e))
        << e.message;
    ASSERT_TRUE(map::finish(m, e)) << e.message;
    EXPECT_EQ(m.unit, map::Unit::kgs);
    EXPECT_EQ(m.ref.text, "298 K, 100 kPa");
    ASSERT_EQ(m.islands.size(), 1u);
    EXPECT_EQ(m.islands[0].value, 1);
    EXPECT_EQ(map::cells(map::place(m, 20, 1.8)).island, ">=1");
    // A cell of 4,096 characters or more is a bad cell, in every form.
    const std::string big(4096, '1');
    for (const std::string &text : {"kind,label,flow,ratio\nsurge,," + big + ",1\n",
                                    "1," + big + "\n", "surge,,\nX,Y\n" + big + ",1\n"}) {
        map::Map b;
        EXPECT_FALSE(map::read(file("big.csv", text), b, e));
        EXPECT_EQ(e.status, 1);
        EXPECT_NE(e.message.find("a cell of 4096 characters or more"), std::string::npos)
            << e.message;
    }
    map::Map fine;
    EXPECT_TRUE(map::read(file("surge.csv", "1,1." + std::string(4093, '0') + "\n2,3\n"), fine, e))
        << e.message;
}

TEST_F(Files, IslandsInPartsOpenOrCrossing)
{
    const std::string head = "kind,label,flow,ratio\nsurge,,0,1\nsurge,,0,3\n";
    // A square island, in two parts digitised each from left to right: joined end to nearest
    // end, it is the square.
    map::Map m;
    cli::Error e;
    ASSERT_TRUE(map::read(file("parts.csv", head), m, e));
    ASSERT_TRUE(map::read(file("0.7 top.csv", "10,2.5\n20,2.5\n"), m, e)) << e.message;
    ASSERT_TRUE(map::read(file("0.7 bottom.csv", "10,1.5\n20,1.5\n"), m, e)) << e.message;
    // An arc: its ends are far apart, and it is closed with a straight line.
    ASSERT_TRUE(map::read(file("80% upper.csv", "12,1.9\n13,2.1\n15,2.2\n17,2.1\n18,1.9\n"), m, e))
        << e.message;
    ASSERT_TRUE(map::finish(m, e)) << e.message;
    ASSERT_EQ(m.islands.size(), 2u);
    const map::Line &sq = m.islands[0];
    EXPECT_EQ(sq.value, 70);
    ASSERT_EQ(sq.pts.size(), 4u);
    EXPECT_EQ(sq.closing, -1);
    for (size_t i = 0; i < 4; ++i) // around, not across
        EXPECT_TRUE(sq.pts[i].flow == sq.pts[(i + 1) % 4].flow ||
                    sq.pts[i].ratio == sq.pts[(i + 1) % 4].ratio)
            << i;
    EXPECT_TRUE(noted(m, "the parts top, bottom are joined into one 70 % island"));
    EXPECT_EQ(m.islands[1].closing, 4);
    EXPECT_TRUE(noted(m, "the 80 % island's outline is open; it is closed with a straight line"));
    EXPECT_EQ(map::cells(map::place(m, 15, 2.0)).island, ">=80");
    EXPECT_EQ(map::cells(map::place(m, 11, 2.0)).island, "70-80");

    // The square's points sorted by flow cross; put in order along its boundary they do not.
    map::Map c;
    ASSERT_TRUE(map::readtext("c.csv",
                              head + "island,70,10,1.5\nisland,70,10,2.5\nisland,70,20,1.5\n"
                                     "island,70,20,2.5\n",
                              c, e));
    ASSERT_TRUE(map::finish(c, e)) << e.message;
    EXPECT_TRUE(noted(c, "the 70 % island's outline crosses itself"));
    EXPECT_EQ(map::cells(map::place(c, 15, 2.4)).island, ">=70"); // the bow tie leaves this out
    EXPECT_EQ(map::cells(map::place(c, 15, 2.0)).island, ">=70");
    EXPECT_FALSE(noted(c, "open"));

    // A U, densely digitised, whose inner side was listed from the wrong arm: walked along its
    // boundary it is a U again; around its centre (in the hollow) it would be a star over it.
    std::string ucells;
    for (const char *p :
         {"10,2.5", "10,2.25", "10,2",   "10,1.75", "10,1.5", "15,1.5", "20,1.5", "25,1.5",
          "30,1.5", "30,1.75", "30,2",   "30,2.25", "30,2.5", "15,2.4", "15,2.2", "15,2",
          "17.5,2", "20,2",    "22.5,2", "25,2",    "25,2.2", "25,2.4"})
        ucells += std::string("island,70,") + p + "\n";
    map::Map u;
    ASSERT_TRUE(map::readtext("u.csv", head + ucells, u, e));
    ASSERT_TRUE(map::finish(u, e)) << e.message;
    EXPECT_TRUE(noted(u, "the 70 % island's outline crosses itself"));
    for (const map::Pt &p : {map::Pt{20, 2.2}, map::Pt{20, 2.35}, map::Pt{17, 2.3}})
        EXPECT_EQ(map::cells(map::place(u, p.flow, p.ratio)).island, "<70") << p.flow;
    for (const map::Pt &p : {map::Pt{12, 2.2}, map::Pt{28, 2.2}, map::Pt{20, 1.8}})
        EXPECT_EQ(map::cells(map::place(u, p.flow, p.ratio)).island, ">=70") << p.flow;
}

TEST_F(Files, ColumnsToldByHeaderOrValues)
{
    struct Case {
        const char *text;
        bool ok;
        const char *want; // the error, or a note
    } cases[] = {
        {"flow,tip,ratio\n10,200,1.5\n20,200,1.6\n15,300,2\n25,300,2.1\n", true, ""},
        {"Ratio,Flow,RPM\n1.5,10,90000\n1.6,20,90000\n", true, ""},
        {"flow,ratio,eff\n10,1.5,70\n20,1.5,70\n15,2,70\n", true, ""},
        {"speed,flow,ratio,eff\n90000,10,1.5,0.7\n90000,20,1.6,0.75\n", true, ""},
        {"10,90000,1.5\n20,90000,1.6\n", true, "read as flow, rpm, ratio"},
        {"10,1.5,0.7\n20,1.6,0.7\n15,2,0.7\n", true, "read as flow, ratio, efficiency"},
        // Tip speeds without a header: neither a speed in rpm nor an efficiency.
        {"10,200,1.5\n20,200,1.6\n", false, "add the header line flow,tip,ratio"},
        {"10,1.5,2\n20,1.5,2\n", false, "add the header line flow,rpm,ratio for speed lines"},
        // Four headerless columns: a speed along each line, an efficiency at each point as a
        // fraction; in percent it could be a ratio, and the header is asked for.
        {"90000,10,1.5,0.7\n90000,20,1.6,0.75\n", true,
         "read as speed, flow, ratio, efficiency (speed lines with an efficiency at each point)"},
        {"90000,10,1.5,70\n90000,20,1.6,75\n", false, "add the header line speed,flow,ratio,eff"},
        {"90000,10,0.7,1.5\n90000,20,0.75,1.6\n", false,
         "add the header line speed,flow,ratio,eff"},
        {"900,10,1.5,0.7\n900,20,1.6,0.75\n", false, "add the header line speed,flow,ratio,eff"},
        // A performance program's names, in any case, and tabs between the values.
        {"% its own comment\nRPM\tWC\tPRC\tETAC\n90000\t10\t1.5\t0.7\n90000\t20\t1.6\t0.75\n", true,
         ""},
        {"nc,w,pr,eta\n90000,10,1.5,70\n90000,20,1.6,75\n", true, ""},
        {"N,W,PR\n90000,10,1.5\n90000,20,1.6\n", true, ""},
        {"flow,ratio,eff\n10,1.5,170\n20,1.5,170\n15,2,170\n", false,
         "an efficiency of 170 % is outside 1 to 100 %"},
        {"flow,rpm,ratio\n10,90000,1.5\n20,x,1.6\n", false, "line 3: \"x\" is no number"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        map::Map m;
        cli::Error e;
        const bool ok = map::readtext("c.csv", c.text, m, e);
        EXPECT_EQ(ok, c.ok) << e.message;
        if (!c.ok) {
            EXPECT_EQ(e.status, 1);
            EXPECT_NE(e.message.find(c.want), std::string::npos) << e.message;
        } else if (*c.want) {
            EXPECT_TRUE(noted(m, c.want));
        }
    }
    map::Map m;
    cli::Error e;
    ASSERT_TRUE(map::readtext("c.csv", "flow,tip,ratio\n10,200,1.5\n20,200,1.6\n", m, e));
    ASSERT_TRUE(map::readtext("s.csv", "surge,,\nX,Y\n10,1.5\n15,2\n", m, e));
    ASSERT_TRUE(map::readtext("r.csv", "flow,rpm,ratio\n10,90000,2\n20,90000,2.1\n", m, e));
    EXPECT_FALSE(map::finish(m, e));
    EXPECT_NE(e.message.find("a tip speed, but"), std::string::npos) << e.message;
}

TEST_F(Files, ColumnsNamedOutright)
{
    // A headerless file's columns as --map-columns names them, in the file's order; a file
    // with a header, or of another width, is read as ever.
    struct Case {
        const char *names;
        bool ok;
        std::vector<std::string> want; // the names, or the start of why not
    } cases[] = {
        {"flow,tip,ratio", true, {"flow", "tip", "ratio"}},
        {" Ratio , FLOW,rpm,eff", true, {"ratio", "flow", "rpm", "eff"}},
        {"eff,ratio,flow", true, {"eff", "ratio", "flow"}},
        {"flow,ratio", false, {"three or four columns"}},
        {"flow,ratio,speed,tip", false, {"three or four columns"}},
        {"flow,flow,ratio", false, {"three or four columns"}},
        {"flow,ratio,speed,eff,eff", false, {"three or four columns"}},
        {"flow,wc,ratio", false, {"\"wc\" is none of flow, speed (or rpm), tip, ratio and eff"}},
        {"flow,,ratio", false, {"\"\" is none of"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.names);
        std::vector<std::string> names;
        std::string why;
        EXPECT_EQ(map::columnnames(c.names, names, why), c.ok);
        if (c.ok)
            EXPECT_EQ(names, c.want);
        else
            EXPECT_EQ(why.rfind(c.want[0], 0), 0u) << why;
    }
    map::Map m;
    cli::Error e;
    m.columns = {"ratio", "eff", "flow"};
    ASSERT_TRUE(map::readtext("i.csv", "1.5,0.7,10\n1.5,0.7,20\n2,0.7,15\n", m, e)) << e.message;
    ASSERT_TRUE(map::readtext("s.csv", "flow,rpm,ratio\n10,90000,1.5\n20,90000,1.6\n", m, e))
        << e.message;
    ASSERT_TRUE(map::readtext("surge.csv", "10,1.5\n15,2\n", m, e)) << e.message;
    ASSERT_EQ(m.lines.size(), 3u);
    EXPECT_EQ(m.lines[0].kind, map::Kind::island);
    EXPECT_EQ(m.lines[0].value, 70);
    EXPECT_EQ(m.lines[0].pts[1].flow, 20);
    EXPECT_EQ(m.lines[0].pts[2].ratio, 2);
    EXPECT_EQ(m.lines[1].value, 90000);
    EXPECT_TRUE(m.notes.empty());
}

TEST_F(Files, MapsTakenWithoutAWordAreNot)
{
    const std::string head = "kind,label,flow,ratio\n";
    const std::string surge = "surge,,10,1.5\nsurge,,20,2.5\n";
    struct Case {
        std::string text;
        std::string message; // after the file's path
    } cases[] = {
        {head + surge + "speed,100k,-10,1.5\nspeed,100k,20,1.6\n",
         ", line 4, dataset \"speed 100k\": a flow of -10 (a map's flows are 0 or more)"},
        {head + "surge,,10,0\nsurge,,20,2.5\n",
         ", line 2, dataset \"surge\": a pressure ratio of 0 (a map's ratios are above 0)"},
        {"surge,,\nX,Y\n10,1.5\n20,-2\n",
         ", dataset \"surge\": a pressure ratio of -2 (a map's ratios are above 0)"},
        {"flow,rpm,ratio\n0.045,-90000,1.40\n0.080,-90000,1.43\n",
         ", line 2: a speed of \"-90000\""},
        {head + "surge,,10,1.5\nsurge,,10,1.5\n",
         ", line 2, dataset \"surge\": its 2 points are one point; a line needs 2 apart"},
        {head + surge + "island,70,10,1.5\nisland,70,20,1.6\nisland,70,10,1.5\n",
         ", line 4, dataset \"island 70\": its 3 points are 2 points apart; an island needs 3 "
         "apart"},
        {head.substr(0, head.size() - 1) + ",eff\n" + "surge,,10,1.5,\nsurge,,20,2.5,\n" +
             "speed,100k,10,1.5,0.62\nspeed,100k,20,1.6,70\n",
         ", line 4, column eff: \"0.62\" is no efficiency from 1 to 100 %"},
        {"surge,,choke,oops\nX,Y,X,Y\n1,1,2,2\n3,3,4,4\n",
         ", line 1: the columns do not pair: dataset \"choke\" is followed by \"oops\""},
        {std::string("surge\0,\0", 8) + "\n", ": holds NUL bytes: the map looks like UTF-16"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = file("m.csv", c.text);
        map::Map m;
        cli::Error e;
        EXPECT_FALSE(map::read(path, m, e) && map::finish(m, e));
        EXPECT_EQ(e.status, 1);
        EXPECT_EQ(e.message.rfind(path + c.message, 0), 0u) << e.message;
    }
}

// The text as UTF-16 with its byte-order mark, little-endian or big.
std::string utf16(const std::string &text, bool little)
{
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        unsigned long u = c;
        if (c >= 0xc0) { // a two-byte sequence is all these tests write
            u = (c & 0x1fu) << 6 | (static_cast<unsigned char>(text[i + 1]) & 0x3fu);
            ++i;
        }
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xff);
        out += little ? std::string{lo, hi} : std::string{hi, lo};
    }
    return out;
}

TEST_F(Files, UTF16WithItsMarkAsNotepadSavesIt)
{
    const map::Map want = load({file("long.csv", kLongMap)});
    for (const bool little : {true, false}) {
        SCOPED_TRACE(little ? "little-endian" : "big-endian");
        const map::Map m = load({file("wide.csv", utf16(kLongMap, little))});
        EXPECT_EQ(m.unit, map::Unit::lbmin); // the declarations too
        EXPECT_EQ(m.speeds.size(), 3u);
        same(m, want);
        // A character beyond ASCII in a name reaches the message as UTF-8.
        map::Map bad;
        cli::Error e;
        EXPECT_FALSE(
            map::read(file("n.csv", utf16("surge,,Vitesse \xC3\xA9,\nX,Y,X,Y\n", little)), bad, e));
        EXPECT_NE(e.message.find("dataset \"Vitesse \xC3\xA9\" is not understood"),
                  std::string::npos)
            << e.message;
    }
    // A lone half of a surrogate pair, or an odd last byte, is U+FFFD, never a crash.
    map::Map m;
    cli::Error e;
    EXPECT_FALSE(map::readtext("odd.csv",
                               std::string("\xFF\xFE\x00\xD8"
                                           "a",
                                           5),
                               m, e));
    EXPECT_EQ(e.message.find("NUL"), std::string::npos) << e.message;
}

TEST_F(Files, AFolderSaysWhatItPassesOver)
{
    const std::string sub = dir_ + "/lines";
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    file("lines/surge line.csv", "10,1.5\n20,2.5\n");
    file("lines/100000.csv", "10,1.5\n40,1.5\n");
    file("lines/notes.txt", "# digitised by hand\n\n% from a scan\n");
    const std::string link = sub + "/gone.csv";
    ASSERT_EQ(symlink((dir_ + "/nowhere.csv").c_str(), link.c_str()), 0);
    made_.push_back(link);
    map::Map m = load({sub});
    EXPECT_EQ(m.speeds.size(), 1u);
    EXPECT_EQ(m.notes.size(), 2u);
    EXPECT_TRUE(noted(m, sub + "/gone.csv: a link to no file; passed over"));
    EXPECT_TRUE(noted(m, sub + "/notes.txt: no datasets in it; passed over"));
    // Alone, a file of no datasets is no map.
    map::Map alone;
    cli::Error e;
    EXPECT_FALSE(map::read(sub + "/notes.txt", alone, e));
    EXPECT_EQ(e.message, sub + "/notes.txt: no datasets in it");

    // A folder's files that state no flow axis are read on the one a file beside them
    // declares: said once, whichever is read first.
    file("lines/z.csv", "# map-unit: kg/s\n# map-ref: 298K,100kPa\nkind,label,flow,ratio\n"
                        "speed,150000,15,2.0\nspeed,150000,45,2.0\n");
    const map::Map d = load({sub});
    EXPECT_TRUE(noted(d, sub + "/100000.csv and 1 more file state no flow axis; read on the one " +
                             sub + "/z.csv, line 1 declares (kg/s at 298 K, 100 kPa)"))
        << (d.notes.empty() ? "" : d.notes.back());
    const map::Map after = load({sub + "/z.csv", sub + "/100000.csv", sub + "/surge line.csv"});
    EXPECT_TRUE(noted(after, sub + "/100000.csv states no flow axis; read on the one"));
    EXPECT_TRUE(noted(after, sub + "/surge line.csv states no flow axis"));
    // Files that all state it, or none, say nothing.
    EXPECT_FALSE(noted(load({sub + "/100000.csv", sub + "/surge line.csv"}), "flow axis"));
    file("lines/y.csv", "# map-unit: kg/s\nkind,label,flow,ratio\nsurge,,10,1.5\nsurge,,20,2.5\n");
    EXPECT_FALSE(noted(load({sub + "/z.csv", sub + "/y.csv"}), "flow axis"));
    for (const char *f :
         {"surge line.csv", "100000.csv", "notes.txt", "gone.csv", "z.csv", "y.csv"})
        std::remove((sub + "/" + f).c_str());
    rmdir(sub.c_str());
}

TEST(PointEff, AlongAndBetweenTheSpeedLines)
{
    // Two flat lines, efficiency rising along the lower one from 60 to 80 %, 70 % along the
    // upper one; no islands.
    map::Map m;
    cli::Error e;
    ASSERT_TRUE(map::readtext("p.csv",
                              "kind,label,flow,ratio,eff\nsurge,,10,1.5,\nsurge,,10,2.5,\n"
                              "speed,100000,10,1.5,60\nspeed,100000,30,1.5,80\n"
                              "speed,200000,10,2.5,70\nspeed,200000,30,2.5,70\n",
                              m, e))
        << e.message;
    ASSERT_TRUE(map::finish(m, e)) << e.message;
    struct Case {
        double w, pr;
        const char *eff;
    } cases[] = {{20, 1.5, "70.0"}, {25, 1.5, "75.0"}, {25, 2.5, "70.0"}, {25, 1.75, "73.8"},
                 {15, 2.0, "67.5"}, {20, 2.6, ""},     {35, 2.0, ""}};
    for (const Case &c : cases) {
        const map::Written f = map::cells(map::place(m, c.w, c.pr));
        EXPECT_EQ(f.mapeff, c.eff) << c.w << ", " << c.pr;
        EXPECT_EQ(map::place(m, c.w, c.pr).haseff, *c.eff != 0);
        EXPECT_EQ(f.island, "");
    }
}

TEST(Reach, BeyondEverySpeedLineIsChokeWithItsMargin)
{
    // Speed lines that run down the choke; the choke line made of their ends spans 1.2 to 1.4.
    map::Map m;
    cli::Error e;
    ASSERT_TRUE(map::readtext("r.csv",
                              "kind,label,flow,ratio\nsurge,,10,1.5\nsurge,,15,2.0\n"
                              "speed,100k,10,1.5\nspeed,100k,30,1.6\nspeed,100k,40,1.2\n"
                              "speed,200k,15,2.0\nspeed,200k,40,2.1\nspeed,200k,50,1.4\n",
                              m, e));
    ASSERT_TRUE(map::finish(m, e)) << e.message;
    EXPECT_FALSE(m.chokegiven);
    EXPECT_TRUE(noted(m, "no choke dataset"));
    // The 200k line crosses 1.8 at 44.2857 on its way down: 60 is beyond it.
    const map::Written f = map::cells(map::place(m, 60, 1.8));
    EXPECT_EQ(f.verdict, "choke");
    EXPECT_EQ(f.choke_margin, "-35.5");
    EXPECT_EQ(map::cells(map::place(m, 42, 1.8)).verdict, "ok");
    EXPECT_EQ(map::cells(map::place(m, 42, 1.8)).choke_margin, "");
}

TEST(Reach, SurgeMadeFromTheLowestFlowEndsAsDigitised)
{
    map::Map m;
    cli::Error e;
    // Each line digitised from choke to surge.
    ASSERT_TRUE(map::readtext("s.csv",
                              "kind,label,flow,ratio\nspeed,100k,40,1.5\nspeed,100k,10,1.5\n"
                              "speed,200k,50,2.5\nspeed,200k,20,2.5\n",
                              m, e));
    ASSERT_TRUE(map::finish(m, e)) << e.message;
    EXPECT_FALSE(m.surgegiven);
    ASSERT_EQ(m.surge.pts.size(), 2u);
    EXPECT_EQ(m.surge.pts[0].flow, 10);
    EXPECT_EQ(m.surge.pts[1].flow, 20);
    EXPECT_EQ(m.choke.pts[1].flow, 50);
    EXPECT_EQ(m.speeds[0].digitised.front().flow, 40); // as digitised, for the chart
    EXPECT_EQ(m.speeds[0].pts.front().flow, 10);       // by flow, for placing
    EXPECT_EQ(map::cells(map::place(m, 15, 2.0)).surge_margin, "0.0");
}

// A map read from its long form's text and finished.
map::Map made(const std::string &text)
{
    map::Map m;
    cli::Error e;
    EXPECT_TRUE(map::readtext("m.csv", text, m, e)) << e.message;
    EXPECT_TRUE(map::finish(m, e)) << e.message;
    return m;
}

TEST(Model, TheGridAgainstHandArithmeticOnStraightLines)
{
    // Two straight sloping speed lines, 100k from (10, 1.5) to (30, 1.3) and 120k from (14, 2.0)
    // to (40, 1.8). A point at a fraction t along both and s across is
    // A(t) + s (B(t) - A(t)) with A(t) = (10 + 20 t, 1.5 - 0.2 t), B(t) - A(t) = (4 + 6 t, 0.5):
    // its speed 100000 + 20000 s and its beta t.
    const map::Map m = made("kind,label,flow,ratio\nspeed,100k,10,1.5\nspeed,100k,30,1.3\n"
                            "speed,120k,14,2.0\nspeed,120k,40,1.8\n");
    ASSERT_EQ(m.grid.lines, 2u);
    const struct {
        double s, t;
    } cases[] = {{0.25, 0.4}, {0.5, 0.5}, {0.9, 0.05}, {0.1, 0.97}, {0, 0.3}, {1, 1}};
    for (const auto &c : cases) {
        const double w = 10 + 20 * c.t + c.s * (4 + 6 * c.t);
        const double pr = 1.5 - 0.2 * c.t + c.s * 0.5;
        const map::Figures f = map::place(m, w, pr);
        SCOPED_TRACE(std::to_string(c.s) + ", " + std::to_string(c.t));
        ASSERT_TRUE(f.hasspeed);
        EXPECT_NEAR(f.speed, 100000 + 20000 * c.s, 1e-6);
        ASSERT_TRUE(f.hasbeta);
        EXPECT_NEAR(f.beta, c.t, 1e-9);
        EXPECT_EQ(map::verdictname(f.verdict), std::string("ok"));
    }
    // The made lines through the ends: surge from (10, 1.5) to (14, 2); left of it, surge.
    EXPECT_EQ(map::cells(map::place(m, 11, 1.75)).verdict, "surge");
    EXPECT_EQ(map::cells(map::place(m, 12, 1.75)).surge_margin, "0.0");
    EXPECT_EQ(map::cells(map::place(m, 35, 1.55)).choke_margin, "0.0");
    // Above the top line, overspeed; below the lowest, no speed, off the made lines' ratios.
    EXPECT_EQ(map::cells(map::place(m, 20, 2.2)).verdict, "overspeed");
    EXPECT_EQ(map::cells(map::place(m, 20, 1.2)).speed, "");
}

TEST(Model, ALineListedOutOfOrderPlacesAsInOrder)
{
    // A speed line whose middle points were added after its ends, and one turning back at
    // choke (its last points at falling flow), listed shuffled with a point twice.
    const std::string head = "kind,label,flow,ratio\nsurge,,9,1.4\nsurge,,16,2.3\n";
    const std::string inorder = head + "speed,100k,10,1.5\nspeed,100k,20,1.6\nspeed,100k,30,1.55\n"
                                       "speed,100k,38,1.3\nspeed,100k,40,1.1\n"
                                       "speed,150k,15,2.2\nspeed,150k,30,2.3\nspeed,150k,42,2.1\n"
                                       "speed,150k,45,1.8\nspeed,150k,44,1.5\nspeed,150k,43,1.3\n";
    const std::string shuffled = head + "speed,100k,10,1.5\nspeed,100k,40,1.1\nspeed,100k,30,1.55\n"
                                        "speed,100k,20,1.6\nspeed,100k,38,1.3\nspeed,100k,20,1.6\n"
                                        "speed,150k,43,1.3\nspeed,150k,15,2.2\nspeed,150k,45,1.8\n"
                                        "speed,150k,30,2.3\nspeed,150k,44,1.5\nspeed,150k,42,2.1\n";
    const map::Map a = made(inorder), b = made(shuffled);
    ASSERT_EQ(b.speeds.size(), 2u);
    ASSERT_EQ(b.speeds[0].pts.size(), 5u); // the point listed twice dropped
    ASSERT_EQ(b.speeds[1].pts.size(), 6u);
    for (size_t i = 0; i < 2; ++i)
        for (size_t k = 0; k < a.speeds[i].pts.size(); ++k) {
            EXPECT_EQ(b.speeds[i].pts[k].flow, a.speeds[i].pts[k].flow) << i << " " << k;
            EXPECT_EQ(b.speeds[i].pts[k].ratio, a.speeds[i].pts[k].ratio) << i << " " << k;
        }
    // The made choke line through the true choke ends: (40, 1.1) and (43, 1.3), not (45, 1.8).
    ASSERT_EQ(b.choke.pts.size(), 2u);
    EXPECT_EQ(b.choke.pts[1].flow, 43);
    EXPECT_EQ(b.choke.pts[1].ratio, 1.3);
    for (const map::Pt &p : {map::Pt{25, 1.9}, map::Pt{35, 1.8}, map::Pt{41, 1.6}, map::Pt{20, 1.7},
                             map::Pt{42, 1.6}}) {
        const map::Written x = map::cells(map::place(a, p.flow, p.ratio));
        const map::Written y = map::cells(map::place(b, p.flow, p.ratio));
        SCOPED_TRACE(std::to_string(p.flow) + ", " + std::to_string(p.ratio));
        EXPECT_EQ(x.verdict, "ok");
        EXPECT_NE(x.speed, "");
        EXPECT_EQ(std::make_tuple(x.surge_margin, x.choke_margin, x.speed, x.verdict),
                  std::make_tuple(y.surge_margin, y.choke_margin, y.speed, y.verdict));
    }
}

TEST(Model, ASpeedBetweenSurgeAndTheNextLinesStart)
{
    // Speed lines starting further right as they rise, surge made through their starts: a
    // point just right of surge, left of where the upper line starts, has a speed.
    const map::Map m = made("kind,label,flow,ratio\nspeed,100k,10,1.5\nspeed,100k,40,1.5\n"
                            "speed,200k,30,2.5\nspeed,200k,50,2.5\n");
    const map::Written f = map::cells(map::place(m, 21, 2.0));
    EXPECT_EQ(f.verdict, "ok");
    EXPECT_EQ(f.surge_margin, "4.8");
    // s = 0.5 across; the beta line through it from 10 + 30 t to 30 + 20 t: 20 + 25 t = 21.
    EXPECT_EQ(f.speed, "150000");
    EXPECT_NEAR(map::place(m, 21, 2.0).beta, 0.04, 1e-9);
}

TEST(Model, PointEfficienciesUpToTheLastSpeedLine)
{
    // An efficiency at each point, the lines ending at different flows: a point just below the
    // top line near its choke end, where no other line reaches its flow, has an efficiency.
    const map::Map m = made("kind,label,flow,ratio,eff\n"
                            "speed,100k,10,1.5,70\nspeed,100k,30,1.4,60\n"
                            "speed,200k,20,2.5,74\nspeed,200k,50,2.2,64\n");
    ASSERT_TRUE(m.pointeffs);
    // At s = 0.9 across and t = 0.95 along: flow 10 + 20 t + s (10 + 10 t), ratio
    // 1.5 - 0.1 t + s (1 - 0.2 t); the efficiency 70 - 10 t + s (4 + 0 t).
    const double s = 0.9, t = 0.95;
    const double w = 10 + 20 * t + s * (10 + 10 * t), pr = 1.5 - 0.1 * t + s * (1 - 0.2 * t);
    ASSERT_GT(w, 30); // beyond the lower line's reach
    const map::Figures f = map::place(m, w, pr);
    ASSERT_TRUE(f.haseff);
    EXPECT_NEAR(f.eff, 70 - 10 * t + s * 4, 1e-9);
    EXPECT_NEAR(f.speed, 190000, 1e-6);
    EXPECT_EQ(map::verdictname(f.verdict), std::string("ok"));
}

TEST(Model, OnIslandsTheGridKeepsTheBand)
{
    // Inside the innermost island its own efficiency; between two, within the two.
    const map::Map m = made(kLongMap);
    for (double w = 16; w < 50; w += 0.7)
        for (double pr = 1.5; pr <= 2.5; pr += 0.05) {
            const map::Figures f = map::place(m, w, pr);
            if (f.haslo && !f.hashi)
                EXPECT_EQ(f.eff, f.lo) << w << " " << pr;
            else if (f.haslo)
                EXPECT_TRUE(f.eff >= f.lo && f.eff <= f.hi) << w << " " << pr;
            else
                EXPECT_FALSE(f.haseff) << w << " " << pr;
        }
}

TEST(Model, TheBandFromTheGridIsTheIslandsOwn)
{
    // The islands of kLongMap, a C among them, with its speed lines (the band from the grid's
    // cells, an outline's crossings counted from a cell's corner) and without (each outline
    // tested whole): the same band at every point.
    std::string islands;
    for (const char *l = kLongMap; *l;) {
        const char *e = std::strchr(l, '\n');
        const std::string line(l, static_cast<size_t>(e - l));
        if (line.rfind("island", 0) == 0)
            islands += line + "\n";
        l = e + 1;
    }
    const map::Map grid = made(kLongMap);
    const map::Map bare = made("kind,label,flow,ratio\nsurge,,20,2.5\nsurge,,10,1.5\n" + islands);
    ASSERT_GE(grid.grid.lines, 2u);
    ASSERT_EQ(bare.grid.lines, 0u);
    int between = 0;
    for (double w = 10.05; w < 50; w += 0.37)
        for (double pr = 1.5; pr <= 2.5; pr += 0.0123) {
            const map::Figures a = map::place(grid, w, pr), b = map::place(bare, w, pr);
            EXPECT_EQ(map::island(a), map::island(b)) << w << " " << pr;
            between += a.haslo && a.hashi;
        }
    EXPECT_GT(between, 100);
    // And on docs/map.csv, bent islands between sloping speed lines.
    map::Map docs, plain;
    cli::Error e;
    ASSERT_TRUE(map::read(TURBOCALC_SOURCE "/docs/map.csv", docs, e)) << e.message;
    plain = docs;
    plain.lines.erase(std::remove_if(plain.lines.begin(), plain.lines.end(),
                                     [](const map::Line &l) { return l.kind == map::Kind::speed; }),
                      plain.lines.end());
    ASSERT_TRUE(map::finish(docs, e) && map::finish(plain, e)) << e.message;
    for (double w = 0.04; w < 0.29; w += 0.00173)
        for (double pr = 1.05; pr <= 2.85; pr += 0.00917)
            EXPECT_EQ(map::island(map::place(docs, w, pr)), map::island(map::place(plain, w, pr)))
                << w << " " << pr;
}

TEST(Names, ThatAreNoMap)
{
    struct Case {
        const char *file, *text, *want;
    } cases[] = {
        {"0.76%.csv", "1,1\n2,2\n",
         "dataset \"0.76%\": an efficiency of 0.76 % is outside 1 to 100 %"},
        {"eff 101.csv", "1,1\n2,2\n", "an efficiency of 101 % is outside 1 to 100 %"},
        {"999.csv", "1,1\n2,2\n", "dataset \"999\": an efficiency of 999 %"},
        {"315.csv", "1,1\n2,2\n",
         "is outside 1 to 100 % (a tip speed is named with its unit: 315 m/s)"},
        {"Dataset 1.csv", "1,1\n2,2\n", "dataset \"Dataset 1\" is not understood"},
        {"sae.txt", "A map\n1 2\n90000 0.1 1.5 0.7\n90000 0.2 1.6\n",
         "line 4: \"90000 0.2 1.6\" is not rpm, flow, ratio and efficiency"},
    };
    for (const Case &c : cases) {
        map::Map m;
        cli::Error e;
        EXPECT_FALSE(map::readtext(c.file, c.text, m, e) && map::finish(m, e)) << c.file;
        EXPECT_NE(e.message.find(c.want), std::string::npos) << e.message;
    }
}

} // namespace
