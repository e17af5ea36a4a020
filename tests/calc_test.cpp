// The logic in-process: replies from memory, the quantities read back, the report captured.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "calc/floatrule.h"
#include "console/console.h"
#include "dialogue.h"
#include "dialogue/turbocalc.h"
#include "support.h"

namespace {

// The quantities of one run, as main holds them.
struct Engine {
    float tempin = 0, presin = 0, presout = 0, presman = 0, rpm = 0, cid = 0, voleff = 0,
          compreff = 0, compratio = 0, tempout = 0, tempman = 0, sucvac = 0;
    int16_t count = 1;
    char ch1 = 'n';
    std::string input; // kept alive while the console reads it

    // One pass of querys on these replies; returns what it printed.
    std::string pass(const std::string &replies)
    {
        input = replies;
        coninput(input.data(), input.size());
        const std::string out = capture([this] {
            querys(tempin, presin, presout, presman, rpm, cid, voleff, compreff, compratio, tempout,
                   tempman, sucvac, count, ch1);
        });
        ++count;
        return out;
    }
    std::string report() const
    {
        return capture([this] {
            answers(tempin, presin, presout, presman, rpm, cid, voleff, compreff, compratio,
                    tempout, tempman);
        });
    }
};

class Calc : public testing::Test {
  protected:
    void SetUp() override { conend(endinput); }
};

const char *const kFirstNo = "80\n1.0\n15\n12\n5000\n350\n85\n70\nn\n";
const char *const kFirstYes = "80\n1.0\n15\n12\n5000\n350\n85\n70\ny\n120\n";
const char *const kFirstZero = "59\n0\n0\n0\n3000\n122\n90\n75\nn\n";

TEST_F(Calc, WorkedExamplesGiveTheirCompressorStateAndReport)
{
    struct Case {
        const char *replies;
        double presin, compratio, tempout, tempman;
        const char *report;
    };
    const Case cases[] = {
        {kFirstNo, -0.49116, 2.09025, 244.949, 244.949, kReportNo},
        {kFirstYes, -0.49116, 2.09025, 244.949, 120, kReportYes},
        {kFirstZero, -0.0, 1, 59, 59, kReportZero},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.replies);
        Engine r;
        r.pass(c.replies);
        // Within half a unit of the last digit given for each.
        EXPECT_NEAR(r.presin, c.presin, 5e-6);
        EXPECT_NEAR(r.compratio, c.compratio, 5e-6);
        EXPECT_NEAR(r.tempout, c.tempout, 5e-4);
        EXPECT_NEAR(r.tempman, c.tempman, 5e-4);
        EXPECT_EQ(r.report(), c.report);
    }
}

TEST_F(Calc, NoVacuumIsANegativeZeroAndTheRatioIsExact)
{
    Engine r;
    r.pass("59\n0\n17.3\n0\n3000\n122\n90\n75\nn\n");
    EXPECT_EQ(r.presin, 0.0f);
    EXPECT_TRUE(std::signbit(r.presin));
    EXPECT_EQ(r.compratio, static_cast<float>((static_cast<double>(17.3f) + 14.7) / 14.7));
    r.pass("3\n0\n"); // 0 psig with no vacuum: no compression, no temperature rise
    EXPECT_EQ(r.compratio, 1.0f);
    EXPECT_EQ(r.tempout, r.tempin);
}

// Each stored quantity is the float nearest the formula worked in a wider precision: a step
// done in single precision (a float divided by 100, a chain of float operands) shows here.
TEST_F(Calc, CompressorStateIsWorkedInDoubleBetweenStores)
{
    auto f = [](long double x) { return static_cast<float>(x); };
    int n = 0;
    for (float tempin : {-31.7f, 0.0f, 59.0f, 80.0f, 112.4f})
        for (float sucvac : {0.0f, 0.7f, 3.3f, 9.1f})
            for (float presout : {0.0f, 7.7f, 15.0f, 33.3f})
                for (float compreff : {55.5f, 70.0f, 78.3f}) {
                    char replies[200];
                    snprintf(replies, sizeof replies,
                             "%.9g\n%.9g\n%.9g\n10\n5000\n350\n85\n%.9g\nn\n",
                             static_cast<double>(tempin), static_cast<double>(sucvac),
                             static_cast<double>(presout), static_cast<double>(compreff));
                    Engine r;
                    r.pass(replies);
                    const float presin = f(static_cast<long double>(sucvac) * -14.696L / 29.921L);
                    const float ratio =
                        f((static_cast<long double>(presout) + 14.7L) / (presin + 14.7L));
                    const float tempout =
                        f((std::pow(static_cast<long double>(ratio), 0.263L) - 1) *
                              (tempin + 459.6L) / (compreff / 100.0L) +
                          tempin);
                    ASSERT_EQ(r.presin, presin) << replies;
                    ASSERT_EQ(r.compratio, ratio) << replies;
                    ASSERT_EQ(r.tempout, tempout) << replies;
                    ++n;
                }
    EXPECT_EQ(n, 5 * 4 * 4 * 3); // every engine of the four lists above
}

