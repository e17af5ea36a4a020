// turbocalc-log's parts: the units against independent arithmetic, the pull filter and the
// bins, and every bad command line and bad log with its status and message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "calc/floatrule.h"
#include "log/names.h"
#include "log/options.h"
#include "log/pull.h"
#include "log/run.h"
#include "table/format.h"
#include "table/table.h"
#include "units/site.h"
#include "units/units.h"

namespace {

// Gathers what one in-memory run of the program gives, so that a test can compare it with
// literals. runon fills it by one of two paths: a command line that options::parse refuses sets
// status and err and leaves out, warnings and notes empty, while an accepted one copies its five
// fields from logrun::run's result. The tests then take out apart with rows and cells, where row 0
// is the table's header line, and rebuild the figures with their own formulas.
struct Outcome {
    int status = 0;
    std::string out, err;
    std::vector<std::string> warnings, notes;
};

// The program's run on logs in memory, as main makes it (parse, then run), each log under
// its name.
Outcome runon(const std::vector<std::string> &args,
              const std::vector<std::pair<std::string, std::string>> &logs)
{
    // The program name stands first because options::parse is given the argc and argv that main
    // would get, where argv[0] is no option.
    std::vector<std::string> all = {"turbocalc-log"};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of all, so all must not grow or change after this loop,
    // or they would dangle. Copying args into all also gives the writable characters that a char *
    // argv needs, since args itself is const.
    std::vector<char *> argv;
    for (std::string &a : all)
        argv.push_back(&a[0]);
    // C ends argv with a null pointer at argv[argc]. The count passed to parse is all.size(),
    // which does not include this entry.
    argv.push_back(nullptr);
    options::Options o;
    Outcome r;
    const cli::Result parsed = options::parse(static_cast<int>(all.size()), argv.data(), o);
    // A bad command line returns here, before a log is written or run is called. The message is
    // kept as it is, with no program name in front, and that is the form the error cases compare
    // against.
    if (parsed.error) {
        r.status = parsed.error.status;
        r.err = parsed.error.message;
        return r;
    }
    std::vector<logrun::Input> inputs;
    for (const auto &log : logs) {
        // A temporary file gives run a real FILE * and is removed by the C library when it is
        // closed. Writing by size, not up to a terminator, keeps the NUL bytes of the UTF-16 logs.
        // The rewind is needed: a stream open for update must be repositioned between a write and
        // a read, and reading has to start at the first byte.
        FILE *f = tmpfile();
        EXPECT_NE(f, nullptr);
        fwrite(log.second.data(), 1, log.second.size(), f);
        rewind(f);
        // The name goes with the stream because messages and the table's comment line quote it:
        // the expected texts in this file say log.csv, or log1.csv and log2.csv.
        inputs.push_back({f, log.first});
    }
    const logrun::Result res = logrun::run(o, inputs);
    // runon opened the streams, so it closes them, and not before run has returned its result.
    for (const logrun::Input &i : inputs)
        fclose(i.in);
    r.status = res.status;
    r.out = res.table;
    r.err = res.error;
    r.warnings = res.warnings;
    r.notes = res.notes;
    return r;
}

// One log, named log.csv.
Outcome go(const std::vector<std::string> &args, const std::string &log)
{
    // The fixed name log.csv is part of many expected messages, so changing it here means changing
    // those texts too.
    return runon(args, {{"log.csv", log}});
}

// The data rows of a table, as lines.
std::vector<std::string> rows(const std::string &table)
{
    // Drops blank lines and lines that start with #, but keeps the line of column names. So
    // element 0 is that header, element 1 the lowest bin of the table, and a table of three bins
    // gives a size of 4.
    std::vector<std::string> out;
    size_t at = 0;
    while (at < table.size()) {
        const size_t end = table.find('\n', at);
        // When the last line has no newline, end is npos and end - at is larger than what is left.
        // substr cuts that to the end of the string, and the step below then sets at to the
        // table's size, which ends the loop.
        const std::string line = table.substr(at, end - at);
        if (!line.empty() && line[0] != '#')
            out.push_back(line);
        at = end == std::string::npos ? table.size() : end + 1;
    }
    return out;
}

// Splits at every comma and knows nothing of quotes, which is enough for the table's figures but
// not for a log with quoted cells. It starts with one empty cell, so "a,,b" gives three cells, a
// trailing comma gives an empty last one, and an empty line gives one cell.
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

// Rounds an independently computed figure to two decimals, the form the table uses for pressures
// and the efficiency. Tests can then compare text with text and need no tolerance.
std::string fixed2(double v)
{
    char text[64];
    snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// Maps kPull's columns with their units, 200 cubic inches and 80 deg F at the inlet. It names no
// throttle, so every row counts as full throttle, and it leaves the defaults of 250 rpm bins, at
// least 3 rows and 100 rpm of noise. A test that needs another --cid, --tempin or mapping must
// write its own list, because an option given twice is an error.
const std::vector<std::string> kBasic = {"--rpm", "RPM",   "--manifold", "MAP:psia",
                                         "--iat", "IAT:F", "--maf",      "MAF:lb/min",
                                         "--cid", "200",   "--tempin",   "80"};

// Takes args by value, so shared lists such as kBasic stay as they are. The additions go at the
// end and do not override: repeating an option already in args ends in a "given twice" error,
// which LogErrors relies on.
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

// A name that parse refuses marks the test as failed and names the unit, but does not stop it, so
// the later cases in a table still run.
units::Unit unit(units::Kind kind, const char *name)
{
    units::Unit u;
    EXPECT_TRUE(units::parse(kind, name, u)) << name;
    return u;
}

// Independent arithmetic: 1 psi = 6.894757 kPa, 1 inHg = 3.386389 kPa, 1 lb = 453.59237 g.
TEST(LogUnits, PressuresAgainstTheirDefinitions)
{
    // psi is the expected figure in the unit's own frame: the conversion scales and adds no
    // atmosphere, so 15 psig stays 15. With 1 bar = 100 kPa, 2.0 bar is 200 / 6.894757 = 29.01
    // psi. The mixed case of BarG and the leading space of " inHg" check that spelling and padding
    // do not matter.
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
        {"mbar", 1013.25, 101.325 / 6.894757, false},
        {"hPa", 996, 99.6 / 6.894757, false},
        {" inHg", 29.921, 29.921 * 3.386389 / 6.894757, false},
        {"psi", 15, 15, false},
    };
    for (const Case &c : cases) {
        const units::Unit u = unit(units::Kind::pressure, c.name);
        EXPECT_EQ(units::gauge(u.pressure), c.gauge) << c.name;
        // The tolerance is relative, because the conversion need not use these exact definitions.
        // Other tests here take an inch of mercury as 14.696 / 29.921 = 0.491160 psi, while
        // 3.386389 / 6.894757 is 0.491154. The two differ by about 1.2e-5, inside the 2e-5
        // allowed.
        EXPECT_NEAR(units::psi(u.pressure, c.value), c.psi, c.psi * 2e-5) << c.name;
        // psi, kPa and bar do not say the frame; the column's name or values tell it.
        const std::string n = table::name(c.name);
        EXPECT_EQ(units::framed(u.pressure), n != "psi" && n != "kpa" && n != "bar") << c.name;
    }
    units::Unit u;
    // Besides the misspelt names, this holds valid units of other kinds, rpm and C. parse must
    // judge a name by the kind it is asked for, or a temperature column could pass as a pressure.
    for (const char *name : {"", "psx", "kpaa", "atm", "mmhg", "rpm", "C"})
        EXPECT_FALSE(units::parse(units::Kind::pressure, name, u)) << name;
}

TEST(LogUnits, TemperaturesFlowsAndSpeedsAsLogsWriteThem)
{
    // The degree sign comes as UTF-8 (C2 B0), as the single byte B0, as the look-alike ordinal
    // sign (C2 BA) and as a star. The literals are split before the letter C because a hex escape
    // takes as many hex digits as follow it, and C is one. Kelvin uses 459.67, so 0 K is -459.67
    // deg F, although the calculator's own formulas add 459.6.
    struct Temperature {
        const char *name;
        double value, f;
    } const temps[] = {{"F", 77, 77},
                       {"f", -40, -40},
                       {"C", 0, 32},
                       {"c", 100, 212},
                       {"C", -40, -40},
                       {"\xc2\xb0"
                        "C",
                        20, 68},
                       {"\xb0"
                        "C",
                        20, 68},
                       {"degC", 20, 68},
                       {"*C", 20, 68},
                       {"\xc2\xba"
                        "C",
                        20, 68},
                       {"*F", 20, 20},
                       {"Grad C", 20, 68},
                       {"deg F", 50, 50},
                       {"K", 273.15, 32.0},
                       {"k", 0, -459.67}};
    for (const Temperature &t : temps) {
        const units::Unit u = unit(units::Kind::temperature, t.name);
        EXPECT_NEAR(units::fahrenheit(u.temperature, t.value), t.f, 1e-9)
            << t.name << " " << t.value;
    }
    // The values are chosen to come out round. 453.59237 g/s is one pound a second, so 60 lb/min;
    // 453.59237 x 0.06 = 27.2155 kg/h is 1 lb/min; 2400 lb/h over 60 is 40. For cfm, 1.225 kg/m3
    // is 0.076474 lb in a cubic foot, so 100 cfm is about 7.647 lb/min.
    struct Flow {
        const char *name;
        double value, lbmin;
    } const flows[] = {{"g/s", 453.59237, 60},
                       {"kg/h", 453.59237 * 0.06, 1},
                       {"LB/MIN", 40, 40},
                       {"lb/h", 2400, 40},
                       // A volume of standard air: 1.225 kg/m3, a foot 0.3048 m.
                       {"cfm", 100, 100 * 1.225 * 0.3048 * 0.3048 * 0.3048 / 0.45359237}};
    for (const Flow &f : flows) {
        const units::Unit u = unit(units::Kind::flow, f.name);
        EXPECT_NEAR(units::lbmin(u.flow, f.value), f.lbmin, 1e-9) << f.name;
    }
    // One Unit is reused for these checks, since only parse's answer matters. "Grad C" passed
    // above as a temperature, but "grad" alone must fail: it names no scale. The empty name fails
    // for each kind, so a missing unit cannot pass as a default one.
    units::Unit u;
    for (const char *name : {"rpm", "1/min", "RPM"})
        EXPECT_TRUE(units::parse(units::Kind::speed, name, u)) << name;
    for (const char *name : {"", "R", "grad", "kpa"})
        EXPECT_FALSE(units::parse(units::Kind::temperature, name, u)) << name;
    for (const char *name : {"", "g/min", "kg/s", "m3/h"})
        EXPECT_FALSE(units::parse(units::Kind::flow, name, u)) << name;
    for (const char *name : {"", "rps", "%"})
        EXPECT_FALSE(units::parse(units::Kind::speed, name, u)) << name;
}

// The same manifold pressure (29.70 psia, 15.00 psig in the calculator's frame) logged in each
// unit gives the same table row.
TEST(LogUnits, EachManifoldUnitGivesTheSameRow)
{
    // a, b and c are the manifold cells of the log's three rows. They are text, so that the log
    // carries exactly these digits. 204.7740 kPa x 0.145038 is 29.70 psia, and 103.4212 kPag x
    // 0.145038 is 15.00 psig.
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
        // 3000 and 3010 rpm share the 3000 bin and 3220 falls in the 3250 bin. The last row is
        // needed: it makes the rise 220 rpm, and a rise that is not beyond the default noise of
        // 100 rpm is no pull. Bins of two rows and one row are also why the run below sets
        // --min-rows 1.
        const std::string log = std::string("RPM,MAP,IAT,MAF\n3000,") + c.a + ",100,20\n3010," +
                                c.b + ",100,20\n3220," + c.c + ",100,20\n";
        const Outcome r =
            go(with({"--rpm", "RPM", "--manifold", std::string("MAP:") + c.unit, "--iat", "IAT:F",
                     "--maf", "MAF:lb/min", "--cid", "100", "--tempin", "80", "--min-rows", "1"},
                    {}),
               log);
        ASSERT_EQ(r.status, 0) << c.unit << ": " << r.err;
        const std::vector<std::string> row = cells(rows(r.out)[1]);
        // presman is a gauge figure in the calculator's frame, 29.70 - 14.7 = 15.00. Checking it
        // against a literal keeps the comparison with first from passing on rows that are equally
        // wrong.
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
    EXPECT_EQ(table[0], "rpm,tempin,sucvac,presout,presman,cid,voleff,massflow,compreff,tempman");
    // The medians of the three flows in each bin, worked out by hand from kPull: 20.0, 20.2 and
    // 20.1 give 20.1, then 22.0, 22.4 and 22.2 give 22.2, and 24.0, 24.6 and 24.2 give 24.2.
    const double lbmin[] = {20.1, 22.2, 24.2};
    for (size_t k = 1; k < table.size(); ++k) {
        const std::vector<std::string> c = cells(table[k]);
        const double pm = std::stod(c[4]) + 14.7, t = std::stod(c[9]) + 459.6;
        // The gas law with 29 lb/lbmol for air, 10.73 psi ft3/(lbmol R) and absolute pressure and
        // temperature gives lb/ft3. For the 3000 bin, 24.7 x 29 / (10.73 x 560.6) = 0.11908.
        const double density = pm * 29 / (10.73 * t);
        // 3456 is 2 x 1728: cubic inches to cubic feet, and one filling in two turns of a
        // four-stroke engine. For the first bin, 200 / 3456 x 3000 x 0.11908 is 20.67 lb/min at
        // 100 %, and 20.1 / 20.67 gives the 97.22 % expected below.
        const double w = std::stod(c[5]) / 3456 * std::stod(c[0]) * density * std::stod(c[6]) / 100;
        // The efficiency is written to 0.01 %.
        EXPECT_NEAR(w, lbmin[k - 1], lbmin[k - 1] * 0.005 / std::stod(c[6]) + 1e-6) << table[k];
    }
    // Pins a whole row, its decimals included. presout equals presman, since nothing in kBasic
    // sets a drop across the intercooler, and 70 is the compressor efficiency when --compreff is
    // not given. tempman is 101.0, the median of 100, 101 and 102 deg F.
    EXPECT_EQ(table[1], "3000,80,0,10.00,10.00,200,97.22,20.100,70,101.0");
}

// frame changes gauge readings taken at a site's air pressure into ones against 14.7 psia. At
// 12.23 psia a manifold gauge of 14.5 becomes 12.23 + 14.5 - 14.7 = 12.03, and 1 in Hg of vacuum
// becomes about 6.03, as the thinner air counts as vacuum too. What must stay the same is the
// absolute pressure, so each check compares absolutes on both sides.
TEST(LogFrame, SiteGaugesGoIntoTheCalculatorsFrameWithTheSameAbsolutes)
{
    site::Gauges site;
    site.sucvac = 1.0;
    site.presout = 16.0;
    site.presman = 14.5;
    const double b = 12.23;
    const site::Gauges g = site::frame(b, site);
    const double inhg = 14.696 / 29.921;
    EXPECT_NEAR(14.7 - g.sucvac * inhg, b - site.sucvac * inhg, 1e-12);
    EXPECT_NEAR(g.presout + 14.7, b + 16.0, 1e-12);
    EXPECT_NEAR(g.presman + 14.7, b + 14.5, 1e-12);
    // At 14.7 psia the two frames are the same, so the readings must come back unchanged.
    const site::Gauges same = site::frame(14.7, site);
    EXPECT_NEAR(same.sucvac, 1.0, 1e-12);
    EXPECT_NEAR(same.presman, 14.5, 1e-12);
    // shortest must write enough digits for the text to read back as the same float, and no more
    // than that: 0.8 is "0.8", not the longer decimal expansion of the nearest float. The values
    // include a negative one, zero, and sizes from 1e-7 to 3e20.
    for (double x : {70.0, 0.8, 122.0474, -3.25, 1e-7, 3e20, 0.0})
        EXPECT_EQ(strtof(format::shortest(tofloat(x)).c_str(), nullptr), static_cast<float>(x))
            << x;
    EXPECT_EQ(format::shortest(tofloat(70)), "70");
    EXPECT_EQ(format::shortest(tofloat(0.8)), "0.8");
}

// One run of pull::select. rpm, in and a throttle that is not empty have one entry per row; in
// holds 1 for a row kept in a pull and 0 for one left out, and pulls is the number of separate
// pulls found.
struct FilterCase {
    const char *what;
    std::vector<double> rpm, throttle; // no throttle: every row at full throttle
    double noise;
    std::vector<int> in;
    int pulls;
};

// The limits show in the figures. With 100 rpm of noise, a dip from 2100 to 2050 is kept, while
// 2300 to 2150 ends one pull and starts another. A rise from 3000 to 3080 is not beyond the noise,
// so no pull. Rows after the highest speed go even when the fall is small, as 3950 after 4000, but
// a second 4000 stays. Speeds of 0 or below are left out.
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
        // The throttle column counts only when the case has one. The threshold stays at the Rule's
        // default, and the part-throttle case fixes that a row at 95 is still in.
        rule.throttle = !c.throttle.empty();
        rule.noise = c.noise;
        // Starting from -1 shows that select writes the count itself: the cases that expect 0
        // pulls would otherwise pass on an untouched zero.
        int pulls = -1;
        const std::vector<bool> in = pull::select(rule, c.rpm, c.throttle, pulls);
        // select returns a vector<bool>; copying it into ints allows the comparison with c.in and
        // prints rows of 0 and 1 when a case fails.
        std::vector<int> got(in.begin(), in.end());
        EXPECT_EQ(got, c.in) << c.what;
        EXPECT_EQ(pulls, c.pulls) << c.what;
    }
}

