// How replies are read from a file or pipe, in-process: the number rules, the re-asking, the
// one-key answers and the end of input.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "console.h"

namespace {

struct Ended {
    int status;
};
[[noreturn]] void endinput(int status) { throw Ended{status}; }

class Console : public testing::Test {
  protected:
    void SetUp() override { conend(endinput); }
    void feed(const std::string &s)
    {
        input_ = s;
        coninput(input_.data(), input_.size());
        testing::internal::CaptureStdout();
    }
    std::string output()
    {
        fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }

  private:
    std::string input_;
};

TEST_F(Console, RealsFollowScanfRules)
{
    struct Case {
        const char *input;
        float first, second; // two reads in a row
        const char *shows;
    };
    const Case cases[] = {
        {"12.5 7\n", 12.5f, 7, "A:12.5 7\nB:"},         // two replies on one line
        {"\n  \n\t3\n4\n", 3, 4, "A:\n  \n\t3\nB:4\n"}, // empty lines are passed over
        {"1e5x\n2\n", 1e5f, 2, "A:1e5x\nB:\nB:2\n"},    // the rest of the line stays
        {"3,5\n6\n", 3, 6, "A:3,5\nB:\nB:6\n"},
        {"abc\n8\n9\n", 8, 9, "A:abc\nA:8\nB:9\n"}, // no number: asked again
        {"1ex\n- \n.\n2\n0x\n3\n", 2, 3, "A:1ex\nA:- \nA:.\nA:2\nB:0x\nB:3\n"},
        {"+.5 -0\n", 0.5f, -0.0f, "A:+.5 -0\nB:"},
        {"0x1.8p1 1E-2\n", 3, 0.01f, "A:0x1.8p1 1E-2\nB:"},
        {"1e999 -1e-999\n", HUGE_VALF, -0.0f, "A:1e999 -1e-999\nB:"},
        {"INF -infinity\n", HUGE_VALF, -HUGE_VALF, "A:INF -infinity\nB:"},
        {"infinit\ninfo\n", HUGE_VALF, 0, ""},
        {"5", 5, 0, ""}, // the last line without its line end
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        feed(c.input);
        float a = -1, b = -1;
        askreal("A:", a);
        bool ended = false;
        try {
            askreal("B:", b);
        } catch (const Ended &) {
            ended = true;
        }
        const std::string out = output();
        EXPECT_EQ(a, c.first);
        EXPECT_EQ(std::signbit(a), std::signbit(c.first));
        if (!strcmp(c.input, "infinit\ninfo\n")) { // "infinit" is only the start of a number
            EXPECT_EQ(out, "A:infinit\nA:info\nB:\nB:\n");
            EXPECT_TRUE(ended);
        } else if (!strcmp(c.input, "5")) {
            EXPECT_EQ(out, "A:5\nB:\n");
            EXPECT_TRUE(ended);
        } else {
            EXPECT_FALSE(ended);
            EXPECT_EQ(b, c.second);
            EXPECT_EQ(std::signbit(b), std::signbit(c.second));
            EXPECT_EQ(out, c.shows);
        }
    }
}

TEST_F(Console, NanIsANumberToo)
{
    feed("nan nan(0x1f)\n");
    float a = 0, b = 0;
    askreal("", a);
    askreal("", b);
    output();
    EXPECT_TRUE(std::isnan(a));
    EXPECT_TRUE(std::isnan(b));
}

TEST_F(Console, EndOfInputEndsTheRunWithStatusOne)
{
    for (const char *input : {"", "\n\n", "abc\n"}) {
        SCOPED_TRACE(input);
        feed(input);
        float a = 7;
        int status = -1;
        try {
            askreal("A:", a);
        } catch (const Ended &e) {
            status = e.status;
        }
        const std::string out = output();
        EXPECT_EQ(status, 1);
        EXPECT_EQ(a, 7); // never given a value
        EXPECT_EQ(out.substr(out.size() - 1), "\n");
    }
}

TEST_F(Console, KeyIsTheFirstCharacterOfItsOwnLine)
{
    struct Case {
        const char *input;
        int code;
        const char *shows;
    };
    const Case cases[] = {
        {"y\n", 'y', "y"},
        {"yes please\nq\n", 'y', "y"}, // the rest of the line is dropped
        {"\n", 13, "\r"},              // an empty line is Enter
        {"\r\n", 13, "\r"},
        {"\x1b\n", 27, ""},                     // Escape shows nothing
        {"\x1b[A\n", 0, ""},                    // an arrow key is one keystroke with no code
        {"\x1b[15~x\n", 0, ""},                 // F5
        {"\x1bOP\n", 0, ""},                    // F1
        {"\xc3\xa9t\xc3\xa9\n", 0, "\xc3\xa9"}, // a character beyond ASCII shows whole
        {"\x03\n", 3, ""},
        {"\x7f\n", 127, ""},
        {"\xff\n", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        feed(c.input);
        const int code = getche();
        EXPECT_EQ(output(), c.shows);
        EXPECT_EQ(code, c.code);
    }
}

// What a number read leaves on its line is never the key, and a key's line never reaches a
// number read.
TEST_F(Console, KeysAndNumbersKeepTheirOwnLines)
{
    feed("70 y\nn\n 5\n");
    float a = 0, b = 0;
    askreal("A:", a);
    const int key = getche();
    askreal("B:", b);
    EXPECT_EQ(output(), "A:70 y\nnB:\nB: 5\n");
    EXPECT_EQ(a, 70);
    EXPECT_EQ(key, 'n');
    EXPECT_EQ(b, 5);
}

TEST_F(Console, LineNumbersAreAskedAgainToo)
{
    feed("x3\n4 5\n");
    int16_t n = 0;
    askshort("L? ", n);
    EXPECT_EQ(n, 4);
    askshort("L? ", n);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(output(), "L? x3\nL? 4 5\nL? ");
}

} // namespace
