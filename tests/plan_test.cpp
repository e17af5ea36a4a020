// From a power target to the manifold pressure, and candidate compressors ranked on one line.
#include "plan/compare.h"
#include "plan/goals.h"
#include "plan/target.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calc/formulas.h"
#include "map/map.h"
#include "units/factors.h"

namespace {

using plan::Engine;

// ---- The target's mass flow -----------------------------------------------------------------

TEST(Target, MassFlowFromPowerFuelAndRatio)
{
    struct Case {
        double hp, bsfc, afr, lbmin;
    };
    const Case cases[] = {
        {300, 0.5, 12, 30},                // 150 lb/h of fuel, 1800 lb/h of air
        {450, 0.70, 8, 42},                // E85: 315 lb/h of fuel, 2520 lb/h of air
        {0, 0.5, 12, 0},                   // no power, no air
        {123.4, 0.55, 11.5, 780.505 / 60}, // 67.87 lb/h of fuel
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(plan::massflow(c.hp, {c.afr, c.bsfc}), c.lbmin, 1e-12) << c.hp;
        if (c.hp > 0) {
            EXPECT_NEAR(plan::power(c.lbmin, {c.afr, c.bsfc}), c.hp, 1e-12) << c.hp;
        }
    }
}

TEST(Target, MetricPowerAndConsumption)
{
    // 200 kW at 300 g/kWh burn 60 kg of fuel an hour; at 12:1, 720 kg of air, 26.455 lb/min.
    const double fuel = 200.0 * 300 / 453.59237; // lb/h
    const double air = fuel * 12 / 60;
    const double hp = 200 / units::kKwHp, bsfc = 300 / units::kGkwhLbhph;
    EXPECT_NEAR(plan::massflow(hp, {12, bsfc}), air, air * 1e-12);
    EXPECT_NEAR(air, 26.45547, 1e-5);
    EXPECT_NEAR(plan::power(air, {12, bsfc}) * units::kKwHp, 200, 1e-9);
}

// ---- The manifold pressure ------------------------------------------------------------------

// A 2.0 litre engine at 6000 rpm, 90% volumetric efficiency, 72% compressor, 80 F air and a
// half inch of vacuum at the suction.
Engine engine(Engine::Cooling cooling)
{
    Engine e;
    e.tempin = 80;
    e.sucvac = 0.5f;
    e.rpm = 6000;
    e.cid = 122;
    e.voleff = 90;
    e.compreff = 72;
    e.cooling = cooling;
    return e;
}

// The manifold's temperature at a manifold pressure, worked out in double from the row.
double temperature(const Engine &e, double presman)
{
    if (e.cooling == Engine::Cooling::fixed)
        return e.tempman;
    const double presin = e.sucvac * -14.696 / 29.921;
    const double ratio = (presman + e.drop + 14.7) / (presin + 14.7);
    const double tout =
        (std::pow(ratio, 0.263) - 1) * (e.tempin + 459.6) / (e.compreff / 100.0) + e.tempin;
    return e.cooling == Engine::Cooling::none ? tout : tout - e.iceff / 100 * (tout - e.tempin);
}

// The manifold pressure giving w lb/min, from the gas law turned round: the density w needs
// at the row's swept volume, and the pressure giving that density at the manifold's
// temperature (found again from the pressure until it settles, where it follows the outlet).
double needed(const Engine &e, double w)
{
    const double density = w / (e.cid / 2.0 / 1728 * e.rpm * e.voleff / 100);
    double p = 0;
    for (int k = 0; k < 200; ++k)
        p = density * (temperature(e, p) + 459.6) * 10.73 / 29 - 14.7;
    return p;
}

TEST(Target, ManifoldPressureGivesTheTargetsMassFlow)
{
    struct Case {
        const char *what;
        Engine e;
        double hp;
        bool exact; // some manifold pressure gives the float nearest the target
    };
    std::vector<Case> cases;
    Engine cooled = engine(Engine::Cooling::fixed);
    cooled.tempman = 110;
    cases.push_back({"intercooled, 110 F", cooled, 300, true});
    cooled.drop = 1.5f;
    cases.push_back({"intercooled, 1.5 psi drop", cooled, 300, true});
    cases.push_back({"not intercooled", engine(Engine::Cooling::none), 250, false});
    Engine hot = engine(Engine::Cooling::none);
    hot.compreff = 60;
    hot.tempin = 100;
    cases.push_back({"not intercooled, 60% at 100 F", hot, 220, true});
    Engine eff = engine(Engine::Cooling::effectiveness);
    eff.iceff = 70;
    eff.drop = 2;
    cases.push_back({"70% effective, 2 psi drop", eff, 350, true});
    const plan::Fuel fuel{12, 0.5};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const double w = plan::massflow(c.hp, fuel);
        plan::State s;
        std::string why;
        ASSERT_TRUE(plan::solve(c.e, w, 100, s, why)) << why;
        EXPECT_NEAR(s.presman, needed(c.e, w), 2e-4);
        EXPECT_EQ(s.presout, s.presman + c.e.drop);
        // Fed back through the calculator's own formulas, the pressure gives the target.
        const float presin = getpresin(c.e.sucvac);
        const float ratio = getcompratio(presin, s.presout);
        const float tempout = gettempout(c.e.tempin, ratio, c.e.compreff);
        const float tempman =
            c.e.cooling == Engine::Cooling::fixed ? c.e.tempman
            : c.e.cooling == Engine::Cooling::none
                ? tempout
                : static_cast<float>(tempout - c.e.iceff / 100 * (tempout - c.e.tempin));
        EXPECT_EQ(tempman, s.tempman);
        const float mass =
            getmassflow(c.e.cid, getdensity(s.presman, tempman), c.e.rpm, c.e.voleff);
        EXPECT_EQ(mass, s.massflow);
        // The float nearest the target where some density gives it; else, as near as any
        // density near the one needed comes (a density's step can be more than the mass
        // flow's: at 25 lb/min a third of the floats are no density's mass flow).
        float nearest = HUGE_VALF;
        const double k = c.e.cid / 2.0 / 1728 * c.e.rpm * c.e.voleff / 100;
        float d = static_cast<float>(w / k);
        for (int n = 0; n < 8; ++n)
            d = std::nextafter(d, 0.0f);
        for (int n = 0; n < 16; ++n, d = std::nextafter(d, 1.0f)) {
            const float m = getmassflow(c.e.cid, d, c.e.rpm, c.e.voleff);
            if (std::fabs(m - w) < std::fabs(nearest - w))
                nearest = m;
        }
        EXPECT_EQ(mass, nearest);
        EXPECT_EQ(mass == static_cast<float>(w), c.exact);
        // And it is the lowest that does.
        const float below = std::nextafter(s.presman, -HUGE_VALF);
        EXPECT_LT(plan::at(c.e, below).massflow, static_cast<float>(w));
    }
}

