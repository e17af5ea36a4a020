// The grammar of number replies, on its own: how far a reply holds a number, and whether it is
// one, as scanf's "%f" and "%u" have it in the C standard.
#include <cstring>

#include <gtest/gtest.h>

#include "console/numbers.h"

namespace {

TEST(Grammar, RealSpans)
{
    struct Case {
        const char *reply;
        size_t span; // the longest start that is or could become a number
        bool whole;  // that start is a number
    };
    const Case cases[] = {
        {"80", 2, true},
        {"-0.49", 5, true},
        {"+.5", 3, true},
        {"1e5x", 3, true},
        {"8e+1", 4, true},
        {"1ex", 2, false},
        {"100ergs", 4, false},
        {"1e+", 3, false},
        {".", 1, false},
        {"-", 1, false},
        {"+-1", 1, false},
        {"3,5", 1, true},
        {"0xa", 3, true},
        {"0XF", 3, true},
        {"0x", 2, false},
        {"0x1.8p1", 7, true},
        {"0x1p", 4, false},
        {"1E-2", 4, true},
        {"inf", 3, true},
        {"INFINITY", 8, true},
        {"infinit", 7, false},
        {"info", 3, true},
        {"NAN", 3, true},
        {"nan(1)", 6, true},
        {"nan(Z)", 6, true},
        {"nan(z)", 6, true},
        {"nan(0x1f_a)", 11, true},
        {"nan(", 4, false},
        {"nan(1", 5, false},
        {"nan(1 )", 5, false},
        {"nanx", 3, true},
        {"eighty", 0, false},
        {"", 0, false},
        {"123456789012345678901234567", 27, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        bool whole = !c.whole;
        EXPECT_EQ(realspan(c.reply, strlen(c.reply), whole), c.span);
        EXPECT_EQ(whole, c.whole);
    }
}

// The span never looks past the bytes it is given: a number cut short is only its start.
TEST(Grammar, RealSpanStopsAtTheBytesGiven)
{
    bool whole = true;
    EXPECT_EQ(realspan("1e5", 2, whole), 2u);
    EXPECT_FALSE(whole);
    EXPECT_EQ(realspan("nan(1)", 5, whole), 5u);
    EXPECT_FALSE(whole);
}

TEST(Grammar, ShortSpansKeepTheLow16Bits)
{
    struct Case {
        const char *reply;
        size_t span;
        bool whole;
        unsigned value;
    };
    const Case cases[] = {
        {"3", 1, true, 3},          {"+9", 2, true, 9},
        {"-1", 2, true, 0xffff},    {"-32767", 6, true, 0x8001},
        {"32768", 5, true, 0x8000}, {"65536", 5, true, 0},
        {"65545x", 5, true, 9},     {"100000000000000000003", 21, true, 3},
        {"3.5", 1, true, 3},        {"-", 1, false, 0},
        {"x3", 0, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        bool whole = !c.whole;
        unsigned value = 12345;
        EXPECT_EQ(shortspan(c.reply, strlen(c.reply), whole, value), c.span);
        EXPECT_EQ(whole, c.whole);
        if (c.whole) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(Grammar, WhiteSpaceIsWhatScanfSkips)
{
    for (const char c : std::string(" \t\n\v\f\r"))
        EXPECT_TRUE(isspc(c)) << static_cast<int>(c);
    for (const char c : std::string("x0\x1b\x85-", 5))
        EXPECT_FALSE(isspc(c)) << static_cast<int>(c);
}

} // namespace