// A bin holds the speeds from its centre less half a width up to, but not including, its centre
// plus half a width. At 250 rpm the 2500 bin is 2375 to 2625, so 2624.9 is in it and 2625 opens
// the 2750 bin. The row at 9000 rpm is masked out by in and must make no bin. rows holds indexes
// into rpm, not speeds.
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
    // With 1000 rpm the 2000 bin reaches up to 2500, so 2380 and 2400 fall in it. 2624.9, 2625 and
    // 2875 go to the 3000 bin.
    const std::vector<pull::Bin> wide = pull::bins(rpm, in, 1000);
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_EQ(wide[0].centre, 2000);
    EXPECT_EQ(wide[0].rows, (std::vector<size_t>{0, 1}));
    EXPECT_EQ(wide[1].centre, 3000);
}

// The input need not be sorted. An even count gives the mean of the two middle values: 1, 2, 3, 4
// gives 2.5. One outlier among equal values does not move the result, and an empty list gives 0,
// so a caller that must tell "no values" from a median of 0 has to check for that first.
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
    // The two added rows, 3700 and 3720 rpm, fall in the 3750 bin (3625 to 3875). That is one row
    // fewer than the default minimum of 3, so the table still ends at 3500 while the comment line
    // counts the bin and its rows as dropped.
    const std::string log =
        std::string(kPull) + "0.9,3700,27,104,26,100\n0.95,3720,27,104,26,100\n";
    const Outcome r = go(with(kBasic, {"--throttle", "tps"}), log);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> table = rows(r.out);
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(cells(table[2])[0], "3250");
    EXPECT_EQ(cells(table[2])[4], "10.90"); // 25.6 psia
    EXPECT_EQ(cells(table[2])[9], "104.0");
    EXPECT_EQ(cells(table[3])[0], "3500");
    EXPECT_NE(r.out.find("11 rows; 11 in 1 pull"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("3 bins of 9 rows used, 1 thinner bin of 2 rows dropped"),
              std::string::npos)
        << r.out;
    // At 500 rpm the 3000 bin runs from 2750 to below 3250 and holds 2950, 3000, 3050 and 3200.
    // The table's rpm is the median of the rows, (3000 + 3050) / 2 = 3025, not the bin's centre.
    // The row at exactly 3250 goes to the 3500 bin.
    const Outcome two = go(with(kBasic, {"--min-rows", "2", "--bin", "500"}), log);
    ASSERT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(rows(two.out).size(), 3u); // 3000 (4 rows), 3500 (7 rows)
    EXPECT_EQ(cells(rows(two.out)[1])[0], "3025");
    EXPECT_EQ(cells(rows(two.out)[2])[0], "3500");
}

TEST(LogTable, CommentLineNamesLogFilterBinsAndRows)
{
    // Of the two added rows, the first has a blank MAP and the second a blank TPS. Both columns
    // are mapped, so each row is dropped and counted: 11 rows read, 2 dropped, 9 in the pull.
    const std::string log = std::string(kPull) + "1.0,3560,,104,24,100\n1.1,3570,27,104,24,\n";
    const Outcome r = go(with(kBasic, {"--throttle", "TPS", "--wot", "90", "--noise", "60"}), log);
    ASSERT_EQ(r.status, 0) << r.err;
    // The first line is compared whole, so this one string fixes the order and wording of the
    // comment: the log's rows, the filter with its threshold and noise, the bins, then the
    // intercooler.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "# turbocalc-log: log.csv: 11 rows (2 dropped for a blank cell); 9 in 1 pull: full "
              "throttle (TPS at least 90 %), speed rising, dips of up to 60 rpm kept; bins of "
              "250 rpm with at least 3 rows: 3 bins of 9 rows used; intercooled");
}

// --wot sets the throttle a row needs: the first three rows at 85 % are part of the pull at
// --wot 80 and 85, not at the default of 95 nor at 90.
TEST(LogTable, WotDecidesTheRowsKept)
{
    // Works on a copy of kPull and sets the throttle of three rows. Each row is found by its speed
    // between commas, and the text after the last comma of that line, the TPS cell, becomes 85.
    std::string log = kPull;
    for (const char *row : {"2950", "3000", "3050"}) {
        const size_t at = log.find(std::string(",") + row + ",");
        const size_t end = log.find('\n', at);
        log.replace(log.rfind(',', end) + 1, end - log.rfind(',', end) - 1, "85");
    }
    // kept is the part of the comment line that counts the rows. --wot is a lower limit that
    // includes itself: rows at 85 % stay at --wot 85 and go at 90. The empty list is the default,
    // 95.
    const struct {
        std::vector<std::string> wot;
        const char *kept;
    } cases[] = {{{}, "9 rows; 6 in 1 pull"},
                 {{"--wot", "90"}, "9 rows; 6 in 1 pull"},
                 {{"--wot", "85"}, "9 rows; 9 in 1 pull"},
                 {{"--wot", "80"}, "9 rows; 9 in 1 pull"}};
    for (const auto &c : cases) {
        // With the noise at 200 rpm both outcomes are still a pull: the six rows from 3200 to 3550
        // rise 350 rpm and the nine from 2950 rise 600.
        std::vector<std::string> args = with(kBasic, {"--throttle", "TPS", "--noise", "200"});
        args.insert(args.end(), c.wot.begin(), c.wot.end());
        const Outcome r = go(args, log);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(c.kept), std::string::npos) << r.out;
    }
}