// A yes keeps the typed intercooler temperature; any other answer (n, x, Enter) is a no, and
// the manifold follows the outlet temperature on every later pass.
TEST_F(Calc, ManifoldFollowsTheOutletUnlessIntercooled)
{
    struct Case {
        const char *answer;
        bool follows;
    };
    for (const Case &c : {Case{"n\n", true}, Case{"N\n", true}, Case{"x\n", true}, Case{"\n", true},
                          Case{"y\n120\n", false}, Case{"Y\n120\n", false}}) {
        SCOPED_TRACE(c.answer);
        Engine r;
        r.pass(std::string("80\n1.0\n15\n12\n5000\n350\n85\n70\n") + c.answer);
        const float first = r.tempout;
        r.pass("3\n20\n");
        EXPECT_NE(r.tempout, first);
        EXPECT_EQ(r.tempman, c.follows ? r.tempout : 120.0f);
    }
}

// Line 9 answered no after a yes: the manifold goes back to the outlet temperature.
TEST_F(Calc, LineNineNoAfterYesFollowsTheOutletAgain)
{
    Engine r;
    r.pass(kFirstYes);
    EXPECT_EQ(r.tempman, 120.0f);
    r.pass("9\nn\n");
    EXPECT_EQ(r.tempman, r.tempout);
    r.pass("3\n20\n");
    EXPECT_EQ(r.tempman, r.tempout);
}

