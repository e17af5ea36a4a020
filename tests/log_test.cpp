// turbocalc-log's parts: the units against independent arithmetic, the pull filter and the
// bins, and every bad command line and bad log with its status and message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "frame.h"
#include "options.h"
#include "pull.h"
#include "run.h"
#include "units.h"

namespace {

struct Outcome {
    int status = 0;
    std::string out, err;
    std::vector<std::string> warnings;
};

// The program's run on a log in memory, as main makes it (parse, then run).
Outcome go(const std::vector<std::string> &args, const std::string &log)
{
    std::vector<std::string> all = {"turbocalc-log"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : all)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    options::Options o;
    Outcome r;
    const cli::Result parsed = options::parse(static_cast<int>(all.size()), argv.data(), o);
    if (parsed.error) {
        r.status = parsed.error.status;
        r.err = parsed.error.message;
        return r;
    }
    FILE *f = tmpfile();
    EXPECT_NE(f, nullptr);
    fwrite(log.data(), 1, log.size(), f);
    rewind(f);
    const logrun::Result res = logrun::run(o, f, "log.csv");
    fclose(f);
    r.status = res.status;
    r.out = res.table;
    r.err = res.error;
    r.warnings = res.warnings;
    return r;
}

// The data rows of a table, as lines.
std::vector<std::string> rows(const std::string &table)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < table.size()) {
        const size_t end = table.find('\n', at);
        const std::string line = table.substr(at, end - at);
        if (!line.empty() && line[0] != '#')
            out.push_back(line);
        at = end == std::string::npos ? table.size() : end + 1;
    }
    return out;
}

std::vector<std::string> cells(const std::string &line)
{
    std::vector<std::string> out(1);
    for (char c : line)
        if (c == ',')
            out.emplace_back();
        else
            out.back().push_back(c);
    return out;
}

std::string fixed2(double v)
{
    char text[64];
    snprintf(text, sizeof text, "%.2f", v);
    return text;
}