TEST(LogTable, SemicolonLogWithDecimalCommasQuotesAndBom)
{
    // The noise is lowered to 50 because the semicolon log has just the first three rows, 2950 to
    // 3050 rpm. Their rise of 100 is not beyond the default noise of 100, so they would be no
    // pull. The comma log runs with the same options, and only the 3000 bin, which both logs have,
    // is compared.
    const Outcome comma = go(with(kBasic, {"--noise", "50"}), kPull);
    // The three bytes before the first quote are the UTF-8 byte-order mark. They have to be taken
    // off, or they would become part of the first header cell. The lines end in CR LF, and one
    // decimal-comma cell is quoted as well.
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
    // The three rows differ so that the medians show: MAP 181 kPa and barometer 85.2 kPa. The
    // speeds rise by 20 rpm in total, which is why the run sets --noise 10.
    const std::string log =
        "RPM,MAP,IAT,MAF,Baro,Amb\n"
        "3000,180,60,70,85.0,20\n3010,181,60,70,85.2,20\n3020,182,60,70,85.4,20\n";
    const Outcome r = go({"--rpm", "rpm", "--manifold", "map:kpa", "--iat", "iat:c", "--maf",
                          "maf:g/s", "--litres", "2", "--baro", "baro:kpa", "--ambient", "amb:C",
                          "--no-intercooler", "--min-rows", "1", "--noise", "10"},
                         log);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> table = rows(r.out);
    EXPECT_EQ(table[0],
              "rpm,tempin,sucvac,presout,presman,cid,voleff,massflow,compreff,tempman,baro_kpa");
    const std::vector<std::string> c = cells(table[1]);
    EXPECT_EQ(c[1], "68.0");
    // The manifold's gauge is against the logged air, not against 14.7 psia: (181 - 85.2) x
    // 0.145038 = 13.89. Below, 2 litres is 2000 / 16.387064 = 122.0474 cubic inches, and tempman
    // is left empty because without an intercooler the calculator's outlet temperature takes its
    // place.
    EXPECT_EQ(c[4], fixed2((181 - 85.2) * 0.145038));
    EXPECT_EQ(c[5], "122.0474");
    EXPECT_EQ(c[9], "");
    EXPECT_EQ(c[10], "85.200");
    // The logged 140 deg F is far from the calculator's outlet temperature.
    ASSERT_EQ(r.warnings.size(), 1u);
    // rfind with position 0 can match at the start of the string and nowhere else, so a result of
    // 0 means "begins with". The calculator's own figure after this prefix is left unchecked. The
    // bin is named by its centre, 3000, although its median speed is 3010.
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
    // Turns the table's rounded 24.432 in Hg back into psi, about 12.000. The expected gauge is
    // then 26.0 - 12.0 = 14.00 psi for each of the three ways to log the barometer.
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
        EXPECT_EQ(table[0],
                  "rpm,tempin,sucvac,presout,presman,cid,voleff,massflow,compreff,tempman,baro");
        const std::vector<std::string> cell = cells(table[1]);
        EXPECT_EQ(cell[10], "24.432") << c.unit;
        EXPECT_EQ(cell[4], fixed2(26.0 - baro)) << c.unit;
        // The calculator's manifold: the site's gauge put in its 14.7 psia frame.
        const double pm = std::stod(cell[4]) + baro, t = 100 + 459.6;
        const double w = 200.0 / 3456 * 3010 * (pm * 29 / (10.73 * t)) * std::stod(cell[6]) / 100;
        EXPECT_NEAR(w, 20, 20 * 0.005 / std::stod(cell[6]) + 1e-4) << table[1];
    }
}

// At 3050 rpm, 24.7 psia and 100 deg F, 200 cubic inches take in about 21.06 lb/min at 100 %. So a
// flow of 200 reads as about 950 %, a flow of 2 as about 9.5 %, and a flow of 18 as about 85.5 %,
// which lies inside the limits and draws no warning. The run succeeds in each case: a strange
// efficiency is reported, not refused.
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

// Several logs, named log1.csv, log2.csv, ...
Outcome gomany(const std::vector<std::string> &args, const std::vector<std::string> &logs)
{
    // The logs are numbered from 1 in the order given, so the names in an expected message tell
    // which log is meant.
    std::vector<std::pair<std::string, std::string>> named;
    for (size_t k = 0; k < logs.size(); ++k)
        named.emplace_back("log" + std::to_string(k + 1) + ".csv", logs[k]);
    return runon(args, named);
}

// kPull with each line's cells in another order and other names: the same figures.
std::string reheaded(const std::string &header, const std::string &above = "",
                     const std::string &below = "")
{
    // The data rows of kPull follow unchanged, so a header must name the columns in kPull's order:
    // time, speed, manifold, intake temperature, flow, throttle. above goes before the header and
    // below between it and the first data row, which is where units and names rows belong. Both
    // must end with their own newline.
    std::string log = above + header + "\n" + below;
    const std::string pull = kPull;
    log += pull.substr(pull.find('\n') + 1);
    return log;
}

// A header under a preamble, a units row and a names row: the columns found by their short
// name, their long name and their variable, the units taken from the log.
TEST(LogHeader, FoundUnderAPreambleWithUnitsAndNamesRows)
{
    const Outcome plain = go(kBasic, kPull);
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::string preamble = "Logger 1.2, made up\nECU: 0261; sw 1037\n\nSample rate: 10/s\n";
    struct Case {
        const char *what;
        std::string log;
        std::vector<std::string> args;
        const char *comment;
    } const cases[] = {
        {"short names padded, a units row, a names row",
         reheaded("Time , RPM   , MAP  , IAT , MAF , TPS ", preamble,
                  "s, rpm, psia, F, lb/min, %\n\"TIME\",\"EngineSpeed\",\"Manifold\",\"Intake\","
                  "\"Air\",\"Throttle\"\n"),
         {"--rpm", "EngineSpeed", "--manifold", "manifold", "--iat", "INTAKE", "--maf", "Air",
          "--cid", "200", "--tempin", "80"},
         "log.csv: 9 rows, header on line 5 (4 lines above it passed over), 2 rows of units or "
         "names below the header passed over;"},
        {"variables in parentheses, units at the names' ends",
         reheaded("Time (s),Eng spd(RPM) (1/min),Pres(MAP) (psia),Temp(IAT) (F),Flow(MAF) "
                  "(lb/min),TPS",
                  "firmware 2.4\n"),
         {"--rpm", "rpm", "--manifold", "MAP", "--iat", "iat", "--maf", "maf", "--cid", "200",
          "--tempin", "80"},
         "log.csv: 9 rows, header on line 2 (1 line above it passed over);"},
        {"--header-line", reheaded("Time,RPM,MAP,IAT,MAF,TPS", "RPM,MAP,IAT,MAF\nnothing\n"),
         with(kBasic, {"--header-line", "3"}),
         "log.csv: 9 rows, header on line 3 (2 lines above it passed over);"},
    };
    for (const Case &c : cases) {
        const Outcome r = go(c.args, c.log);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        // The data are kPull's in each case, so the table must equal the plain run's row for row.
        // A column found wrongly or a unit misread would change a figure.
        EXPECT_EQ(rows(r.out), rows(plain.out)) << c.what;
        EXPECT_NE(r.out.find(c.comment), std::string::npos) << c.what << ": " << r.out;
        EXPECT_TRUE(r.warnings.empty()) << c.what << ": " << r.warnings[0];
    }
    // Without --header-line the first line that holds every column is the header.
    const Outcome first = go(kBasic, reheaded("Time,RPM,MAP,IAT,MAF,TPS", "RPM,MAP,IAT\n"));
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("header on line 2"), std::string::npos);
    // Beyond 200 lines it is not looked for.
    std::string deep;
    for (int k = 0; k < 200; ++k)
        deep += "text\n";
    const Outcome far = go(kBasic, reheaded("Time,RPM,MAP,IAT,MAF,TPS", deep));
    EXPECT_EQ(far.status, 1);
    EXPECT_EQ(far.err, "no column \"RPM\" (--rpm) in log.csv; the columns of line 1: text (the "
                       "header is looked for in the first 200 lines; see --header-line)");
    // After the first row of numbers a cell that is no number is an error again.
    const Outcome late =
        go(kBasic,
           reheaded("Time,RPM,MAP,IAT,MAF,TPS", "",
                    "s,rpm,psia,F,lb/min,%\n1,2950,24.7,100,20.0,100\ns,rpm,psia,F,lb/min,%\n"));
    EXPECT_EQ(late.err, "log.csv: row 2 (line 4), column \"RPM\": \"rpm\" is no number");
}

// A unit the log states and the option's contradict: the option's is used, and stderr told.
TEST(LogHeader, UnitsTheLogStates)
{
    // The header states kPa and C, but the figures below are kPull's psia and deg F, so using the
    // options' units is what gives the plain table again. The units row states only the flow's
    // unit, and --maf is given without one, so lb/min must come from that row. The degree sign is
    // the byte B0 in the log and UTF-8 in the option, and the two must still match.
    const std::string log = reheaded("Time,RPM,MAP (kPa),IAT (\xb0"
                                     "C),MAF,TPS",
                                     "", ",,,,lb/min,\n");
    const Outcome r = go({"--rpm", "RPM", "--manifold", "map (kpa):psia", "--iat",
                          "IAT (\xc2\xb0"
                          "C):F",
                          "--maf", "MAF", "--cid", "200", "--tempin", "80"},
                         log);
    ASSERT_EQ(r.status, 0) << r.err;
    const Outcome plain =
        go(with({"--rpm", "RPM", "--manifold", "MAP:psia", "--iat", "IAT:F", "--maf", "MAF:lb/min"},
                {"--cid", "200", "--tempin", "80"}),
           kPull);
    EXPECT_EQ(rows(r.out), rows(plain.out));
    ASSERT_EQ(r.warnings.size(), 2u);
    // One warning for each contradicted column, in the order of the options. They quote the header
    // as the log spells it, "MAP (kPa)", not as the option typed it, and write the degree sign in
    // UTF-8.
    EXPECT_EQ(r.warnings[0],
              "log.csv: column \"MAP (kPa)\" (--manifold): the log gives its unit as "
              "kPa; psia is given, and used");
    EXPECT_EQ(r.warnings[1], "log.csv: column \"IAT (\xc2\xb0"
                             "C)\" (--iat): the log gives its "
                             "unit as C; F is given, and used");
}