TEST(Target, OutOfReachOrNeedingNoBoost)
{
    struct Case {
        const char *what;
        Engine e;
        double hp;
        const char *why;
    };
    Engine cooled = engine(Engine::Cooling::fixed);
    cooled.tempman = 110;
    Engine slow = engine(Engine::Cooling::none);
    slow.rpm = 2000;
    Engine still = cooled;
    still.rpm = 0;
    const Case cases[] = {
        {"1500 hp at 2000 rpm", slow, 1500,
         "the target's 150.000 lb/min is out of reach below a discharge pressure of 100 psig "
         "("},
        {"20 hp at 6000 rpm", engine(Engine::Cooling::none), 20,
         "the target's 2.000 lb/min needs no boost: the engine draws "},
        {"20 hp at 6000 rpm, intercooled", cooled, 20,
         "the target's 2.000 lb/min needs no boost: the engine draws "},
        {"no power", cooled, 0, "the target's mass flow (0.000 lb/min) is not above 0"},
        {"no engine speed", still, 300,
         "the engine draws no air (cid, rpm and voleff must be above 0)"},
    };
    for (const Case &c : cases) {
        plan::State s;
        std::string why;
        EXPECT_FALSE(plan::solve(c.e, plan::massflow(c.hp, {12, 0.5}), 100, s, why)) << c.what;
        EXPECT_EQ(why.substr(0, std::string(c.why).size()), c.why) << c.what << ": " << why;
    }
}