const std::vector<std::string> kBasic = {"--rpm", "RPM",   "--manifold", "MAP:psia",
                                         "--iat", "IAT:F", "--maf",      "MAF:lb/min",
                                         "--cid", "200",   "--tempin",   "80"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string> &more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// A pull of three rows a bin at 3000, 3250 and 3500 rpm.
const char *const kPull = "Time,RPM,MAP,IAT,MAF,TPS\n"
                          "0.0,2950,24.7,100,20.0,100\n"
                          "0.1,3000,24.8,101,20.2,100\n"
                          "0.2,3050,24.6,102,20.1,100\n"
                          "0.3,3200,25.7,103,22.0,100\n"
                          "0.4,3250,25.5,104,22.4,100\n"
                          "0.5,3300,25.6,105,22.2,100\n"
                          "0.6,3450,26.7,104,24.0,100\n"
                          "0.7,3500,26.8,104,24.6,100\n"
                          "0.8,3550,26.6,104,24.2,100\n";

// Independent arithmetic: 1 psi = 6.894757 kPa, 1 inHg = 3.386389 kPa, 1 lb = 453.59237 g.
TEST(LogUnits, PressuresAgainstTheirDefinitions)
{
    struct Case {
        const char *name;
        double value, psi;
        bool gauge;
    } const cases[] = {
        {"psig", 15, 15, true},
        {"PSIA", 29.7, 29.7, false},
        {"kPa", 100, 100 / 6.894757, false},
        {"kpag", 103.4, 103.4 / 6.894757, true},
        {"bar", 2.0, 200 / 6.894757, false},
        {"BarG", 1.0, 100 / 6.894757, true},
    };
    for (const Case &c : cases) {
        units::Pressure u{};
        ASSERT_TRUE(units::parse(c.name, u)) << c.name;
        EXPECT_EQ(units::gauge(u), c.gauge) << c.name;
        EXPECT_NEAR(units::psi(u, c.value), c.psi, c.psi * 2e-6) << c.name;
    }
    struct Baro {
        const char *name;
        double value, psia;
    } const baros[] = {{"kpa", 101.325, 14.69595},
                       {"hPa", 1013.25, 14.69595},
                       {"psia", 12.23, 12.23},
                       {"inHg", 29.921, 29.921 * 3.386389 / 6.894757}};
    for (const Baro &b : baros) {
        units::Baro u{};
        ASSERT_TRUE(units::parse(b.name, u)) << b.name;
        EXPECT_NEAR(units::psia(u, b.value), b.psia, 2e-4) << b.name;
    }
    units::Pressure p{};
    units::Baro b{};
    for (const char *name : {"", "psi", "kpaa", "mbar", "atm", "inhg "})
        EXPECT_FALSE(units::parse(name, p)) << name;
    for (const char *name : {"", "mbar", "mmhg", "psig", "kpag"})
        EXPECT_FALSE(units::parse(name, b)) << name;
}

TEST(LogUnits, TemperaturesAndFlowsAgainstTheirDefinitions)
{
    struct Temperature {
        const char *name;
        double value, f;
    } const temps[] = {
        {"F", 77, 77}, {"f", -40, -40}, {"C", 0, 32}, {"c", 100, 212}, {"C", -40, -40}};
    for (const Temperature &t : temps) {
        units::Temperature u{};
        ASSERT_TRUE(units::parse(t.name, u)) << t.name;
        EXPECT_NEAR(units::fahrenheit(u, t.value), t.f, 1e-12) << t.name << " " << t.value;
    }
    struct Flow {
        const char *name;
        double value, lbmin;
    } const flows[] = {{"g/s", 453.59237, 60}, {"kg/h", 453.59237 * 0.06, 1}, {"LB/MIN", 40, 40}};
    for (const Flow &f : flows) {
        units::Flow u{};
        ASSERT_TRUE(units::parse(f.name, u)) << f.name;
        EXPECT_NEAR(units::lbmin(u, f.value), f.lbmin, 1e-9) << f.name;
    }
    units::Temperature t{};
    units::Flow f{};
    for (const char *name : {"", "K", "degF", "R"})
        EXPECT_FALSE(units::parse(name, t)) << name;
    for (const char *name : {"", "g/min", "kg/s", "lb/h", "cfm"})
        EXPECT_FALSE(units::parse(name, f)) << name;
}

// The same manifold pressure (29.70 psia, 15.00 psig in the calculator's frame) logged in each
// unit gives the same table row.
TEST(LogUnits, EachManifoldUnitGivesTheSameRow)
{
    struct Case {
        const char *unit, *a, *b, *c;
    } const cases[] = {
        {"psia", "29.7", "29.7", "29.7"},
        {"psig", "15", "15", "15"},
        {"kpa", "204.7740", "204.7740", "204.7740"},
        {"kpag", "103.4212", "103.4212", "103.4212"},
        {"bar", "2.047740", "2.047740", "2.047740"},
        {"barg", "1.034212", "1.034212", "1.034212"},
    };
    std::string first;
    for (const Case &c : cases) {
        const std::string log = std::string("RPM,MAP,IAT,MAF\n3000,") + c.a + ",100,20\n3010," +
                                c.b + ",100,20\n3220," + c.c + ",100,20\n";
        const Outcome r =
            go(with({"--rpm", "RPM", "--manifold", std::string("MAP:") + c.unit, "--iat", "IAT:F",
                     "--maf", "MAF:lb/min", "--cid", "100", "--tempin", "80", "--min-rows", "1"},
                    {}),
               log);
        ASSERT_EQ(r.status, 0) << c.unit << ": " << r.err;
        const std::vector<std::string> row = cells(rows(r.out)[1]);
        EXPECT_EQ(row[4], "15.00") << c.unit;
        if (first.empty())
            first = rows(r.out)[1];
        EXPECT_EQ(rows(r.out)[1], first) << c.unit;
    }
}

// The efficiency by independent arithmetic: the calculator's density and mass flow in double.
TEST(LogEfficiency, MassFlowOfTheCalculatorIsTheLoggedOne)
{
    const Outcome r = go(kBasic, kPull);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> table = rows(r.out);
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0], "rpm,tempin,sucvac,presout,presman,cid,voleff,compreff,tempman");
    const double lbmin[] = {20.1, 22.2, 24.2};
    for (size_t k = 1; k < table.size(); ++k) {
        const std::vector<std::string> c = cells(table[k]);
        const double pm = std::stod(c[4]) + 14.7, t = std::stod(c[8]) + 459.6;
        const double density = pm * 29 / (10.73 * t);
        const double w = std::stod(c[5]) / 3456 * std::stod(c[0]) * density * std::stod(c[6]) / 100;
        // The efficiency is written to 0.01 %.
        EXPECT_NEAR(w, lbmin[k - 1], lbmin[k - 1] * 0.005 / std::stod(c[6]) + 1e-6) << table[k];
    }
    EXPECT_EQ(table[1], "3000,80,0,10.00,10.00,200,97.22,70,101.0");
}