// A header's "(kPa)" over a units row saying bar: neither wins silently. Without a unit given
// it is an error naming both; with one, the option's unit is used and stderr names all three.
TEST(LogHeader, AHeaderUnitAndAUnitsRowThatDisagree)
{
    // The units row says bar for a column whose own name says kPa, and the figures are in neither:
    // they are psia. No rule of precedence between the two could give the right table.
    const std::string log = reheaded("Time,RPM,MAP (kPa),IAT,MAF,TPS", "", ",,bar,F,lb/min,\n");
    const std::vector<std::string> rest = {"--rpm", "RPM",   "--iat", "IAT",      "--maf",
                                           "MAF",   "--cid", "200",   "--tempin", "80"};
    // rest leaves out the manifold so that the runs below can give it in different ways without
    // repeating an option.
    const Outcome bad = go(with({"--manifold", "MAP (kPa)"}, rest), log);
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "log.csv: column \"MAP (kPa)\" (--manifold): its name says kPa, the units "
                       "row below it bar: give the unit as COLUMN:UNIT");
    const Outcome given = go(with({"--manifold", "MAP (kPa):psia"}, rest), log);
    ASSERT_EQ(given.status, 0) << given.err;
    ASSERT_EQ(given.warnings.size(), 1u);
    EXPECT_EQ(given.warnings[0], "log.csv: column \"MAP (kPa)\" (--manifold): its name says kPa, "
                                 "the units row below it bar; psia is given, and used");
    // Where they agree nothing is said.
    const Outcome same = go(with({"--manifold", "MAP (psia)"}, rest),
                            reheaded("Time,RPM,MAP (psia),IAT,MAF,TPS", "", ",,psia,F,lb/min,\n"));
    ASSERT_EQ(same.status, 0) << same.err;
    EXPECT_TRUE(same.warnings.empty()) << same.warnings[0];
}

// A spreadsheet's "Unicode text": UTF-16 with its mark, tab-separated.
TEST(LogHeader, Utf16WithItsMark)
{
    // FF FE is the byte-order mark of little-endian UTF-16. For ASCII text each character is then
    // its own byte followed by a zero byte, which the loop writes.
    std::string wide = "\xff\xfe";
    const std::string text = reheaded("Time\tRPM\tMAP\tIAT\tMAF\tTPS");
    for (const char c : text) {
        // The header already has tabs but kPull's rows have commas, so these are changed here and
        // the whole log has one separator.
        wide.push_back(c == ',' ? '\t' : c);
        wide.push_back('\0');
    }
    const Outcome r = go(kBasic, wide);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(rows(r.out), rows(go(kBasic, kPull).out));
}

// The presets name the loggers' columns and units; an option given wins over the preset's.
TEST(LogHeader, PresetsOfTwoLoggers)
{
    // 3000 and 3050 rpm fall in the 3000 bin and 3150 in the next one. The last row is needed to
    // make the rise 150 rpm, beyond the default noise of 100. The units row below the header gives
    // each column's unit, so the options name none.
    const std::string me7 =
        "Logger text\nTimeStamp, nmot , ps_w , pvdks_w, pus_w , mshfm_w, tans, wdkba\n"
        "sec.ms, rpm, mbar, mbar, mbar, g/s, \xb0"
        "C, %\n"
        "0.0, 3000, 2000, 2100, 1000, 100, 40, 100\n"
        "0.1, 3050, 2000, 2100, 1000, 100, 40, 100\n"
        "0.2, 3150, 2000, 2100, 1000, 100, 40, 100\n";
    const Outcome r =
        go({"--logger", "me7", "--litres", "1.8", "--tempin", "77", "--min-rows", "1"}, me7);
    ASSERT_EQ(r.status, 0) << r.err;
    // 2000 mbar against 1000 mbar: 14.5038 psig; boost 100 mbar more; the barometer in kPa.
    const std::vector<std::string> row = cells(rows(r.out)[1]);
    // Boost is (2100 - 1000) mbar = 110 kPa x 0.145038 = 15.95 psi, and the manifold 100 kPa =
    // 14.50 psi. The flow of 100 g/s is 100 x 60 / 453.59237 = 13.228 lb/min.
    EXPECT_EQ(row[3], "15.95");
    EXPECT_EQ(row[4], "14.50");
    EXPECT_EQ(row[7], "13.228");
    EXPECT_EQ(row[10], "100.000");
    // --icdrop 0 takes the place of the preset's boost column, since both would set the discharge
    // pressure. The outlet then equals the manifold, 14.50. The same 100 read as kg/h is 100 /
    // 27.2155 = 3.674 lb/min.
    const Outcome own = go({"--logger", "me7", "--litres", "1.8", "--tempin", "77", "--icdrop", "0",
                            "--maf", "mshfm_w:kg/h", "--min-rows", "1"},
                           me7);
    ASSERT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(cells(rows(own.out)[1])[3], "14.50");
    EXPECT_EQ(cells(rows(own.out)[1])[7], "3.674");
    // This logger's header cells carry a long name, the variable in parentheses and then the unit
    // in parentheses. The preset has to match by the variable in the middle. 360 kg/h is 100 g/s,
    // so the flow is again 13.228 lb/min.
    const std::string ds1 =
        "fw\nTime (ms),Eng spd(nmot_w) (1/min),Pres(psrg_w) (hPa),Pres(pvdg1_w) (hPa),"
        "Pres(pvv_w) (hPa),Pres atmo(pu_w) (hPa),Mass flow(msdkhfs_w) (kg/h),"
        "Temp(tans) (Grad C),Temp(tavv_w) (Grad C),Throttle(wdkba) (%DK)\n"
        "0,3000,2000,2100,900,1000,360,40,20,100\n"
        "0,3150,2000,2100,900,1000,360,40,20,100\n";
    const Outcome d = go({"--logger", "ds1", "--cid", "100", "--min-rows", "1"}, ds1);
    ASSERT_EQ(d.status, 0) << d.err;
    const std::vector<std::string> dr = cells(rows(d.out)[1]);
    EXPECT_EQ(dr[1], "68.0");                                    // tavv_w
    EXPECT_EQ(dr[2], fixed2(10 * 0.145038 / (14.696 / 29.921))); // 100 hPa below the air
    EXPECT_EQ(dr[7], "13.228");
    // A preset's column the log lacks is left out; one the table needs is an error naming it.
    const Outcome missing = go({"--logger", "ds1", "--cid", "100"}, "nmot_w,psrg_w\n1,2\n");
    EXPECT_EQ(missing.status, 64);
    EXPECT_EQ(missing.err.rfind("log.csv has no mass air flow (no column msdkhfs_w, --maf, from "
                                "--logger ds1) (nor the ECU's VE",
                                0),
              0u)
        << missing.err;
}

// Several logs: each its own header and units, the pulls of all in the same bins.
TEST(LogTable, SeveralLogsInTheSameBins)
{
    // The second log has semicolons and decimal commas and states no units, so the options' units
    // apply to its figures as they stand. Its speeds, 3000, 3050 and 3110, lie below 3125 and so
    // in the 3000 bin, and their rise of 110 rpm is enough for a pull of its own.
    const std::string metric =
        "rpm;map;iat;maf\n3000;206,8;37,8;151,2\n3050;206,8;37,8;151,2\n3110;206,8;37,8;151,2\n";
    const Outcome r = gomany(kBasic, {kPull, metric});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("# turbocalc-log: log1.csv: 9 rows, log2.csv: 3 rows; 12 in 2 pulls", 0),
              0u)
        << r.out;
    const Outcome one = go(kBasic, kPull);
    const std::vector<std::string> a = rows(r.out), b = rows(one.out);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_NE(a[1], b[1]); // the 3000 bin has the second log's two rows
    // The second log has no row from 3125 to 3375 rpm, so the 3250 bin must come out as it does
    // from the first log alone.
    EXPECT_EQ(a[2], b[2]);
}

// Bins of the engine's own boost and inlet pressure; the site's air from a barometer in hPa.
TEST(LogTable, BoostAndInletPerBin)
{
    // Both rows have the same pressures, so the medians are the logged figures. The speed rises by
    // 10 rpm, which is a pull only because the runs set --noise 5.
    const std::string log = "RPM,MAP,Boost,Inlet,Baro,IAT,MAF\n"
                            "3000,200,215,95,996,100,20\n3010,200,215,95,996,100,20\n";
    const Outcome r =
        go({"--rpm",      "RPM",        "--manifold", "MAP:kpa",  "--boost",  "Boost:kpa",
            "--inlet",    "Inlet:kpa",  "--baro",     "Baro:hpa", "--iat",    "IAT:F",
            "--maf",      "MAF:lb/min", "--cid",      "200",      "--tempin", "80",
            "--min-rows", "1",          "--noise",    "5"},
           log);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> c = cells(rows(r.out)[1]);
    const double air = 99.6 * 0.145038;
    EXPECT_EQ(c[10], "99.600");
    // The three gauges are against the same logged air of 99.6 kPa. The inlet at 95 kPa is 4.6 kPa
    // below it, or 1.36 in Hg of vacuum; the boost is 115.4 kPa = 16.74 psi and the manifold 100.4
    // kPa = 14.56 psi above it.
    EXPECT_EQ(c[2], fixed2((air - 95 * 0.145038) / (14.696 / 29.921)));
    EXPECT_EQ(c[3], fixed2(215 * 0.145038 - air));
    EXPECT_EQ(c[4], fixed2(200 * 0.145038 - air));
    // The vacuum is in the calculator's frame with the site's: a lower inlet, a lower density.
    const Outcome without =
        go({"--rpm",   "RPM",      "--manifold",      "MAP:kpa", "--boost",    "Boost:kpa",
            "--baro",  "Baro:hpa", "--iat",           "IAT:F",   "--maf",      "MAF:lb/min",
            "--cid",   "200",      "--tempin",        "80",      "--min-rows", "1",
            "--noise", "5",        "--no-intercooler"},
           log);
    const Outcome with_ =
        go({"--rpm",      "RPM",        "--manifold", "MAP:kpa",  "--boost",         "Boost:kpa",
            "--inlet",    "Inlet:kpa",  "--baro",     "Baro:hpa", "--iat",           "IAT:F",
            "--maf",      "MAF:lb/min", "--cid",      "200",      "--tempin",        "80",
            "--min-rows", "1",          "--noise",    "5",        "--no-intercooler"},
           log);
    ASSERT_EQ(with_.status, 0) << with_.err;
    // Cell 6 is the efficiency. Without an intercooler the manifold takes the calculated outlet
    // temperature. A lower inlet pressure raises the compressor's ratio and so that temperature,
    // and the thinner air needs a higher efficiency for the same logged flow.
    EXPECT_GT(std::stod(cells(rows(with_.out)[1])[6]), std::stod(cells(rows(without.out)[1])[6]));
}

// The calculator's outlet temperature, unrounded, is the manifold's without an intercooler;
// the efficiency is the one at which its mass flow is the logged one.
TEST(LogEfficiency, FromTheCalculatorsFormulas)
{
    const Outcome r = go(with(kBasic, {"--no-intercooler"}), kPull);
    ASSERT_EQ(r.status, 0) << r.err;
    for (size_t k = 1; k < rows(r.out).size(); ++k) {
        const std::vector<std::string> c = cells(rows(r.out)[k]);
        // These are floats, and the casts below round at each step, to follow a calculation done
        // in single precision. In plain double the last digits could differ from the table's.
        const float tempin = 80, presout = std::stof(c[3]), presman = std::stof(c[4]);
        const float ratio = static_cast<float>((presout + 14.7) / 14.7);
        // The ideal temperature rise is divided by 0.7, the default compressor efficiency of 70 %.
        // At 10.00 psi the ratio is 24.7 / 14.7 = 1.680, its power 0.263 is 1.146, and the outlet
        // comes to about 193 deg F, far from the logged 101.
        const float tempout =
            static_cast<float>((std::pow(ratio, 0.263) - 1) * (tempin + 459.6) / 0.7 + tempin);
        const double density = (presman + 14.7) * 29 / ((tempout + 459.6) * 10.73);
        const double w = 200.0 / 3456 * density * std::stod(c[0]) * std::stod(c[6]) / 100;
        EXPECT_NEAR(w, std::stod(c[7]), std::stod(c[7]) * 0.006 / std::stod(c[6]))
            << rows(r.out)[k];
    }
}

