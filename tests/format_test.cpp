// The number formatter: its edge cases as written, and its shortest and general forms against
// what reads back and what printf writes.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "table/format.h"

namespace {

const double kNan = std::nan("");

const char *const kLargest =
    "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955863"
    "27668781715404589535143824642343213268894641827684675467035375169860499105765512820762454900"
    "90389328944075868508455133942304583236903222948165808559332123348274797826204144723168738177"
    "180919299881250404026184124858368";

TEST(Format, FixedAndFigure)
{
    struct Case {
        double v;
        int decimals;
        const char *fixed;  // printf's %.*f
        const char *figure; // no minus on a figure that rounds to zero
    };
    const Case cases[] = {
        {0, 1, "0.0", "0.0"},
        {-0.0, 1, "-0.0", "0.0"},
        {-0.04, 1, "-0.0", "0.0"},
        {-0.05, 1, "-0.1", "-0.1"}, // the double is a little below -0.05
        {-0.4, 0, "-0", "0"},
        {0.125, 2, "0.12", "0.12"}, // an exact tie goes to the even digit
        {0.375, 2, "0.38", "0.38"},
        {2.5, 0, "2", "2"},
        {3.5, 0, "4", "4"},
        {-2.5, 0, "-2", "-2"},
        {1e-5, 3, "0.000", "0.000"},
        {-1e-5, 3, "-0.000", "0.000"},
        {1e-5, 5, "0.00001", "0.00001"},
        {1e12, 1, "1000000000000.0", "1000000000000.0"},
        {1e39, 0, "999999999999999939709166371603178586112",
         "999999999999999939709166371603178586112"},
        {DBL_MAX, 0, kLargest, kLargest},
        {HUGE_VAL, 1, "inf", "inf"},
        {-HUGE_VAL, 1, "-inf", "-inf"},
        {kNan, 1, "nan", "nan"},
        {-kNan, 1, "-nan", "-nan"},
        {1.0 / 3, 25, "0.33333333333333331483", "0.33333333333333331483"}, // 20 at most
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.v) + " to " + std::to_string(c.decimals));
        EXPECT_EQ(format::fixed(c.v, c.decimals), c.fixed);
        EXPECT_EQ(format::figure(c.v, c.decimals), c.figure);
    }
    // The appending forms add to what is there.
    std::string s = "x=";
    format::figure(s, -0.0, 2);
    EXPECT_EQ(s, "x=0.00");
}

TEST(Format, Shortest)
{
    struct Case {
        double v;
        const char *text;
    };
    const Case doubles[] = {
        {0, "0"},
        {-0.0, "-0"},
        {0.1, "0.1"},
        {-0.5, "-0.5"},
        {1.0 / 3, "0.3333333333333333"},
        {1e-4, "0.0001"},
        {1e-5, "1e-05"},
        {999999999999.5, "999999999999.5"},
        {1e12, "1e+12"},
        {1e39, "1e+39"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {5e-324, "5e-324"},
        {HUGE_VAL, "inf"},
        {-HUGE_VAL, "-inf"},
        {kNan, "nan"},
        {-kNan, "-nan"},
    };
    for (const Case &c : doubles)
        EXPECT_EQ(format::shortest(c.v), c.text) << c.text;
    struct FloatCase {
        float v;
        const char *text;
    };
    const FloatCase floats[] = {
        {0.0F, "0"},
        {-0.0F, "-0"},
        {0.1F, "0.1"}, // the float's digits, not the double's 0.10000000149011612
        {7.2519F, "7.2519"},
        {77.0F, "77"},
        {16777217.0F, "16777216"},
        {1e-4F, "0.0001"},
        {0.0000999F, "9.99e-05"},
        {1e-5F, "1e-05"},
        {999999995904.0F, "999999995904"},
        {2e12F, "2e+12"},
        {FLT_MAX, "3.4028235e+38"},
        {1e-45F, "1e-45"},
        {HUGE_VALF, "inf"}, // 1e39 is beyond a float
        {-HUGE_VALF, "-inf"},
        {std::nanf(""), "nan"},
    };
    for (const FloatCase &c : floats)
        EXPECT_EQ(format::shortest(c.v), c.text) << c.text;
}

TEST(Format, General)
{
    struct Case {
        double v;
        int digits;
        const char *text;
    };
    const Case cases[] = {
        {0, 6, "0"},
        {-0.0, 6, "-0"},
        {60, 6, "60"},
        {0.0001, 6, "0.0001"},
        {1e-5, 6, "1e-05"},
        {123456, 6, "123456"},
        {1234567, 6, "1.23457e+06"},
        {2.25, 2, "2.2"}, // an exact tie goes to the even digit
        {2.35, 2, "2.4"}, // the double is a little above 2.35
        {1e12, 6, "1e+12"},
        {1e39, 6, "1e+39"},
        {4500.5, 10, "4500.5"},
        {DBL_MAX, 10, "1.797693135e+308"},
        {HUGE_VAL, 6, "inf"},
        {-HUGE_VAL, 6, "-inf"},
        {kNan, 6, "nan"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(format::general(c.v, c.digits), c.text) << c.text;
}

// Any bit pattern: the shortest form reads back as the value itself; the general form is
// printf's %g.
TEST(Format, ReadsBackAndMatchesPrintf)
{
    std::mt19937_64 random(19);
    char b[64];
    for (int i = 0; i < 20000; ++i) {
        const uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        float f;
        const auto low = static_cast<uint32_t>(bits);
        std::memcpy(&f, &low, sizeof f);
        if (std::isnan(d) || std::isnan(f))
            continue;
        const std::string sd = format::shortest(d), sf = format::shortest(f);
        ASSERT_EQ(strtod(sd.c_str(), nullptr), d) << sd;
        ASSERT_EQ(std::signbit(strtod(sd.c_str(), nullptr)), std::signbit(d)) << sd;
        ASSERT_EQ(strtof(sf.c_str(), nullptr), f) << sf;
        snprintf(b, sizeof b, "%g", d);
        ASSERT_EQ(format::general(d), b);
        snprintf(b, sizeof b, "%.10g", static_cast<double>(f));
        ASSERT_EQ(format::general(static_cast<double>(f), 10), b);
    }
}

} // namespace