TEST(LogFrame, SiteGaugesGoIntoTheCalculatorsFrameWithTheSameAbsolutes)
{
    frame::Gauges site;
    site.sucvac = 1.0;
    site.presout = 16.0;
    site.presman = 14.5;
    const double b = 12.23;
    const frame::Gauges g = frame::tocalc(b, site);
    const double inhg = 14.696 / 29.921;
    EXPECT_NEAR(14.7 - g.sucvac * inhg, b - site.sucvac * inhg, 1e-12);
    EXPECT_NEAR(g.presout + 14.7, b + 16.0, 1e-12);
    EXPECT_NEAR(g.presman + 14.7, b + 14.5, 1e-12);
    const frame::Gauges same = frame::tocalc(14.7, site);
    EXPECT_NEAR(same.sucvac, 1.0, 1e-12);
    EXPECT_NEAR(same.presman, 14.5, 1e-12);
    for (double x : {70.0, 0.8, 122.0474, -3.25, 1e-7, 3e20, 0.0})
        EXPECT_EQ(frame::stored(frame::digits(x)), static_cast<float>(x)) << x;
    EXPECT_EQ(frame::digits(70), "70");
    EXPECT_EQ(frame::digits(0.8), "0.8");
}

struct FilterCase {
    const char *what;
    std::vector<double> rpm, throttle; // no throttle: every row at full throttle
    double noise;
    std::vector<int> in;
    int pulls;
};

TEST(LogFilter, Cases)
{
    const FilterCase cases[] = {
        {"a steady rise", {2000, 2500, 3000, 3500}, {}, 100, {1, 1, 1, 1}, 1},
        {"part throttle left out",
         {2000, 2500, 3000, 3500, 4000},
         {50, 60, 50, 96, 95},
         100,
         {0, 0, 0, 1, 1},
         1},
        {"two pulls about a lift",
         {2000, 2500, 2600, 3000, 3500},
         {100, 100, 20, 100, 100},
         100,
         {1, 1, 0, 1, 1},
         2},
        {"a dip within the noise kept",
         {2000, 2100, 2050, 2200, 2400},
         {},
         100,
         {1, 1, 1, 1, 1},
         1},
        {"a dip beyond it ends the pull", {2000, 2300, 2150, 2600}, {}, 100, {1, 1, 1, 1}, 2},
        {"the fall after the top left out",
         {3000, 3500, 4000, 3950, 3700, 3400, 3100},
         {},
         100,
         {1, 1, 1, 0, 0, 0, 0},
         1},
        {"a plateau at the top kept", {3000, 3500, 4000, 4000, 3000}, {}, 100, {1, 1, 1, 1, 0}, 1},
        {"no rise beyond the noise is no pull", {3000, 3020, 3010, 3080}, {}, 100, {0, 0, 0, 0}, 0},
        {"a stopped engine is no pull", {0, 0, -5, 1000, 2000}, {}, 100, {0, 0, 0, 1, 1}, 1},
        {"noise 0: any dip ends it", {1000, 1100, 1090, 1200}, {}, 0, {1, 1, 1, 1}, 2},
        {"a falling stretch alone",
         {5000, 4800, 4600, 4400},
         {100, 100, 100, 100},
         100,
         {0, 0, 0, 0},
         0},
    };
    for (const FilterCase &c : cases) {
        pull::Rule rule;
        rule.throttle = !c.throttle.empty();
        rule.noise = c.noise;
        int pulls = -1;
        const std::vector<bool> in = pull::select(rule, c.rpm, c.throttle, pulls);
        std::vector<int> got(in.begin(), in.end());
        EXPECT_EQ(got, c.in) << c.what;
        EXPECT_EQ(pulls, c.pulls) << c.what;
    }
}