// At a site, the vacuum too goes into the calculator's frame with the gauges: the inlet's
// absolute pressure, and so the ratio and the outlet temperature, are the site's.
TEST(LogEfficiency, TheSitesInletVacuumInTheCalculatorsFrame)
{
    // The barometer of 84 kPa is about 12.18 psia, well below 14.7, so that using the wrong frame
    // shows clearly. The median speed is 3050 and the rise of 110 rpm is beyond the default noise.
    const std::string log = "RPM,MAP,IAT,MAF,Baro\n3000,200,100,20,84\n3050,200,100,20,84\n"
                            "3110,200,100,20,84\n";
    const Outcome r = go({"--rpm", "RPM", "--manifold", "MAP:kpa", "--iat", "IAT:F", "--maf",
                          "MAF:lb/min", "--cid", "200", "--tempin", "80", "--sucvac", "3", "--baro",
                          "Baro:kpa", "--no-intercooler", "--min-rows", "1"},
                         log);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> c = cells(rows(r.out)[1]);
    const double inhg = 14.696 / 29.921, b = 84 * 0.145038;
    // The site's absolutes: inlet b - 3 in Hg, outlet and manifold b + their gauges.
    const double p1 = b - 3 * inhg, p2 = b + std::stod(c[3]), pm = b + std::stod(c[4]);
    // The site's inlet is expressed as a vacuum in in Hg against 14.7 psia and then turned back
    // into psi below the air. Dividing and multiplying by inhg looks idle, but it follows the
    // figure through its unit, and the cast rounds the result to single precision, which matters
    // for the exact text comparison below.
    const float presin = static_cast<float>((14.7 - p1) / inhg * -inhg);
    const float ratio =
        static_cast<float>((static_cast<float>(p2 - 14.7) + 14.7) / (presin + 14.7));
    const float tempout =
        static_cast<float>((std::pow(ratio, 0.263) - 1) * (80 + 459.6) / 0.7 + 80);
    const double density = static_cast<float>(pm) * 29 / ((tempout + 459.6) * 10.73);
    const double ve = 20 / (200.0 / 3456 * density * 3050) * 100;
    // Compared as text, with no tolerance, so the formula and its rounding must agree to 0.01 %.
    // With the inlet at about 10.71 psia the ratio is about 2.71 and the efficiency about 111 %.
    EXPECT_EQ(c[6], fixed2(ve)) << rows(r.out)[1];
    // Left at 14.7 psia the vacuum would give another figure.
    const float plain = static_cast<float>(-3 * inhg);
    const float ratio2 =
        static_cast<float>((static_cast<float>(p2 - 14.7) + 14.7) / (plain + 14.7));
    const double t2 = (std::pow(ratio2, 0.263) - 1) * (80 + 459.6) / 0.7 + 80;
    const double ve2 = 20 / (200.0 / 3456 * (pm * 29 / ((t2 + 459.6) * 10.73)) * 3050) * 100;
    // With the 3 in Hg taken from 14.7 psia instead, the ratio would be about 2.19, the outlet
    // some 54 deg F cooler and the efficiency about 104 %. This check shows that the case can tell
    // the two apart.
    EXPECT_NE(c[6], fixed2(ve2));
}

// Valid figures the options take, and figures at the ends of plain notation in the table.
TEST(LogTable, FiguresAtTheirEnds)
{
    // A width of 312.5 rpm puts a centre at 3125, with a bin from 2968.75 to 3281.25. The row at
    // 2950 falls just below it, alone in its bin, and is dropped as too thin, so the first row of
    // the table is the 3125 bin. A drop of 0 is a valid figure and makes the outlet pressure equal
    // the manifold's.
    const Outcome zero = go(with(kBasic, {"--icdrop", "0", "--bin", "312.5"}), kPull);
    ASSERT_EQ(zero.status, 0) << zero.err;
    EXPECT_NE(zero.out.find("bins of 312.5 rpm"), std::string::npos);
    EXPECT_EQ(cells(rows(zero.out)[1])[0], "3125"); // 3000 to 3250 rpm
    EXPECT_EQ(cells(rows(zero.out)[1])[3], cells(rows(zero.out)[1])[4]);
    // The list is written out because kBasic already holds --cid and --tempin. The sizes make no
    // engine; what counts is that the run accepts them and writes them in the shortest form.
    const Outcome tiny = go(with({"--rpm", "RPM", "--manifold", "MAP:psia", "--iat", "IAT:F",
                                  "--maf", "MAF:lb/min", "--cid", "1e-5"},
                                 {"--tempin", "0.00009", "--sucvac", "1e-4"}),
                            kPull);
    ASSERT_EQ(tiny.status, 0) << tiny.err;
    EXPECT_EQ(cells(rows(tiny.out)[1])[5], "1e-05");
    EXPECT_EQ(cells(rows(tiny.out)[1])[1], "9e-05");
    EXPECT_EQ(cells(rows(tiny.out)[1])[2], "0.0001");
    // Plain notation from 1e-4 to below 1e12.
    EXPECT_EQ(format::shortest(tofloat(2e12)), "2e+12");
    // 999999995904 is what 1e12 becomes as a float, where neighbouring values are 65536 apart. It
    // lies just below the limit and is written in full. At the other end 0.0001 is plain and
    // 0.0000999 has an exponent.
    EXPECT_EQ(format::shortest(tofloat(999999995904)), "999999995904");
    EXPECT_EQ(format::shortest(tofloat(0.0001)), "0.0001");
    EXPECT_EQ(format::shortest(tofloat(0.0000999)), "9.99e-05");
}

// The efficiency's warnings: below 50 and above 115, not at them, each saying which side.
TEST(LogWarnings, EfficiencyAtItsBounds)
{
    // At 3050 rpm (the bin's median), 24.7 psia and 100 deg F, 200 cid: the calculator's
    // mass flow at 100 %.
    const float density = static_cast<float>(24.7 * 29 / ((100 + 459.6) * 10.73));
    // Half the displacement is filled in each turn, and 1728 cubic inches make a cubic foot. The
    // result is about 21.06 lb/min, from which each case takes its share, so 50 % is about 10.53
    // lb/min.
    const double full = 200.0 / 2 / 1728 * density * 3050;
    struct Case {
        double ve;
        const char *said; // nullptr: no warning
    } const cases[] = {{49.99, "below 50"},
                       {49.5, "below 50"},
                       {50.00, nullptr},
                       {115.00, nullptr},
                       {115.01, "above 115"}};
    for (const Case &c : cases) {
        char maf[64];
        // Nine decimals keep the rounding of the logged flow far below the 0.01 % steps between
        // the cases. Both rows carry the same flow, so the median is that flow.
        snprintf(maf, sizeof maf, "%.9f", full * c.ve / 100);
        const Outcome r = go(with(kBasic, {"--min-rows", "1", "--noise", "50"}),
                             std::string("RPM,MAP,IAT,MAF\n3000,24.7,100,") + maf +
                                 "\n3100,24.7,100," + maf + "\n");
        ASSERT_EQ(r.status, 0) << r.err;
        char want[32];
        snprintf(want, sizeof want, "%.2f", c.ve);
        // Confirms that the table gives back the efficiency put in, so the limits below are tested
        // at the figure intended and not one beside it. 50.00 and 115.00 are themselves within the
        // limits.
        EXPECT_EQ(cells(rows(r.out)[1])[6], want);
        ASSERT_EQ(r.warnings.size(), c.said ? 1u : 0u) << c.ve;
        if (c.said) {
            // The text between " %, " and the colon names the side, so a warning that chose the
            // wrong limit fails here even though the count is right.
            EXPECT_NE(r.warnings[0].find(std::string(" %, ") + c.said + ": "), std::string::npos)
                << r.warnings[0];
        }
    }
}

// In these cases status 64 goes with options that are wrong, contradictory or missing, even when
// that shows only once the log has been read, and status 1 with a log that cannot be used as
// asked. message is the whole error text, not a part of it.
struct ErrorCase {
    std::vector<std::string> args;
    std::string log;
    int status;
    std::string message;
};

TEST(LogErrors, Options)
{
    // Most cases have an empty log on purpose. An empty log has an error of its own, so getting
    // the option's message shows that options are checked first. The cases with a log are those
    // where a quantity was not given and is looked for among the log's columns before the error is
    // raised.
    const ErrorCase cases[] = {
        {with(kBasic, {"--baro", "B:psig"}), "", 64,
         "--baro is an absolute pressure: psig is a gauge unit"},
        {with(kBasic, {"--inlet", "B:kpag"}), "", 64,
         "--inlet is an absolute pressure: kPag is a gauge unit"},
        {with(kBasic, {"--inlet", "P:kpa", "--sucvac", "1"}), "", 64,
         "--sucvac and --inlet both given: one inlet vacuum"},
        {with(kBasic, {"--boost", "P:kpa", "--icdrop", "1"}), "", 64,
         "--icdrop and --boost both given: one discharge pressure"},
        {with(kBasic, {"--logger", "me8"}), "", 64, "--logger takes me7 or ds1"},
        {with(kBasic, {"--logger", "me7", "--logger=me7"}), "", 64, "--logger given twice"},
        {with(kBasic, {"--header-line", "0"}), "", 64, "--header-line takes a whole number from 1"},
        {with(kBasic, {"--header-line", "1.5"}), "", 64,
         "--header-line takes a whole number from 1"},
        {with(kBasic, {"--baro", "map:kpa"}), "", 64,
         "column \"map\" mapped twice (--manifold and --baro)"},
        {with(kBasic, {"--throttle", "rpm"}), "", 64,
         "column \"rpm\" mapped twice (--rpm and --throttle)"},
        // A preset's column is named by the preset, not by an option the user never gave.
        {{"--logger", "me7", "--manifold", "pvdks_w", "--cid", "100", "--tempin", "80"},
         "",
         64,
         "column \"pvdks_w\" mapped twice (--manifold and --logger me7 as --boost)"},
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
         kPull,
         64,
         "--tempin or --ambient is needed (the air at the inlet): log.csv has no column of it by "
         "the names loggers give it"},
        {{"--manifold", "MAP:psia", "--maf", "MAF:g/s", "--cid", "1", "--tempin", "1"},
         "Time,Speed,MAP,MAF\n1,2,3,4\n",
         1,
         "log.csv: no line of the first 200 names the engine speed by the names loggers give it "
         "(give it with --rpm COL); the columns of line 1: Time, Speed, MAP, MAF"},
        {{"--rpm", "R", "--manifold", "MAP:psia", "--maf", "MAF:g/s", "--cid", "1", "--tempin",
          "1"},
         "R,MAP,MAF\n1,2,3\n",
         64,
         "--iat is needed (the manifold temperature), unless --no-intercooler: log.csv has no "
         "column of it by the names loggers give it"},
        {with(kBasic, {"--rpm", "none"}), "", 64, "--rpm given twice"},
        {{"--rpm", "none"}, "", 64, "--rpm cannot be none: the bins are of engine speed"},
        {{"--iat", "None"},
         "",
         64,
         "--iat cannot be none: the manifold temperature is needed, unless --no-intercooler"},
        {{"--maf", "M", "--voleff", "80"}, "", 64, "--voleff and --maf both given: one air flow"},
        {{"--voleff", "0"}, "", 64, "--voleff takes a percentage above 0, at most 200"},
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
    };
    for (const ErrorCase &c : cases) {
        const Outcome r = go(c.args, c.log);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_EQ(r.err, c.message);
        // A failed run must give no table at all, so that a caller who saves the output never gets
        // a partial one.
        EXPECT_EQ(r.out, "");
    }
}