// Engines where one store of the report, skipped (the value kept in double) or done in float
// all through, changes a printed digit: each row shows the figures only the right store gives.
TEST_F(Calc, ReportStoresEachResultAsAFloat)
{
    struct Case {
        const char *store;
        const char *replies;
        const char *shows;
    };
    const Case cases[] = {
        {"inlet pressure", "94.3\n8.8\n33.6\n1.5\n3200\n471\n81\n55\nn\n",
         "Flow, ACFM:\t\t289.3\t\t118.5\t\t353.3\n"},
        {"inlet density", "-1.0\n5.4\n16.8\n20.9\n2250\n485\n93\n72\nn\n",
         "Flow, ACFM:\t\t620.0\t\t331.9\t\t293.7\n"},
        {"inlet density in double", "-8.2\n5.5\n8.4\n11.4\n6850\n393\n98\n77\nn\n",
         "Flow, ACFM:\t\t1334.7\t\t862.5\t\t763.4\n"},
        {"outlet density", "24.5\n2.8\n30.4\n29.1\n2950\n158\n97\n75\nn\n",
         "Flow, ACFM:\t\t285.9\t\t127.1\t\t130.8\n"},
        {"manifold density", "68.8\n6.9\n8.0\n0.9\n2700\n416\n83\n58\nn\n",
         "Flow, ACFM:\t\t276.3\t\t185.4\t\t269.8\n"},
        {"mass flow", "95.1\n5.2\n16.7\n17.7\n3400\n198\n72\n57\nn\n",
         "Flow, ACFM:\t\t249.8\t\t144.7\t\t140.3\n"},
        {"corrected flow", "61.8\n6.9\n17.5\n16.5\n1500\n95\n85\n72\nn\n",
         "Corrected Flow, lb/min: 4.8\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.store);
        Engine r;
        r.pass(c.replies);
        const std::string report = r.report();
        EXPECT_NE(report.find(c.shows), std::string::npos) << report;
    }
}

TEST_F(Calc, EditListShowsTheCurrentValues)
{
    Engine r;
    r.pass(kFirstNo);
    EXPECT_EQ(r.pass("0\n"), editlist("244.9") + "Line number to edit? 0\n");
    Engine y;
    y.pass(kFirstYes);
    EXPECT_EQ(y.pass("0\n"), editlist("120.0") + "Line number to edit? 0\n");
}

TEST_F(Calc, LineNumberKeepsTheLow16Bits)
{
    const std::string question = "Line number to edit? ";
    struct Case {
        const char *reply;
        const char *asks; // the prompt that follows, or "" for none
    };
    const Case cases[] = {
        {"0\n", ""},
        {"12\n", ""},
        {"-1\n", ""},
        {"65539\n15\n", "3. Turbo discharge pressure, psig:"},
        {"100000000000000000003\n15\n", "3. Turbo discharge pressure, psig:"},
        {"+9\nn\n", "9. Is car intercooled?"},
        {"65545\nn\n", "9. Is car intercooled?"},
        {"-32767\n", ""},
        {"32768\n", ""},
        {"-65527\nn\n", "9. Is car intercooled?"}, // -65527 is 9 modulo 2^16
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        Engine r;
        r.pass(kFirstNo);
        const std::string out = r.pass(c.reply);
        const std::string tail = out.substr(out.find(question));
        const std::string typed =
            std::string(c.reply).substr(0, std::string(c.reply).find('\n') + 1);
        const size_t asked = question.size() + typed.size(); // where the next prompt begins
        EXPECT_EQ(tail.substr(0, asked), question + typed);
        EXPECT_EQ(tail.substr(asked, strlen(c.asks)), c.asks);
        if (!*c.asks) {
            EXPECT_EQ(tail.size(), asked);
        }
    }
}

TEST_F(Calc, ImpossibleValuesPrintWhatIeeeArithmeticGives)
{
    struct Case {
        const char *replies;
        const char *shows; // a piece of the report
    };
    const Case cases[] = {
        // No efficiency: the temperature rise divides by zero.
        {"80\n1.0\n15\n12\n5000\n350\n85\n0\nn\n", "Temperature, deg F:\t80.0\t\tinf\t\tinf\n"},
        // No efficiency and no compression: zero over zero.
        {"59\n0\n0\n0\n3000\n122\n90\n0\nn\n", "Compression Ratio : 1.00\n"},
        // A vacuum past one atmosphere: a negative ratio under the power.
        {"80\n31\n15\n12\n5000\n350\n85\n70\nn\n", "Compression Ratio : -56.47\n"},
        // A ratio past the float range is stored as infinity.
        {"80\n29.9\n3e38\n12\n5000\n350\n85\n70\nn\n", "Compression Ratio : inf\n"},
        // Below absolute zero.
        {"-500\n0\n0\n0\n3000\n122\n90\n75\nn\n", "Temperature, deg F:\t-500.0"},
        {"nan\n0\n0\n0\n3000\n122\n90\n75\nn\n", "Temperature, deg F:\tnan"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.replies);
        Engine r;
        r.pass(c.replies);
        EXPECT_NE(r.report().find(c.shows), std::string::npos) << r.report();
    }
}

TEST(Store, RoundsToNearestFloatWithOverflowToInfinity)
{
    EXPECT_EQ(tofloat(1.0), 1.0f);
    EXPECT_EQ(tofloat(0.1), 0.1f);
    EXPECT_TRUE(std::signbit(tofloat(-0.0)));
    EXPECT_EQ(tofloat(FLT_MAX), FLT_MAX);
    EXPECT_EQ(tofloat(0x1.fffffefffffffp+127), FLT_MAX); // below the halfway point
    EXPECT_EQ(tofloat(0x1.ffffffp+127), HUGE_VALF);      // the tie goes up, to even
    EXPECT_EQ(tofloat(1e300), HUGE_VALF);
    EXPECT_EQ(tofloat(-1e300), -HUGE_VALF);
    EXPECT_EQ(tofloat(-0x1.fffffefffffffp+127), -FLT_MAX);
    EXPECT_EQ(tofloat(HUGE_VAL), HUGE_VALF);
    EXPECT_TRUE(std::isnan(tofloat(NAN)));
    EXPECT_EQ(tofloat(1e-50), 0.0f);
}

} // namespace