TEST(LogBins, CentredOnMultiplesWithTheUpperEndOut)
{
    const std::vector<double> rpm = {2380, 2400, 2624.9, 2625, 2875, 9000};
    const std::vector<bool> in = {true, true, true, true, true, false};
    const std::vector<pull::Bin> bins = pull::bins(rpm, in, 250);
    ASSERT_EQ(bins.size(), 3u);
    EXPECT_EQ(bins[0].centre, 2500);
    EXPECT_EQ(bins[0].rows, (std::vector<size_t>{0, 1, 2}));
    EXPECT_EQ(bins[1].centre, 2750);
    EXPECT_EQ(bins[1].rows, (std::vector<size_t>{3}));
    EXPECT_EQ(bins[2].centre, 3000);
    const std::vector<pull::Bin> wide = pull::bins(rpm, in, 1000);
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_EQ(wide[0].centre, 2000);
    EXPECT_EQ(wide[0].rows, (std::vector<size_t>{0, 1}));
    EXPECT_EQ(wide[1].centre, 3000);
}

TEST(LogBins, Medians)
{
    EXPECT_EQ(pull::median({3, 1, 2}), 2);
    EXPECT_EQ(pull::median({4, 1, 3, 2}), 2.5);
    EXPECT_EQ(pull::median({5}), 5);
    EXPECT_EQ(pull::median({7, 7, 100, 7}), 7);
    EXPECT_EQ(pull::median({}), 0);
}

// Each bin's row is the median of each column over its rows; thin bins go and are counted.
TEST(LogBins, TableRowsAreMediansAndThinBinsGo)
{
    const std::string log =
        std::string(kPull) + "0.9,3700,27,104,26,100\n0.95,3720,27,104,26,100\n";
    const Outcome r = go(with(kBasic, {"--throttle", "tps"}), log);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> table = rows(r.out);
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(cells(table[2])[0], "3250");
    EXPECT_EQ(cells(table[2])[4], "10.90"); // 25.6 psia
    EXPECT_EQ(cells(table[2])[8], "104.0");
    EXPECT_EQ(cells(table[3])[0], "3500");
    EXPECT_NE(r.out.find("11 rows; 11 in 1 pull"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("3 bins of 9 rows used, 1 thinner bin of 2 rows dropped"),
              std::string::npos)
        << r.out;
    const Outcome two = go(with(kBasic, {"--min-rows", "2", "--bin", "500"}), log);
    ASSERT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(rows(two.out).size(), 3u); // 3000 (4 rows), 3500 (7 rows)
    EXPECT_EQ(cells(rows(two.out)[1])[0], "3025");
    EXPECT_EQ(cells(rows(two.out)[2])[0], "3500");
}

TEST(LogTable, CommentLineNamesLogFilterBinsAndRows)
{
    const std::string log = std::string(kPull) + "1.0,3560,,104,24,100\n1.1,3570,27,104,24,\n";
    const Outcome r = go(with(kBasic, {"--throttle", "TPS", "--wot", "90", "--noise", "60"}), log);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "# turbocalc-log: log.csv: 11 rows (2 dropped for a blank cell); 9 in 1 pull: full "
              "throttle (TPS at least 90 %), speed rising, dips of up to 60 rpm kept; bins of "
              "250 rpm with at least 3 rows: 3 bins of 9 rows used; intercooled");
}

TEST(LogTable, SemicolonLogWithDecimalCommasQuotesAndBom)
{
    const Outcome comma = go(with(kBasic, {"--noise", "50"}), kPull);
    std::string log = "\xef\xbb\xbf\"Time\";\"RPM\";\"MAP\";IAT;MAF;TPS\r\n";
    for (const char *line :
         {"0;2950;24,7;100;20,0;100", "0;3000;24,8;101;20,2;100", "0;3050;\"24,6\";102;20,1;100"})
        log += std::string(line) + "\r\n";
    const Outcome r = go(with(kBasic, {"--noise", "50"}), log);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(rows(r.out)[1], rows(comma.out)[1]);
}