// The argument that the search rests on (the mass flow rises with the manifold pressure) holds
// over the whole range searched, at steps of a hundredth of a psi, for an efficiency well
// below any compressor's.
TEST(Target, MassFlowRisesWithManifoldPressure)
{
    for (const float eff : {72.0f, 40.0f, 27.0f}) {
        Engine e = engine(Engine::Cooling::none);
        e.compreff = eff;
        float last = 0;
        for (int k = 0; k <= 10000; ++k) {
            const plan::State s = plan::at(e, getpresin(e.sucvac) + static_cast<float>(k) / 100);
            EXPECT_GE(s.massflow, last) << eff << "% at " << s.presman;
            last = s.massflow;
        }
    }
}

// ---- The target's columns -------------------------------------------------------------------

TEST(Goals, ColumnsTakenOutOfTheRows)
{
    plan::Goals g;
    std::vector<std::string> header = {"rpm", " HP ", "afr", "cid", "bsfc_gkwh"};
    std::string why;
    ASSERT_TRUE(g.read(header, why)) << why;
    EXPECT_EQ(header, (std::vector<std::string>{"rpm", "cid"}));
    std::vector<std::string> cells = {"6000", "300", "12", "122", "300"};
    plan::Goal goal;
    ASSERT_TRUE(g.next(cells, "row 1 (line 2)", '.', goal, why)) << why;
    EXPECT_EQ(cells, (std::vector<std::string>{"6000", "122"}));
    EXPECT_TRUE(goal.target && goal.fuel);
    EXPECT_EQ(goal.hp, 300);
    EXPECT_EQ(goal.f.afr, 12);
    EXPECT_NEAR(goal.f.bsfc, 0.49319, 1e-5); // 300 g / (453.59 g/lb) per 0.7457 kWh / hp
    // An empty cell keeps the row before's; a short record is empty at its end.
    cells = {"6500", "320", "", "122"};
    ASSERT_TRUE(g.next(cells, "row 2 (line 3)", '.', goal, why)) << why;
    EXPECT_EQ(cells, (std::vector<std::string>{"6500", "122"}));
    EXPECT_EQ(goal.hp, 320);
    EXPECT_EQ(goal.f.afr, 12);
    EXPECT_NEAR(goal.f.bsfc, 0.49319, 1e-5);
}

TEST(Goals, KilowattsOptionsAndDecimalCommas)
{
    plan::Goals g;
    g.afr = 11.5;
    g.bsfc = 0.5;
    std::vector<std::string> header = {"kw", "rpm"};
    std::string why;
    ASSERT_TRUE(g.read(header, why)) << why;
    std::vector<std::string> cells = {"223,70996", "6000"};
    plan::Goal goal;
    ASSERT_TRUE(g.next(cells, "row 1 (line 2)", ',', goal, why)) << why;
    EXPECT_NEAR(goal.hp, 300, 1e-4); // 300 hp of 745.7 W
    EXPECT_EQ(goal.f.afr, 11.5);
    EXPECT_EQ(goal.f.bsfc, 0.5);

    // The fuel alone: the power the mass flow supports, with no target.
    plan::Goals fuel;
    header = {"rpm", "afr", "bsfc"};
    ASSERT_TRUE(fuel.read(header, why)) << why;
    EXPECT_FALSE(fuel.target());
    EXPECT_TRUE(fuel.fuel());
}

TEST(Goals, BadHeaders)
{
    struct Case {
        std::vector<std::string> header;
        double afr, bsfc;
        const char *why;
    };
    const Case cases[] = {
        {{"hp", "afr"},
         0,
         0,
         "a power target (column hp) needs the fuel consumption (a column bsfc or bsfc_gkwh, or "
         "--bsfc)"},
        {{"kw"},
         0,
         0.5,
         "a power target (column kw) needs the air-fuel ratio (a column afr or --afr)"},
        {{"hp"},
         0,
         0,
         "a power target (column hp) needs the air-fuel ratio (a column afr or --afr) and the fuel "
         "consumption (a column bsfc or bsfc_gkwh, or --bsfc)"},
        {{"hp", "kw"}, 12, 0.5, "columns hp and kw both give the power target"},
        {{"bsfc", "BSFC_gkwh"},
         12,
         0.5,
         "columns bsfc and BSFC_gkwh both give the fuel consumption"},
        {{"afr", "afr"}, 12, 0.5, "column afr named twice"},
    };
    for (const Case &c : cases) {
        plan::Goals g;
        g.afr = c.afr;
        g.bsfc = c.bsfc;
        std::vector<std::string> header = c.header;
        std::string why;
        EXPECT_FALSE(g.read(header, why));
        EXPECT_EQ(why, c.why);
    }
}