TEST(LogErrors, Logs)
{
    // 5000 digits, longer than the 4096 characters a cell may reach. The text is also a number far
    // beyond float, so the expected message shows that the length is reported and not the size.
    const std::string longcell(5000, '7');
    // Some limits are easy to miss. -3.5e38 is refused because the largest float is about 3.4e38.
    // An ambient of 3e38 C passes as a cell but overflows once turned into deg F, so the error
    // names the bin, not the cell. A vacuum of 25 against a barometer of 24.9 in Hg leaves -0.1 in
    // Hg, which is -0.049 psia. The log with NUL bytes is built with its length, since a plain
    // literal would end at the first one.
    const ErrorCase cases[] = {
        {with(kBasic, {"--throttle", "tps"}), "Time,RPM,MAP,IAT\n1,2,3,4\n", 1,
         "no column \"MAF\" (--maf) in log.csv; the columns of line 1: Time, RPM, MAP, IAT"},
        {with(kBasic, {"--throttle", "Throttle"}), kPull, 1,
         "no column \"Throttle\" (--throttle) in log.csv; the columns of line 1: Time, RPM, MAP, "
         "IAT, MAF, TPS"},
        {kBasic, "RPM,MAP,IAT,MAF,rpm\n", 1,
         "log.csv: the name \"RPM\" (--rpm) fits 2 columns: \"RPM\" and \"rpm\""},
        // By the variable in parentheses, two columns: an error that lists both.
        {with({"--rpm", "nmot", "--manifold", "MAP:psia", "--iat", "IAT:F", "--maf", "MAF:lb/min"},
              {"--cid", "200", "--tempin", "80"}),
         "A(nmot),Eng spd (nmot) (1/min),MAP,IAT,MAF\n", 1,
         "log.csv: the name \"nmot\" (--rpm) fits 2 columns: \"A(nmot)\" and \"Eng spd (nmot) "
         "(1/min)\""},
        {with({"--rpm", "RPM", "--manifold", "MAP:psx", "--iat", "IAT:F", "--maf", "MAF:lb/min"},
              {"--cid", "200", "--tempin", "80"}),
         kPull, 1,
         "--manifold: unit \"psx\" not understood (psig, psia, psi, kpa, kpag, bar, barg, mbar, "
         "hpa or inhg), and no column \"MAP:psx\" (--manifold) in log.csv; the columns of line 1: "
         "Time, RPM, MAP, IAT, MAF, TPS"},
        {with({"--rpm", "RPM", "--manifold", "MAP", "--iat", "IAT:F", "--maf", "MAF:lb/min"},
              {"--cid", "200", "--tempin", "80"}),
         kPull, 1,
         "log.csv: column \"MAP\" (--manifold): the log states no unit for it: give it as "
         "COLUMN:UNIT (psig, psia, psi, kpa, kpag, bar, barg, mbar, hpa or inhg)"},
        {with(kBasic, {"--baro", "b (kpag)"}), "RPM,MAP,IAT,MAF,B (kPag)\n", 1,
         "log.csv: column \"B (kPag)\" (--baro) is an absolute pressure, kPag a gauge unit"},
        {kBasic, "RPM,MAP,\"IAT,MAF\n3000,1,2,3\n", 1,
         "log.csv: line 1: a quoted cell is not closed"},
        {kBasic, std::string("R\0P\0M\0,\0M\0A\0P\0\n\0", 16), 1,
         "log.csv: line 1 holds NUL bytes: the log looks like UTF-16 without a byte-order mark; "
         "save it as UTF-8, or as UTF-16 with its mark"},
        {with(kBasic, {"--header-line", "3"}), "x\nRPM,MAP,IAT,MAF\n3000,1,2,3\n", 1,
         "no column \"RPM\" (--rpm) in log.csv; the columns of line 3: 3000, 1, 2, 3"},
        {with(kBasic, {"--header-line", "2"}), "x\n\nRPM,MAP,IAT,MAF\n3000,1,2,3\n", 1,
         "log.csv: line 2 is blank or a comment (--header-line)"},
        {with(kBasic, {"--header-line", "9"}), "RPM,MAP,IAT,MAF\n3000,1,2,3\n", 1,
         "log.csv: the log has no line 9 (--header-line)"},
        {kBasic, "", 1, "log.csv: no header line: the log is empty"},
        {kBasic, "# only a comment\n\n", 1, "log.csv: no header line: the log is empty"},
        {kBasic, "RPM,MAP,IAT,MAF\n", 1, "log.csv: the log has a header but no rows"},
        {kBasic, "RPM,MAP,IAT,MAF\n3000,24,100,20\n3100,24,100,x1\n", 1,
         "log.csv: row 2 (line 3), column \"MAF\": \"x1\" is no number"},
        {kBasic, "RPM,MAP,IAT,MAF\n# c\n3000,24,100,20\n3100,1e999,100,20\n", 1,
         "log.csv: row 2 (line 4), column \"MAP\": \"1e999\" is beyond what the calculator holds"},
        {kBasic, "RPM,MAP,IAT,MAF\n3000,24,100,20\n3100,24,100,-3.5e38\n", 1,
         "log.csv: row 2 (line 3), column \"MAF\": \"-3.5e38\" is beyond what the calculator "
         "holds"},
        {kBasic, "RPM,MAP,IAT,MAF\n3000,24,100," + longcell + "\n", 1,
         "log.csv: row 1 (line 2), column \"MAF\": a cell of 4096 characters or more"},
        {kBasic, "RPM,MAP,IAT,MAF\n3000,24,100,\"20\n", 1,
         "log.csv: line 2: a quoted cell is not closed"},
        {kBasic,
         "RPM,MAP,IAT,MAF\n3000,24,100,20\n3000,24,100,20\n3000,24,100,20\n3000,24,100,20\n3000,24,"
         "100,20\n3000,24,100,20\n3000,24,100,20\n3000,24,100,20\n3000,24,100,20\n3000,24,100,"
         "20\n3000,24,100,20\n3000,24,100,20\n3000,24,100,\"20\n",
         1, "log.csv: row 13 (line 14): a quoted cell is not closed at the end of the log"},
        {kBasic, "RPM,MAP,IAT,MAF\n3000,24,,20\n3100,24,100,\n", 1,
         "no row of log.csv is in a pull: every row full throttle (no throttle column), speed "
         "rising, dips of up to 100 rpm kept"},
        {with(kBasic, {"--throttle", "TPS"}),
         "RPM,MAP,IAT,MAF,TPS\n3000,24,100,20,50\n4000,24,100,20,94.9\n", 1,
         "no row of log.csv is in a pull: full throttle (TPS at least 95 %), speed rising, dips "
         "of up to 100 rpm kept"},
        {with(kBasic, {"--min-rows", "4"}), kPull, 1,
         "no bin of 250 rpm has 4 rows (the 9 rows in a pull fall in 3 bins)"},
        {with({"--rpm", "RPM", "--manifold", "MAP:psia", "--iat", "IAT:F", "--maf", "MAF:lb/min"},
              {"--cid", "100", "--ambient", "A:C", "--min-rows", "1"}),
         "RPM,MAP,IAT,MAF,A\n3000,24,100,20,3e38\n3110,24,100,20,3e38\n", 1,
         "the 3000 rpm bin: a figure beyond what the calculator holds"},
        // A large vacuum against a low barometer: no air at the inlet.
        {with(kBasic, {"--baro", "B:inhg", "--sucvac", "25", "--min-rows", "1"}),
         "RPM,MAP,IAT,MAF,B\n3000,24,100,20,24.9\n3110,24,100,20,24.9\n", 1,
         "the 3000 rpm bin: the turbo inlet's absolute pressure is -0.049 psia"},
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
        // A run that stops with an error must not have collected warnings beside it: the message
        // stands alone.
        EXPECT_TRUE(r.warnings.empty());
    }
}

} // namespace

// The engine alone, every column found by the table of names.
const std::vector<std::string> kEngine = {"--cid", "200", "--tempin", "80"};