TEST(LogTable, SiteColumnAndNoIntercooler)
{
    const std::string log =
        "RPM,MAP,IAT,MAF,Baro,Amb\n"
        "3000,180,60,70,85.0,20\n3010,181,60,70,85.2,20\n3020,182,60,70,85.4,20\n";
    const Outcome r = go({"--rpm", "rpm", "--manifold", "map:kpa", "--iat", "iat:c", "--maf",
                          "maf:g/s", "--litres", "2", "--baro", "baro:kpa", "--ambient", "amb:C",
                          "--no-intercooler", "--min-rows", "1", "--noise", "10"},
                         log);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> table = rows(r.out);
    EXPECT_EQ(table[0], "rpm,tempin,sucvac,presout,presman,cid,voleff,compreff,tempman,baro_kpa");
    const std::vector<std::string> c = cells(table[1]);
    EXPECT_EQ(c[1], "68.0");
    EXPECT_EQ(c[4], fixed2((181 - 85.2) * 0.145038));
    EXPECT_EQ(c[5], "122.0474");
    EXPECT_EQ(c[8], "");
    EXPECT_EQ(c[9], "85.200");
    // The logged 140 deg F is far from the calculator's outlet temperature.
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0].rfind("the 3000 rpm bin: logged intake temperature 140.0 deg F, the "
                                  "calculator's outlet temperature ",
                                  0),
              0u)
        << r.warnings[0];
    EXPECT_NE(r.out.find("; no intercooler; intake temperature logged/calculator's outlet, deg F: "
                         "3000 rpm 140.0/"),
              std::string::npos);
}

// A barometer in psia or in Hg gives the table's baro column, in Hg as turbocalc-sweep reads
// it; the manifold's gauge pressure is against it, and the efficiency is the calculator's at
// the same absolute pressures. 12 psia = 12 x 29.921 / 14.696 = 24.4318 in Hg.
TEST(LogTable, BarometerInPsiaOrInchesOfMercury)
{
    struct Case {
        const char *unit, *cell;
    } const cases[] = {{"psia", "12.0"}, {"inHg", "24.432"}, {"inhg", "24.4318"}};
    const double inhg = 14.696 / 29.921, baro = 24.432 * inhg;
    for (const Case &c : cases) {
        const std::string log = std::string("RPM,MAP,IAT,MAF,Baro\n3000,26.0,100,20,") + c.cell +
                                "\n3010,26.0,100,20," + c.cell + "\n3020,26.0,100,20," + c.cell +
                                "\n";
        const Outcome r = go(with(kBasic, {"--baro", std::string("Baro:") + c.unit, "--min-rows",
                                           "1", "--noise", "10"}),
                             log);
        ASSERT_EQ(r.status, 0) << c.unit << ": " << r.err;
        const std::vector<std::string> table = rows(r.out);
        ASSERT_EQ(table.size(), 2u) << r.out;
        EXPECT_EQ(table[0], "rpm,tempin,sucvac,presout,presman,cid,voleff,compreff,tempman,baro");
        const std::vector<std::string> cell = cells(table[1]);
        EXPECT_EQ(cell[9], "24.432") << c.unit;
        EXPECT_EQ(cell[4], fixed2(26.0 - baro)) << c.unit;
        // The calculator's manifold: the site's gauge put in its 14.7 psia frame.
        const double pm = std::stod(cell[4]) + baro, t = 100 + 459.6;
        const double w = 200.0 / 3456 * 3010 * (pm * 29 / (10.73 * t)) * std::stod(cell[6]) / 100;
        EXPECT_NEAR(w, 20, 20 * 0.005 / std::stod(cell[6]) + 1e-4) << table[1];
    }
}

TEST(LogWarnings, EfficiencyOutOfRangeNamesItsBin)
{
    // The flow logged in g/s but mapped as lb/min: an efficiency near a thousand.
    const Outcome high = go(with(kBasic, {"--min-rows", "1", "--noise", "50"}),
                            "RPM,MAP,IAT,MAF\n3000,24.7,100,200\n3100,24.7,100,200\n");
    ASSERT_EQ(high.status, 0) << high.err;
    ASSERT_EQ(high.warnings.size(), 1u);
    EXPECT_EQ(high.warnings[0].rfind("the 3000 rpm bin: volumetric efficiency ", 0), 0u);
    EXPECT_NE(high.warnings[0].find(" %, above 115: a sensor's scaling or a column's unit may be "
                                    "wrong"),
              std::string::npos);
    const Outcome low = go(with(kBasic, {"--min-rows", "1", "--noise", "50"}),
                           "RPM,MAP,IAT,MAF\n3000,24.7,100,2\n3100,24.7,100,2\n");
    ASSERT_EQ(low.warnings.size(), 1u);
    EXPECT_NE(low.warnings[0].find("below 50"), std::string::npos);
    const Outcome fine = go(with(kBasic, {"--min-rows", "1", "--noise", "50"}),
                            "RPM,MAP,IAT,MAF\n3000,24.7,100,18\n3100,24.7,100,18\n");
    EXPECT_TRUE(fine.warnings.empty());
}