TEST(Goals, BadCells)
{
    struct Case {
        std::vector<std::string> cells;
        const char *why;
    };
    const Case cases[] = {
        {{"6000", "lots", "12"}, "row 1 (line 2), column hp: \"lots\" is no number"},
        {{"6000", "-1", "12"}, "row 1 (line 2), column hp: -1 is below 0"},
        {{"6000", "300", "0"}, "row 1 (line 2), column afr: 0 is not above 0"},
        {{"6000", "", "12"}, "row 1 (line 2), column hp: empty in the first row"},
        {{"6000", "300", "12", "4"}, "row 1 (line 2): 4 cells, the header has 3"},
        {{"6000", "300", "1e999"}, "row 1 (line 2), column afr: \"1e999\" is no number"},
    };
    for (const Case &c : cases) {
        plan::Goals g;
        g.bsfc = 0.5;
        std::vector<std::string> header = {"rpm", "hp", "afr"};
        std::string why;
        ASSERT_TRUE(g.read(header, why)) << why;
        std::vector<std::string> cells = c.cells;
        plan::Goal goal;
        EXPECT_FALSE(g.next(cells, "row 1 (line 2)", '.', goal, why));
        EXPECT_EQ(why, c.why);
    }
}

// ---- Candidates -----------------------------------------------------------------------------

struct Point {
    double flow, ratio, rpm;
};
// The operating line, on the maps' own axis (lb/min at the calculator's reference).
const Point kLine[] = {{25, 1.8, 3000}, {30, 2.0, 4000}, {32, 2.2, 5000}};

plan::Summary judge(const std::string &file)
{
    plan::Candidate c;
    cli::Error e;
    EXPECT_TRUE(
        plan::load(std::string(PLAN_MAPS) + "/" + file, map::Unit::none, map::Ref(), 1, 0, c, e))
        << e.message;
    c.name = file;
    std::vector<plan::LinePoint> line;
    for (const Point &p : kLine)
        line.push_back({p.flow, p.ratio, p.rpm});
    return plan::judge(c, line);
}

TEST(Compare, MadeUpMapsInTheirKnownOrder)
{
    // Worked by hand from the maps' straight lines: b is a's map a quarter larger, its lowest
    // margin 33.6 (surge at 5000 rpm: (32 - 21.25) / 32) to a's 31.9 (choke at 5000: (47 -
    // 32) / 47); d is a's with islands of 72 and 78, the same margins and 78 at every point;
    // c is a's digitised the other way round, so equal to a and second in the order given; o
    // is b's without its speed lines above 2, an overspeed at 5000, its top line 150000 rpm
    // reached at 4000; s is a's 1.9 times, in surge at 5000 ((32 - 32.3) / 32). b's 73.6 at
    // 3000 rpm: inside the 70 island, 0.111 of the spans from it and 0.044 from the 75; s at
    // 3000 rpm is ok but outside its islands, so its lowest efficiency is <70.
    std::vector<plan::Summary> all;
    for (const char *f : {"a.csv", "b.csv", "c.csv", "d.csv", "o.csv", "s.csv"})
        all.push_back(judge(f));
    const std::vector<size_t> order = plan::rank(all);
    std::vector<std::string> rows;
    for (const size_t i : order)
        rows.push_back(plan::cells(all[i]));
    const std::vector<std::string> want = {
        "b.csv,3,3,0,0,0,0,33.6,5000,45.5,5000,68.0,73.6,74.5,1,",
        "d.csv,3,3,0,0,0,0,46.9,5000,31.9,5000,68.0,78.0,78.0,2,",
        "a.csv,3,3,0,0,0,0,46.9,5000,31.9,5000,68.0,75.0,75.0,3,",
        "c.csv,3,3,0,0,0,0,46.9,5000,31.9,5000,68.0,75.0,75.0,3,",
        "o.csv,3,2,0,0,1,0,33.6,5000,46.7,4000,100.0,73.5,74.2,5,overspeed 5000 rpm",
        "s.csv,3,2,1,0,0,0,-0.9,5000,64.2,5000,60.0,<70,70.6,6,surge 5000 rpm",
    };
    EXPECT_EQ(rows, want);
}