// kPull's figures under other headers: which column each quantity takes, and what stderr
// is told of it.
TEST(LogNames, ColumnsFoundByTheNamesLoggersGiveThem)
{
    // The reference run names its columns by option. The runs below pass kEngine, which maps
    // nothing, so equal rows mean that the table of names found the same columns and units.
    const Outcome plain = go(kBasic, kPull);
    ASSERT_EQ(plain.status, 0) << plain.err;
    struct Case {
        const char *header;
        std::vector<std::string> notes; // each a note's start, after "log.csv: "
    } const cases[] = {
        {"Time,Engine speed[1/min],Manifold Absolute Pressure[psia],Intake Air Temp[F],"
         "MAF[lb/min],Throttle Position[%]",
         {"engine speed: \"Engine speed[1/min]\" (by the name \"engine speed\"), rpm",
          "manifold pressure: \"Manifold Absolute Pressure[psia]\" (by the name \"manifold "
          "absolute pressure\"), psia",
          "intake air temperature: \"Intake Air Temp[F]\"", "mass air flow: \"MAF[lb/min]\"",
          "throttle: \"Throttle Position[%]\""}},
        // Words, not whole names: "engine/rpm", a trailing unit word, a target set aside, camel
        // case; the boost beside the MAP is named, not taken.
        {"Time,engine/rpm,MAP psia,IntakeAirTemp F,Mass Air Flow lb/min,TPS",
         {"engine speed: \"engine/rpm\" (by the name \"engine rpm\")",
          "manifold pressure: \"MAP psia\"", "intake air temperature: \"IntakeAirTemp F\"",
          "mass air flow: \"Mass Air Flow lb/min\"", "throttle: \"TPS\""}},
        {"Time,RPM (RPM),MAP (psia),IAT (F),MAF (lb/min),Accel. Pedal (%)",
         {"engine speed: \"RPM (RPM)\"", "throttle: \"Accel. Pedal (%)\" (by the name \"accel "
                                         "pedal\")"}},
    };
    for (const Case &c : cases) {
        const Outcome r = go(kEngine, reheaded(c.header));
        ASSERT_EQ(r.status, 0) << c.header << ": " << r.err;
        EXPECT_EQ(rows(r.out), rows(plain.out)) << c.header;
        for (const std::string &n : c.notes) {
            // The notes are searched by their start and in any order, so a case may list just some
            // of them and leave out how a note ends.
            bool seen = false;
            for (const std::string &got : r.notes)
                seen = seen || got.rfind("log.csv: " + n, 0) == 0;
            EXPECT_TRUE(seen) << c.header << ": no note " << n
                              << "; first: " << (r.notes.empty() ? "" : r.notes[0]);
        }
        // The message after << is evaluated only when the check fails, and it fails only when
        // there is at least one warning, so warnings[0] then exists.
        EXPECT_TRUE(r.warnings.empty()) << c.header << ": " << r.warnings[0];
    }
    // A column for something other than the reading ("Boost Target", "Throttle Voltage") is
    // never taken.
    // kPull with one more column at the end of each row.
    auto added = [](const std::string &header, const char *cell) {
        // Builds a log from kPull's data rows with one more cell at the end of each, so header
        // must name seven columns. The loop steps from newline to newline and stops when none is
        // left, which relies on kPull ending with one.
        std::string pull = kPull, log = header + "\n";
        pull = pull.substr(pull.find('\n') + 1);
        for (size_t at = 0, end; (end = pull.find('\n', at)) != std::string::npos; at = end + 1)
            log += pull.substr(at, end - at) + "," + cell + "\n";
        return log;
    };
    const Outcome two = go(kEngine, added("Time,RPM,MAP (psia),IAT (F),MAF (lb/min),Throttle "
                                          "Voltage (V),Boost Target (psia)",
                                          "30"));
    ASSERT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(rows(two.out)[1], rows(go(kBasic, kPull).out)[1]);
    // "Throttle Voltage" holds 100 in each row, so the rows alone would not show whether it was
    // taken. The comment line does: it must say that there is no throttle column.
    EXPECT_NE(two.out.find("every row full throttle (no throttle column)"), std::string::npos);
    const Outcome both =
        go(kEngine, added("Time,RPM,MAP (psia),IAT (F),MAF (lb/min),TPS,Boost (psig)", "10"));
    ASSERT_EQ(both.status, 0) << both.err;
    // The MAP is chosen over the boost without an error, because the names rank them, and the note
    // names the column passed over. It is the second note, after the engine speed's.
    EXPECT_EQ(both.notes[1],
              "log.csv: manifold pressure: \"MAP (psia)\" (by the name \"map\"; before \"Boost "
              "(psig)\"), psia");
    // None tells them apart: an error that names both and the option that chooses.
    const Outcome clash = go(kEngine, "RPM,MAP (psia),IAT (F),MAF (lb/min),Engine RPM,rpm\n");
    EXPECT_EQ(clash.status, 1);
    // "RPM" and "rpm" are the same name once case is ignored, so their rank is equal. "Engine RPM"
    // also fits the engine speed but is not part of the tie. The log has no data rows, so the
    // clash is reported before the rows are looked at.
    EXPECT_EQ(clash.err, "log.csv: two columns fit the engine speed alike (the name \"rpm\"): "
                         "\"RPM\" and \"rpm\"; choose one with --rpm COL");
    // An option still names its column: the table looks for the others the table needs.
    const Outcome chosen = go(with(kEngine, {"--rpm", "rpm", "--noise", "5", "--min-rows", "1"}),
                              "RPM2,MAP (psia),IAT (F),MAF (lb/min),rpm\n3000,24,100,20,3000\n"
                              "3100,24,100,20,3100\n3200,24,100,20,3200\n");
    ASSERT_EQ(chosen.status, 0) << chosen.err;
}