struct ErrorCase {
    std::vector<std::string> args;
    std::string log;
    int status;
    std::string message;
};

TEST(LogErrors, Options)
{
    const ErrorCase cases[] = {
        {with(kBasic, {"--baro", "B:mbar"}), "", 64,
         "--baro: unit \"mbar\" not understood (kpa, hpa, psia or inhg)"},
        {{"--rpm", "RPM", "--manifold", "MAP:psi"},
         "",
         64,
         "--manifold: unit \"psi\" not understood (psig, psia, kpa, kpag, bar or barg)"},
        {{"--iat", "IAT"}, "", 64, "--iat takes COLUMN:UNIT, the unit F or C"},
        {{"--maf", "MAF:"}, "", 64, "--maf takes COLUMN:UNIT, the unit g/s, kg/h or lb/min"},
        {with(kBasic, {"--baro", "map:kpa"}), "", 64,
         "column \"map\" mapped twice (--manifold and --baro)"},
        {with(kBasic, {"--throttle", "rpm"}), "", 64,
         "column \"rpm\" mapped twice (--rpm and --throttle)"},
        {with(kBasic, {"--manifold", "X:kpa"}), "", 64, "--manifold given twice"},
        {with(kBasic, {"--cid", "100"}), "", 64, "--cid given twice"},
        {with(kBasic, {"--litres", "2"}), "", 64,
         "--cid and --litres both given: one displacement"},
        {{"--rpm", "RPM", "--manifold", "MAP:psia", "--iat", "IAT:F", "--maf", "MAF:lb/min",
          "--tempin", "80"},
         "",
         64,
         "--cid or --litres is needed (the displacement)"},
        {with(kBasic, {"--ambient", "A:C"}), "", 64,
         "--tempin and --ambient both given: one inlet temperature"},
        {{"--rpm", "RPM", "--manifold", "MAP:psia", "--iat", "IAT:F", "--maf", "MAF:lb/min",
          "--cid", "1"},
         "",
         64,
         "--tempin or --ambient is needed (the air at the inlet)"},
        {{"--manifold", "MAP:psia", "--maf", "MAF:g/s"}, "", 64, "--rpm is needed (see --help)"},
        {{"--rpm", "R", "--manifold", "MAP:psia", "--maf", "MAF:g/s", "--cid", "1", "--tempin",
          "1"},
         "",
         64,
         "--iat is needed (the manifold temperature), unless --no-intercooler"},
        {with(kBasic, {"--cid"}), "", 64, "--cid needs a value"},
        {{"--cid", "0"}, "", 64, "--cid takes a number above 0"},
        {{"--litres", "inf"}, "", 64, "--litres takes a number above 0"},
        {{"--compreff", "0"}, "", 64, "--compreff takes a percentage above 0, at most 100"},
        {{"--tempin", "-500"}, "", 64, "--tempin takes a temperature above -459.6 deg F"},
        {{"--wot", "nan"}, "", 64, "--wot takes a percentage from 0 to 100"},
        {{"--bin", "0"}, "", 64, "--bin takes a number of rpm above 0"},
        {{"--noise", "-1"}, "", 64, "--noise takes a number of rpm, 0 or more"},
        {{"--icdrop", "-1"}, "", 64, "--icdrop takes a pressure of 0 or more"},
        {{"--sucvac", "30"}, "", 64, "--sucvac takes a vacuum below 29.921 in Hg"},
        {{"--min-rows", "2.5"}, "", 64, "--min-rows takes a whole number from 1"},
        {{"--min-rows", "0"}, "", 64, "--min-rows takes a whole number from 1"},
        {{"--rpm", " "}, "", 64, "--rpm needs a column name"},
        {{"--frobnicate"}, "", 64, "unknown option --frobnicate (see --help)"},
        {with(kBasic, {"a.csv", "b.csv"}), "", 64, "one log at most (see --help)"},
    };
    for (const ErrorCase &c : cases) {
        const Outcome r = go(c.args, c.log);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
    }
}