TEST(Compare, FiguresAsShownAndUnknownsRankLower)
{
    auto clean = [](const char *name, double surge, double choke, double eff) {
        plan::Summary s;
        s.name = name;
        s.points = 2;
        s.count[0] = 2;
        s.hassurge = surge >= 0, s.surge = surge;
        s.haschoke = choke >= 0, s.choke = choke;
        s.haseff = eff >= 0, s.meaneff = s.mineff = eff;
        return s;
    };
    std::vector<plan::Summary> all = {
        clean("shows 20.0, 75.0", 20.04, 30, 74.96),
        clean("no efficiency", 25, 30, -1),
        clean("also 20.0, 75.0", 19.96, 40, 75.04), // the same as shown: a tie, in given order
        clean("choke unknown", 25, -1, 70),         // the surge margin alone
        clean("no margins", -1, -1, 90),
        clean("75.1", 20, 20, 75.1),
    };
    plan::Summary bad = clean("one surge point", 60, 60, 90);
    bad.count[0] = 1, bad.count[1] = 1;
    all.push_back(bad);
    const std::vector<size_t> order = plan::rank(all);
    std::vector<std::string> got;
    for (const size_t i : order)
        got.push_back(std::to_string(all[i].rank) + " " + all[i].name);
    const std::vector<std::string> want = {
        "1 choke unknown", "2 no efficiency",   "3 75.1", "4 shows 20.0, 75.0", "4 also 20.0, 75.0",
        "6 no margins",    "7 one surge point",
    };
    EXPECT_EQ(got, want);
}

// The man page gives the rule in the words of the comment line above the table (its first
// letter a capital there, and its lines wrapped).
TEST(Compare, RuleInTheManPage)
{
    std::ifstream in(PLAN_MAN);
    ASSERT_TRUE(in.good());
    std::string text, line;
    while (std::getline(in, line))
        text += line + " ";
    EXPECT_NE(text.find(std::string("R") + (plan::kRule + 1) + "."), std::string::npos);
}

TEST(Compare, CandidateNameQuotedForCsv)
{
    plan::Summary s = plan::summarise("maps/big, \"new\".csv", {}, 0);
    s.rank = 1;
    EXPECT_EQ(plan::cells(s), "\"maps/big, \"\"new\"\".csv\",0,0,0,0,0,0,,,,,,,,1,");
}

} // namespace