// Each name in the table is in the manual's table, and the manual's no other.
// The unit a header cell states: in brackets or parentheses at its end, or as its last word;
// parentheses inside the name, or holding a variable, state none.
TEST(LogNames, TheUnitOfAHeaderCell)
{
    // The unit is returned as the cell spells it, kPa and not kpa. When a cell ends in two
    // parentheses the last is the unit, as 1/min after nmot_w. Text after the closing bracket
    // means that the bracket is part of the name, so the unit is empty.
    const struct {
        const char *cell, *unit;
    } cases[] = {
        {"MAP (kPa)", "kPa"},
        {"MAP (kPa) raw", ""},
        {"MAP [kPa]", "kPa"},
        {"MAP [kPa] raw", ""},
        {"Boost psi", "psi"},
        {"RPM (nmot_w)", ""},
        {"Eng spd(nmot_w) (1/min)", "1/min"},
        {"(kPa) MAP", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(names::split(c.cell).unit, c.unit) << c.cell;
}

TEST(LogNames, TheManualListsTheTable)
{
    // TURBOCALC_SOURCE must be a string literal, since it is joined to the path when compiled. The
    // page is read from the source tree, so the test needs that tree where it runs.
    FILE *f = fopen(TURBOCALC_SOURCE "/man/turbocalc-log.1.in", "rb");
    ASSERT_NE(f, nullptr);
    std::string man;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;)
        man.append(buffer, n);
    fclose(f);
    // The table: between ".\" names:" and ".\" end of names"; a line ".TP" then the quantity in
    // bold, then a line of its names, each in bold, comma-separated.
    const size_t from = man.find(".\\\" names:\n"), to = man.find(".\\\" end of names\n");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    std::string listed;
    // Builds the text the page should have from names::table, by quantity and then in the table's
    // order. The final comparison is exact, so a name added, removed or moved in the table needs
    // the same edit on the page between its two marker comments.
    for (size_t q = 0; q < names::kQuantities; ++q) {
        std::string line =
            ".TP\n.B " + std::string(names::what(static_cast<names::Quantity>(q))) + "\n";
        bool first = true;
        for (const names::Entry &e : names::table())
            if (e.quantity == static_cast<int>(q)) {
                std::string word = e.words;
                for (size_t at; (at = word.find('-')) != std::string::npos;)
                    word.replace(at, 1, "\\-");
                // Names are separated by a comma and a newline with none after the last; \fB and
                // \fP are the roff codes that switch to bold and back.
                line += std::string(first ? "" : ",\n") + "\\fB" + word + "\\fP";
                first = false;
            }
        listed += line + "\n";
    }
    const size_t start = from + std::string(".\\\" names:\n").size();
    EXPECT_EQ(man.substr(start, to - start), listed);
}

// A pressure whose unit does not say its frame: its name says it, its values check it, and
// values that disagree win with a warning.
TEST(LogNames, GaugeOrAbsoluteByNameAndValues)
{
    // kPull's MAP 24.6-26.8 psia: gauge figures 14.7 below.
    auto gauge = [](const std::string &header) {
        // Returns kPull under another header with its manifold cells turned into gauge figures:
        // 24.7 becomes 10.0. One decimal is exact, since both numbers have one. The added idle row
        // has its throttle at 0, so it stays out of the pull but still counts when the column's
        // values are judged.
        std::string log = header + "\n";
        const std::string pull = kPull;
        std::string rest = pull.substr(pull.find('\n') + 1);
        for (const char *a :
             {"24.7", "24.8", "24.6", "25.7", "25.5", "25.6", "26.7", "26.8", "26.6"}) {
            // Finds the first cell with this figure. 24.6 also occurs as a mass flow, but in a
            // later row, so the manifold's cell is the one replaced. Each figure has four
            // characters, which is the length replaced.
            const size_t at = rest.find(std::string(",") + a + ",");
            rest.replace(at + 1, 4, format::fixed(std::stod(a) - 14.7, 1));
        }
        // A row off the pull near idle: the gauge's vacuum.
        return log + "0.0,900,-9.5,90,2,0\n" + rest;
    };
    const Outcome plain = go(with(kBasic, {"--throttle", "TPS"}), std::string(kPull));
    ASSERT_EQ(plain.status, 0) << plain.err;
    const Outcome boost = go(kEngine, gauge("Time,RPM,Boost (psi),IAT (F),MAF (lb/min),TPS"));
    ASSERT_EQ(boost.status, 0) << boost.err;
    EXPECT_EQ(rows(boost.out), rows(plain.out));
    // The lowest value, -9.5 psi, comes from the idle row. An absolute pressure cannot be
    // negative, so it settles the frame, and here it agrees with the name "Boost". The note tells
    // the user how the column was read and why.
    EXPECT_EQ(boost.notes.back(), "log.csv: manifold pressure: \"Boost (psi)\" read as gauge (its "
                                  "name says so, and its values agree: lowest -9.5 psi)");
    // Named absolute, valued gauge: the values win, and stderr is warned.
    const Outcome wrong = go(kEngine, gauge("Time,RPM,MAP (psi),IAT (F),MAF (lb/min),TPS"));
    ASSERT_EQ(wrong.status, 0) << wrong.err;
    // The name MAP stands for an absolute pressure. Had it been followed, the manifold would have
    // come out 14.7 psi too low, so equal rows show that the values decided.
    EXPECT_EQ(rows(wrong.out), rows(plain.out));
    ASSERT_EQ(wrong.warnings.size(), 1u);
    EXPECT_EQ(wrong.warnings[0], "log.csv: column \"MAP (psi)\" (the manifold pressure): its name "
                                 "says absolute, its values (lowest -9.5 psi) gauge: read as "
                                 "gauge");
    // Neither tells: an error that says how to give it.
    const Outcome neither = go(kEngine, "RPM,Pressure (psi),IAT (F),MAF (lb/min)\n"
                                        "3000,1,100,20\n3100,2,100,20\n");
    EXPECT_EQ(neither.status, 1);
    const Outcome asked = go(with(kEngine, {"--manifold", "Pressure (psi)"}),
                             "RPM,Pressure (psi),IAT (F),MAF (lb/min)\n3000,1,100,20\n");
    // A lowest value of 1 psi could be a little boost or a deep vacuum, so neither reading is
    // chosen. The message gives both options ready to copy, with the column's own name in them.
    EXPECT_EQ(asked.err, "log.csv: column \"Pressure (psi)\" (the manifold pressure): neither its "
                         "name nor its values (lowest 1 psi) tell whether it is gauge or "
                         "absolute: give it as --manifold \"Pressure (psi):psig\" or \"Pressure "
                         "(psi):psia\"");
    // A gauge bar read as absolute (as given): a manifold below the air at full throttle with a
    // VE past 115 % names the likely cause.
    const Outcome bar =
        go(with(kEngine, {"--manifold", "Boost (Bar):bar", "--min-rows", "1", "--noise", "5"}),
           "RPM,Boost (Bar),IAT (F),MAF (lb/min)\n3000,0.7,100,20\n3100,0.7,100,20\n");
    // 0.7 bar taken as absolute is 10.15 psia, or -4.55 psig. The logged 20 lb/min would then need
    // an efficiency of about 230 %, past the 115 % limit. The given unit is still obeyed: the run
    // succeeds and the likely cause is only a warning.
    ASSERT_EQ(bar.status, 0) << bar.err;
    ASSERT_EQ(bar.warnings.size(), 2u);
    EXPECT_EQ(bar.warnings[1].rfind("the 3000 rpm bin: the manifold pressure -4.55 psig is below "
                                    "the air's at full throttle, with a VE of ",
                                    0),
              0u)
        << bar.warnings[1];
    EXPECT_NE(bar.warnings[1].find("\"Boost (Bar)\" (bar) is likely a gauge pressure read as "
                                   "absolute (give it as --manifold \"Boost (Bar):barg\")"),
              std::string::npos)
        << bar.warnings[1];
}

// A preset takes the names each log of its logger has: an alternative, a quantity left out
// with a note, the boost before the throttle for a missing manifold, "none" on purpose.
TEST(LogNames, PresetsTakeWhatEachLogHas)
{
    // This log has neither ps_w nor pus_w and gives the intake temperature as tanslin, not tans.
    // The preset has to cope with all three.
    const std::string head = "Logger text\nTimeStamp, nmot , pvdks_w, mshfm_w, tanslin, wdkba\n"
                             "sec.ms, rpm, mbar, g/s, \xb0"
                             "C, %\n";
    const std::string data = "0.0, 3000, 2000, 100, 40, 100\n0.1, 3050, 2000, 100, 40, 100\n"
                             "0.2, 3150, 2000, 100, 40, 100\n";
    const Outcome r = go(
        {"--logger", "me7", "--litres", "1.8", "--tempin", "77", "--min-rows", "1"}, head + data);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> row = cells(rows(r.out)[1]);
    // With no barometer in the log the gauge is against the calculator's 14.7 psia: 200 x 0.145038
    // - 14.7 = 14.31. 40 C is 104.0 deg F, and the table has no baro column.
    EXPECT_EQ(row[4], format::fixed(200 * 0.145038 - 14.7, 2)); // pvdks_w for the manifold
    EXPECT_EQ(row[9], "104.0");                                 // tanslin
    EXPECT_EQ(rows(r.out)[0].find("baro"), std::string::npos);
    const std::vector<std::string> notes = {
        "log.csv: no column ps_w (--manifold, from --logger me7) for the manifold pressure: left "
        "out",
        "log.csv: no column pus_w (--baro, from --logger me7) for the barometer: left out",
        "log.csv: no manifold pressure: the boost before the throttle, \"pvdks_w\", is used for "
        "it"};
    // The whole list is compared, so the order counts and a further note would fail.
    EXPECT_EQ(r.notes, notes);
    // "none": the barometer of a log that has one left out on purpose.
    const std::string full = "Logger text\nTimeStamp, nmot, ps_w, pus_w, mshfm_w, tans, wdkba\n"
                             "sec.ms, rpm, mbar, mbar, g/s, \xb0"
                             "C, %\n"
                             "0.0, 3000, 2000, 900, 100, 40, 100\n"
                             "0.1, 3050, 2000, 900, 100, 40, 100\n";
    // Here the log has a barometer of 900 mbar, and --baro none must keep it out: the gauge is
    // again against 14.7 psia. NONE checks that case does not matter. A quantity refused on
    // purpose is no surprise to the user, so no note is expected.
    const Outcome none = go({"--logger", "me7", "--litres", "1.8", "--tempin", "77", "--min-rows",
                             "1", "--baro", "none", "--boost", "NONE", "--noise", "5"},
                            full);
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(rows(none.out)[0].find("baro"), std::string::npos);
    EXPECT_EQ(cells(rows(none.out)[1])[4], format::fixed(200 * 0.145038 - 14.7, 2));
    EXPECT_TRUE(none.notes.empty()) << none.notes[0];
}

// No mass-flow sensor: the ECU's VE, the option's, or the fuel's flow times the AFR.
TEST(LogNames, EnginesWithoutAMassFlowSensor)
{
    // The four rows fall in the 3000 bin, so the medians are of an even count: the VE is (91 + 92)
    // / 2 = 91.50. The log also has fuel flow and AFR, and the VE column must be preferred to
    // them.
    const std::string sd = "RPM,MAP (psia),IAT (F),VE1 (%),AFR,Fuel flow (lb/min)\n"
                           "3000,24.7,100,90,12,1.5\n3010,24.7,100,92,12,1.5\n"
                           "3020,24.7,100,91,12,1.7\n3100,24.7,100,93,12,1.6\n";
    const std::vector<std::string> engine = with(kEngine, {"--noise", "5", "--min-rows", "1"});
    const Outcome ve = go(engine, sd);
    ASSERT_EQ(ve.status, 0) << ve.err;
    // With the efficiency taken from the log there is no measured flow, so the table has no
    // massflow column. The cells after voleff move up by one, while voleff itself stays cell 6.
    EXPECT_EQ(rows(ve.out)[0], "rpm,tempin,sucvac,presout,presman,cid,voleff,compreff,tempman");
    EXPECT_EQ(cells(rows(ve.out)[1])[6], "91.50");
    // Without the VE: air = fuel x AFR, 12 x 1.55 lb/min.
    const Outcome fuel = go(with(engine, {"--ve", "none"}), sd);
    ASSERT_EQ(fuel.status, 0) << fuel.err;
    // The reference is the same engine with a plain mass flow of 18.6 lb/min, which is 12 x 1.55.
    // Equal efficiencies show that the air computed from the fuel is treated as a logged flow
    // would be.
    const Outcome maf =
        go(engine, "RPM,MAP (psia),IAT (F),MAF (lb/min)\n3000,24.7,100,18.6\n3010,24.7,100,18.6\n"
                   "3020,24.7,100,18.6\n3100,24.7,100,18.6\n");
    ASSERT_EQ(maf.status, 0) << maf.err;
    EXPECT_EQ(cells(rows(fuel.out)[1])[6], cells(rows(maf.out)[1])[6]);
    EXPECT_NE(fuel.out.find("VE from the air of the fuel flow \"Fuel flow (lb/min)\" x the AFR "
                            "\"AFR\", no mass flow column"),
              std::string::npos)
        << fuel.out;
    // A mass-flow sensor that reports a volume: standard air, said so.
    const Outcome cfm = go(engine, "RPM,MAP (psia),IAT (F),MAF (cfm)\n3000,24.7,100,243.2\n"
                                   "3010,24.7,100,243.2\n3020,24.7,100,243.2\n"
                                   "3100,24.7,100,243.2\n");
    ASSERT_EQ(cfm.status, 0) << cfm.err;
    // 243.2 cfm at 0.0764742 lb/ft3 is about 18.599 lb/min. The density is assumed, not measured,
    // which is why the note must state it.
    EXPECT_EQ(cells(rows(cfm.out)[1])[7],
              format::fixed(243.2 * 1.225 * 0.3048 * 0.3048 * 0.3048 / 0.45359237, 3));
    EXPECT_EQ(cfm.notes[0], "log.csv: column \"MAF (cfm)\" in cfm, a volume: read as standard "
                            "air, 0.07647 lb/ft3 (1.225 kg/m3, the standard atmosphere at sea "
                            "level)");
    const Outcome given = go(with(engine, {"--voleff", "87.5"}), sd);
    ASSERT_EQ(given.status, 0) << given.err;
    // --voleff goes before the log's own VE column, and the figure appears as it was given, 87.5,
    // not with two decimals.
    EXPECT_EQ(cells(rows(given.out)[1])[6], "87.5");
    const Outcome nothing = go(kEngine, "RPM,MAP (psia),IAT (F)\n3000,24.7,100\n");
    EXPECT_EQ(nothing.status, 64);
    EXPECT_EQ(nothing.err, "log.csv has no mass air flow (nor the ECU's VE, nor a fuel flow with "
                           "lambda or AFR) by the names loggers give them: give --maf COL, --ve "
                           "COL or --voleff PCT");
}

// What a tuner must be told: a mass flow stuck at its sensor's end, pulls at different boost in
// one bin, bins dropped inside the table.
TEST(LogWarnings, StuckSensorMixedPullsAndHoles)
{
    // Five bins from 4000 to 5000 rpm with three rows each, at the same pressure and temperature.
    // The flow is 30 lb/min in the first two and 34 in the last three.
    std::string log = "RPM,MAP (psia),IAT (F),MAF (lb/min)\n";
    for (int k = 0; k < 5; ++k)
        for (int j = 0; j < 3; ++j)
            log +=
                std::to_string(4000 + 250 * k + 10 * j) + ",30,100," + (k < 2 ? "30" : "34") + "\n";
    const Outcome stuck = go(with(kEngine, {"--min-rows", "1"}), log);
    ASSERT_EQ(stuck.status, 0) << stuck.err;
    ASSERT_EQ(stuck.warnings.size(), 1u) << stuck.warnings[0] << "\n" << stuck.warnings[1];
    // The flat stretch of three bins at the top is reported as one range in one warning. The two
    // bins at 30 lb/min are flat as well, but they draw no warning.
    EXPECT_EQ(stuck.warnings[0],
              "the 4500 to 5000 rpm bins: the mass flow stays at 34.000 lb/min while the speed "
              "rises: the mass-flow sensor is likely at the end of its range (the VE falls with "
              "it)");
    // Two pulls, the second at 8 psi more boost in the 3000 bin; a bin between two kept ones
    // too thin.
    const std::string pulls = "RPM,MAP (psia),IAT (F),MAF (lb/min),TPS\n"
                              "2900,25,100,20.0,100\n3000,25,100,20.1,100\n3100,25,100,20.2,100\n"
                              "3400,25,100,20.3,100\n3650,25,100,21,100\n3700,25,100,21,100\n"
                              "3750,25,100,21.2,100\n3000,25,100,20,10\n"
                              "2900,33,100,28.0,100\n3000,33,100,28.1,100\n3100,33,100,28.2,100\n";
    const Outcome mixed = go(with(kEngine, {"--min-rows", "2"}), pulls);
    ASSERT_EQ(mixed.status, 0) << mixed.err;
    ASSERT_EQ(mixed.warnings.size(), 2u) << mixed.warnings[0];
    // The row at 10 % throttle separates the pulls, and both cover 2900 to 3100 rpm. The 3000 bin
    // so mixes 25 and 33 psia, a spread of 8.00 psi, and its median stands for neither pull.
    EXPECT_EQ(mixed.warnings[0], "the 3000 rpm bin: 2 pulls at different boost mixed: their "
                                 "manifold pressures spread 8.00 psi (25.00 to 33.00 psia)");
    // 3400 rpm is the one row of the 3500 bin, which lies between the kept 3000 and 3750 bins. The
    // 3250 bin has no row at all, so it was not dropped and is not listed.
    EXPECT_EQ(mixed.warnings[1],
              "bins of fewer than 2 rows dropped inside the table (see --min-rows): 3500 rpm");
    EXPECT_NE(mixed.out.find("1 thinner bin of 1 row dropped (3500 rpm)"), std::string::npos)
        << mixed.out;
}

// The bins' values held each once with a count: the medians of the values held row by row.
TEST(LogBins, ValuesHeldOnceGiveTheSameMedian)
{
    // A fixed seed makes each run use the same numbers, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition.
    unsigned seed = 7;
    for (const size_t n : {1u, 2u, 63u, 64u, 65u, 1000u, 20001u}) {
        // v takes every value, while merged and half share them by even and odd k. With n = 1 half
        // stays empty, so adding an empty set to another is covered too.
        pull::Values v, merged, half;
        std::vector<double> all;
        for (size_t k = 0; k < n; ++k) {
            seed = seed * 1103515245u + 12345u;
            // Values that repeat, and now and then the same one several rows running.
            const double x = static_cast<double>((seed >> 8) % 300) / 10;
            // Every seventh value, the first included, is added five times in a row. So all.size()
            // is larger than n, and count must give the number of values added, not of different
            // ones.
            for (size_t again = 0; again < (k % 7 == 0 ? 5u : 1u); ++again) {
                all.push_back(x);
                v.add(x);
                (k % 2 ? half : merged).add(x);
            }
        }
        // Merging must add up the counts of values that both sets hold. If one were lost or taken
        // once, the median would shift. The medians are compared exactly, so the mean of the two
        // middle values must be formed as pull::median forms it.
        merged.add(half);
        EXPECT_EQ(v.median(), pull::median(all)) << n;
        EXPECT_EQ(merged.median(), pull::median(all)) << n;
        EXPECT_EQ(v.count(), all.size());
        EXPECT_EQ(v.least(), *std::min_element(all.begin(), all.end()));
        EXPECT_EQ(v.most(), *std::max_element(all.begin(), all.end()));
    }
}