TEST(LogErrors, Logs)
{
    const std::string longcell(5000, '7');
    const ErrorCase cases[] = {
        {with(kBasic, {"--throttle", "tps"}), "Time,RPM,MAP,IAT\n1,2,3,4\n", 1,
         "no column \"MAF\" (--maf) in the log; its columns: Time, RPM, MAP, IAT"},
        {with(kBasic, {"--throttle", "Throttle"}), kPull, 1,
         "no column \"Throttle\" (--throttle) in the log; its columns: Time, RPM, MAP, IAT, MAF, "
         "TPS"},
        {kBasic, "RPM,MAP,IAT,MAF,rpm\n", 1, "column \"RPM\" is in the log's header 2 times"},
        {kBasic, "", 1, "log.csv: no header line: the log is empty"},
        {kBasic, "# only a comment\n\n", 1, "log.csv: no header line: the log is empty"},
        {kBasic, "RPM,MAP,IAT,MAF\n", 1, "log.csv: the log has a header but no rows"},
        {kBasic, "RPM,MAP,IAT,MAF\n3000,24,100,20\n3100,24,100,x1\n", 1,
         "row 2 (line 3), column \"MAF\": \"x1\" is no number"},
        {kBasic, "RPM,MAP,IAT,MAF\n# c\n3000,24,100,20\n3100,1e999,100,20\n", 1,
         "row 2 (line 4), column \"MAP\": \"1e999\" is no number"},
        {kBasic, "RPM,MAP,IAT,MAF\n3000,24,100," + longcell + "\n", 1,
         "row 1 (line 2), column \"MAF\": a cell of 4096 characters or more"},
        {kBasic, "RPM,MAP,IAT,MAF\n3000,24,100,\"20\n", 1,
         "row 1 (line 2): a quoted cell is not closed at the end of the log"},
        {kBasic, "RPM,MAP,IAT,MAF\n3000,24,,20\n3100,24,100,\n", 1,
         "no row of log.csv is in a pull: every row full throttle (no throttle column), speed "
         "rising, dips of up to 100 rpm kept"},
        {with(kBasic, {"--throttle", "TPS"}),
         "RPM,MAP,IAT,MAF,TPS\n3000,24,100,20,50\n4000,24,100,20,94.9\n", 1,
         "no row of log.csv is in a pull: full throttle (TPS at least 95 %), speed rising, dips "
         "of up to 100 rpm kept"},
        {with(kBasic, {"--min-rows", "4"}), kPull, 1,
         "no bin of 250 rpm has 4 rows (the 9 rows in a pull fall in 3 bins)"},
        {with(kBasic, {"--bin", "1e8", "--min-rows", "1"}),
         "RPM,MAP,IAT,MAF\n1e39,24,100,20\n2e39,24,100,20\n", 1,
         "the 999999999999999939709166371603178586112 rpm bin: a figure beyond what the "
         "calculator holds (999999999999999939709166371603178586112)"},
        {kBasic, "RPM,MAP,IAT,MAF\n3000,-1.3,100,20\n3050,-1.3,100,20\n3110,-1.3,100,20\n", 1,
         "the 3000 rpm bin: the manifold's absolute pressure is -1.300 psia"},
        // A barometer of 0 (or so little that the table's three decimals make it 0).
        {with(kBasic, {"--baro", "B:kpa", "--min-rows", "1"}),
         "RPM,MAP,IAT,MAF,B\n3000,24,100,20,0\n3110,24,100,20,0\n", 1,
         "the 3000 rpm bin: the air pressure 0.000 kPa is not above 0"},
        {with(kBasic, {"--baro", "B:psia", "--min-rows", "1"}),
         "RPM,MAP,IAT,MAF,B\n3000,24,100,20,0.0001\n3110,24,100,20,0.0001\n", 1,
         "the 3000 rpm bin: the air pressure 0.000 in Hg is not above 0"},
    };
    for (const ErrorCase &c : cases) {
        const Outcome r = go(c.args, c.log);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.warnings.empty());
    }
}

} // namespace