namespace {

// A summary made of its points' verdicts at engine speeds, through the running add().
plan::Summary line(const char *name, const std::vector<std::pair<plan::Verdict, double>> &points)
{
    plan::Summary s;
    s.name = name;
    for (const auto &v : points) {
        plan::Placed p;
        p.verdict = v.first;
        p.rpm = v.second;
        plan::add(s, p, 0);
    }
    return s;
}

// What fails where, and the verdict on the choice: nothing passing names the best's failing
// points by kind, count and first and last rpm; one passing says so.
TEST(Compare, VerdictAndWhatFailsWhere)
{
    using V = plan::Verdict;
    const plan::Summary surging =
        line("surging.csv",
             {{V::surge, 3000}, {V::ok, 3500}, {V::surge, 2500}, {V::surge, 2750}, {V::ok, 4000}});
    const plan::Summary two = line("two.csv", {{V::ok, 3000},
                                               {V::overspeed, 6000},
                                               {V::offmap, 6500},
                                               {V::offmap, 7000},
                                               {V::choke, 5000}});
    const plan::Summary clean = line("clean.csv", {{V::ok, 3000}, {V::ok, 6000}});
    EXPECT_EQ(plan::fails(surging), "surge 2500-3000 rpm");
    EXPECT_EQ(plan::fails(two), "choke 5000 rpm / overspeed 6000 rpm / off-map 6500-7000 rpm");
    EXPECT_EQ(plan::fails(clean), "");
    EXPECT_EQ(surging.lowrpm[1], 2500);
    EXPECT_EQ(surging.highrpm[1], 3000);

    struct Case {
        std::vector<plan::Summary> all;
        const char *verdict;
    };
    const Case cases[] = {
        {{two, surging},
         "no candidate holds every point: the best, surging.csv, has 3 points in surge at "
         "2500-3000 rpm"},
        {{two},
         "no candidate holds every point: the best, two.csv, has 1 point in choke at 5000 rpm, "
         "1 in overspeed at 6000 rpm and 2 off the map at 6500-7000 rpm"},
        {{surging, clean, two}, "the best, clean.csv, holds every point (1 of 3 candidates does)"},
        {{clean, clean}, "the best, clean.csv, holds every point (2 of 2 candidates do)"},
        {{clean}, "the best, clean.csv, holds every point (1 of 1 candidate does)"},
    };
    for (const Case &c : cases) {
        std::vector<plan::Summary> all = c.all;
        const std::vector<size_t> order = plan::rank(all);
        EXPECT_EQ(plan::verdict(all, order), c.verdict);
    }
}

// A running summary is the one of the whole line at once.
TEST(Compare, RunningSummaryIsTheWholeLines)
{
    plan::Candidate c;
    cli::Error e;
    ASSERT_TRUE(
        plan::load(std::string(PLAN_MAPS) + "/s.csv", map::Unit::none, map::Ref(), 1, 0, c, e))
        << e.message;
    c.name = "s.csv";
    std::vector<plan::LinePoint> all;
    plan::Summary running;
    running.name = c.name;
    for (const Point &p : kLine) {
        all.push_back({p.flow, p.ratio, p.rpm});
        plan::judge(c, all.back(), running);
    }
    EXPECT_EQ(plan::cells(running), plan::cells(plan::judge(c, all)));
    EXPECT_EQ(plan::cells(running), "s.csv,3,2,1,0,0,0,-0.9,5000,64.2,5000,60.0,<70,70.6,0,"
                                    "surge 5000 rpm");
}

// A candidate of several files is the map they make together; an empty name between commas
// is an option's error.
TEST(Compare, CandidateOfSeveralFiles)
{
    const std::string wpd = std::string(PLAN_MAPS) + "/wpd";
    const std::string list =
        wpd + "/surge limit.csv," + wpd + "/choke.csv," + wpd + "/90000.csv," + wpd +
        "/120000.csv," + wpd + "/150000.csv," + wpd + "/180000.csv," + wpd + "/eff 76.csv," + wpd +
        "/72% left.csv," + wpd + "/72% right.csv," + wpd + "/0.66 first half.csv," + wpd +
        "/0.66 second half.csv," + wpd + "/0.6 bottom.csv," + wpd + "/0.6 top.csv";
    map::Ref ref;
    ASSERT_TRUE(map::reference("298K,100kPa", ref));
    plan::Candidate folder, files;
    cli::Error e;
    ASSERT_TRUE(plan::load(wpd, map::Unit::kgs, ref, 1, 0, folder, e)) << e.message;
    ASSERT_TRUE(plan::load(list, map::Unit::kgs, ref, 1, 0, files, e)) << e.message;
    EXPECT_EQ(files.name, list);
    std::vector<plan::LinePoint> line;
    for (const Point &p : kLine)
        line.push_back({p.flow, p.ratio, p.rpm});
    plan::Summary a = plan::judge(folder, line), b = plan::judge(files, line);
    a.name = b.name = "";
    EXPECT_EQ(plan::cells(a), plan::cells(b));

    plan::Candidate bad;
    EXPECT_FALSE(plan::load(wpd + "/choke.csv,", map::Unit::kgs, ref, 1, 0, bad, e));
    EXPECT_EQ(e.status, 64);
    EXPECT_EQ(e.message,
              "--candidate " + wpd + "/choke.csv,: an empty file name between its commas");
}

} // namespace
