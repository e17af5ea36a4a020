// How replies are read from a file or pipe, in-process: the number rules, the re-asking, the
// one-key answers and the end of input.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "console/console.h"
#include "support.h"

namespace {

class Console : public testing::Test {
  protected:
    void SetUp() override { conend(endinput); }
    // Replies from memory; run then reads them, and what it printed comes back, with the
    // status of the end of the run if it ended (-1 if not).
    void feed(const std::string &s)
    {
        input_ = s;
        coninput(input_.data(), input_.size());
    }
    std::string run(const std::function<void()> &fn, int *status = nullptr)
    {
        return capture(fn, status);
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
        int status; // -1: both read; 1: the input ended at the second
    };
    const Case cases[] = {
        {"12.5 7\n", 12.5f, 7, "A:12.5 7\nB:", -1},         // two replies on one line
        {"\n  \n\t3\n4\n", 3, 4, "A:\n  \n\t3\nB:4\n", -1}, // empty lines are passed over
        {"\v\f5\f\n6\n", 5, 6, "A:\v\f5\f\nB:6\n", -1},     // vertical tab and form feed too
        {"1e5x\n2\n", 1e5f, 2, "A:1e5x\nB:\nB:2\n", -1},    // the rest of the line stays
        {"3,5\n6\n", 3, 6, "A:3,5\nB:\nB:6\n", -1},
        {"abc\n8\n9\n", 8, 9, "A:abc\nA:8\nB:9\n", -1}, // no number: asked again
        {"1ex\n- \n.\n2\n0x\n3\n", 2, 3, "A:1ex\nA:- \nA:.\nA:2\nB:0x\nB:3\n", -1},
        {"+.5 -0\n", 0.5f, -0.0f, "A:+.5 -0\nB:", -1},
        {"0x1.8p1 1E-2\n", 3, 0.01f, "A:0x1.8p1 1E-2\nB:", -1},
        {"0xa 0XF\n", 10, 15, "A:0xa 0XF\nB:", -1},
        {"8e+1 +80\n", 80, 80, "A:8e+1 +80\nB:", -1},
        {"1e999 -1e-999\n", HUGE_VALF, -0.0f, "A:1e999 -1e-999\nB:", -1},
        {"INF -infinity\n", HUGE_VALF, -HUGE_VALF, "A:INF -infinity\nB:", -1},
        // Exactly halfway between the largest float and 2^128: to even, which is infinity; one
        // below it is the largest float.
        {"-340282356779733661637539395458142568448 340282356779733661637539395458142568447\n",
         -HUGE_VALF, FLT_MAX,
         "A:-340282356779733661637539395458142568448 340282356779733661637539395458142568447\nB:",
         -1},
        // Just below the midpoint between two floats: read through a double, it would round
        // to the midpoint and then to the even float above.
        {"1.0000001788139343261718749 123456789012345678901234567\n", 0x1.000002p0f,
         123456789012345678901234567.0f,
         "A:1.0000001788139343261718749 123456789012345678901234567\nB:", -1},
        {"80\r\n1.0\r\n", 80, 1, "A:80\nB:1.0\n", -1}, // the echo ends its lines in LF alone
        {"infinit\ninfo\n", HUGE_VALF, 0, "A:infinit\nA:info\nB:\nB:\n", 1},
        {"5", 5, 0, "A:5\nB:\n", 1}, // the last line without its line end
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        feed(c.input);
        float a = -1, b = -1;
        int status = 0;
        const std::string out = run(
            [&] {
                askreal("A:", a);
                askreal("B:", b);
            },
            &status);
        EXPECT_EQ(out, c.shows);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(a, c.first);
        EXPECT_EQ(std::signbit(a), std::signbit(c.first));
        if (c.status == -1) {
            EXPECT_EQ(b, c.second);
            EXPECT_EQ(std::signbit(b), std::signbit(c.second));
        }
    }
}

TEST_F(Console, NanIsANumberToo)
{
    feed("nan NAN nan(1) nan(0x1f) nan(Z) nan(z)\n");
    float v[6] = {0, 0, 0, 0, 0, 0};
    run([&] {
        for (float &x : v)
            askreal("", x);
    });
    for (const float x : v)
        EXPECT_TRUE(std::isnan(x));
}

// A reply may be long: white space of any length is passed over, a number of up to 4095 bytes
// is read, and a longer one is no number and is asked again.
TEST_F(Console, LongReplies)
{
    struct Case {
        std::string input;
        float value;
        size_t asked; // how often the prompt was shown
    };
    const Case cases[] = {
        {std::string(300, ' ') + "42\n", 42, 1},
        {std::string(4000, '0') + "7\n", 7, 1},
        {std::string(5000, '\n') + "7\n", 7, 1},
        {std::string(4094, '0') + "7 3\n", 7, 1},  // 4095 bytes: a number
        {std::string(4095, '0') + "7\n3\n", 3, 2}, // 4096 bytes: none
        {"x" + std::string(100000, 'y') + "\n3\n", 3, 2},
        {std::string(5000, '1') + "\n" + std::string(5000, ' ') + "3", 3, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input.size());
        feed(c.input);
        float a = -1;
        const std::string out = run([&] { askreal("A:", a); });
        EXPECT_EQ(a, c.value);
        size_t asked = 0;
        for (size_t at = out.find("A:"); at != std::string::npos; at = out.find("A:", at + 1))
            ++asked;
        EXPECT_EQ(asked, c.asked);
    }
}

// Replies handed out a few bytes at each read, as a slow pipe hands them over.
struct Trickle {
    std::string data;
    size_t each;
    size_t at = 0;
};
size_t trickle(char *buf, size_t room, void *ctx)
{
    Trickle &t = *static_cast<Trickle *>(ctx);
    const size_t n = std::min({t.each, room, t.data.size() - t.at});
    memcpy(buf, t.data.data() + t.at, n);
    t.at += n;
    return n;
}

// A byte-order mark at the very start of the replies is passed over, however the reads split
// it; anywhere else, and a part of one at the start, are bytes of a reply.
TEST_F(Console, ByteOrderMarkAtTheStart)
{
    const std::string mark = "\xEF\xBB\xBF";
    struct Case {
        std::string input;
        const char *shows;
    };
    const Case cases[] = {
        {mark + "80\n1.5\n", "A:80\nB:1.5\n"},
        {"80\n" + mark + "1.5\n2\n", "A:80\nB:\xEF\xBB\xBF"
                                     "1.5\nB:2\n"},
        {"\xEF\xBB"
         "80\n1.5\n2\n",
         "A:\xEF\xBB"
         "80\nA:1.5\nB:2\n"},
        {mark + mark + "80\n1.5\n2\n", "A:\xEF\xBB\xBF"
                                       "80\nA:1.5\nB:2\n"},
    };
    for (const Case &c : cases) {
        for (const size_t each : {size_t{1}, size_t{2}, size_t{4096}}) {
            SCOPED_TRACE(c.input + " in reads of " + std::to_string(each));
            Trickle t{c.input, each};
            conreplies(trickle, &t);
            float a = 0, b = 0;
            EXPECT_EQ(run([&] {
                          askreal("A:", a);
                          askreal("B:", b);
                      }),
                      c.shows);
        }
    }
    const Case alone[] = {{mark, "A:\n"}, {"\xEF\xBB", "A:\xEF\xBB\nA:\n"}}; // (a part of) one
    for (const Case &c : alone) {
        SCOPED_TRACE(c.input);
        feed(c.input);
        float a = 0;
        int status = 0;
        EXPECT_EQ(run([&] { askreal("A:", a); }, &status), c.shows);
        EXPECT_EQ(status, 1);
    }
}

// UTF-16 with its byte-order mark, little- or big-endian, as Notepad's "Unicode" and
// PowerShell 5's ">" write replies: read as UTF-8 (so echoed in UTF-8), however the reads split
// a character; a lone half of a surrogate pair, or an odd last byte, is U+FFFD.
std::string utf16(const std::u16string &text, bool little)
{
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t u : text) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xff);
        out += little ? std::string{lo, hi} : std::string{hi, lo};
    }
    return out;
}

TEST_F(Console, Utf16WithItsMark)
{
    struct Case {
        std::u16string input;
        const char *shows;
        float first, second;
        int status; // -1: both read; 1: the input ended at the second
    };
    const char16_t lone = 0xd800;
    const Case cases[] = {
        {u"80\r\n1.5\r\n", "A:80\nB:1.5\n", 80, 1.5f, -1},
        {u"80 \u00e4\n2\n", "A:80 \xC3\xA4\nB:\nB:2\n", 80, 2, -1},
        {u"80 \U0001F600\n2\n", "A:80 \xF0\x9F\x98\x80\nB:\nB:2\n", 80, 2, -1},
        {u"80\n" + std::u16string(1, lone) + u"7\n2\n",
         "A:80\nB:\xEF\xBF\xBD"
         "7\nB:2\n",
         80, 2, -1},
        {u"80\n" + std::u16string(1, lone), "A:80\nB:\xEF\xBF\xBD\nB:\n", 80, 0, 1},
    };
    for (const Case &c : cases) {
        for (const bool little : {true, false}) {
            for (const size_t each : {size_t{1}, size_t{3}, size_t{4096}}) {
                const std::string input = utf16(c.input, little);
                SCOPED_TRACE(std::string(little ? "LE" : "BE") + " in reads of " +
                             std::to_string(each) + ": " + c.shows);
                Trickle t{input, each};
                conreplies(trickle, &t);
                float a = 0, b = 0;
                int status = 0;
                EXPECT_EQ(run(
                              [&] {
                                  askreal("A:", a);
                                  askreal("B:", b);
                              },
                              &status),
                          c.shows);
                EXPECT_EQ(status, c.status);
                EXPECT_EQ(a, c.first);
                if (c.status == -1) {
                    EXPECT_EQ(b, c.second);
                }
            }
        }
    }
    // An odd last byte.
    feed(utf16(u"80\n", true) + "9");
    float a = 0, b = 0;
    int status = 0;
    EXPECT_EQ(run(
                  [&] {
                      askreal("A:", a);
                      askreal("B:", b);
                  },
                  &status),
              "A:80\nB:\xEF\xBF\xBD\nB:\n");
    EXPECT_EQ(status, 1);
}

TEST_F(Console, EndOfInputEndsTheRunWithStatusOne)
{
    for (const char *input : {"", "\n\n", "abc\n"}) {
        SCOPED_TRACE(input);
        feed(input);
        float a = 7;
        int status = 0;
        const std::string out = run([&] { askreal("A:", a); }, &status);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(a, 7); // never given a value
        EXPECT_EQ(out.substr(out.size() - 1), "\n");
    }
    feed("70\n"); // where a key is due: the end, not a quit
    int status = 0;
    float a = 0;
    EXPECT_EQ(run(
                  [&] {
                      askreal("A:", a);
                      askkey("K?");
                  },
                  &status),
              "A:70\nK?\n");
    EXPECT_EQ(status, 1);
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
        {" \n", ' ', " "},
        {"\x1b\n", 27, ""},     // Escape shows nothing
        {"\x1b[A\n", 0, ""},    // an arrow key is one keystroke with no code
        {"\x1b[15~x\n", 0, ""}, // F5
        {"\x1bOP\n", 0, ""},    // F1
        {"\x1bx\n", 0, ""},     // Alt-x
        {"\x1f\n", 0x1f, ""},   // control keys show nothing
        {"\x03\n", 3, ""},
        {"\x7f\n", 127, ""},
        {"\xc3\xa9t\xc3\xa9\n", 0, "\xc3\xa9"},         // a character beyond ASCII shows whole
        {"\xe0\xb8\x81\n", 0, "\xe0\xb8\x81"},          // a Thai letter
        {"\xf0\x9f\x98\x80!\n", 0, "\xf0\x9f\x98\x80"}, // an emoji
        {"\xe0\xb8x\n", 0, ""},                         // a broken character shows nothing
        {"\x80\n", 0, ""},
        {"\xff\n", 0, ""},
        {"\xc0\n", 0, ""}, // the lead of an overlong pair, alone
        {"\xf8\n", 0, ""}, // no lead byte at all
        {"\xfe\n", 0, ""},
        {"\xc3"
         "e\n",
         0, ""},              // a broken pair: the key is its lead byte
        {"\x1b[2@\n", 0, ""}, // a sequence's final byte at the bottom of their range
        {"\x1b[1111111111111111111111111111111111111m\n", 0, ""}, // 40 bytes
        {"\x04\n", 4, ""}, // Ctrl-D in a file is a byte like any other
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        feed(c.input);
        int code = -1;
        EXPECT_EQ(run([&] { code = getche(); }), c.shows);
        EXPECT_EQ(code, c.code);
    }
}

// A key line of any length is dropped after its first keystroke.
TEST_F(Console, LongKeyLine)
{
    feed("e" + std::string(100000, 'x') + "\n5\n");
    int code = 0;
    float b = 0;
    EXPECT_EQ(run([&] {
                  code = getche();
                  askreal("B:", b);
              }),
              "eB:5\n");
    EXPECT_EQ(code, 'e');
    EXPECT_EQ(b, 5);
}

// What a number read leaves on its line is never the key, and a key's line never reaches a
// number read.
TEST_F(Console, KeysAndNumbersKeepTheirOwnLines)
{
    feed("70 y\nn\n 5\n");
    float a = 0, b = 0;
    int key = 0;
    EXPECT_EQ(run([&] {
                  askreal("A:", a);
                  key = getche();
                  askreal("B:", b);
              }),
              "A:70 y\nnB:\nB: 5\n");
    EXPECT_EQ(a, 70);
    EXPECT_EQ(key, 'n');
    EXPECT_EQ(b, 5);
}

TEST_F(Console, LineNumbersAreAskedAgainToo)
{
    feed("x3\n4 5\n");
    int16_t n = 0, m = 0;
    EXPECT_EQ(run([&] {
                  askshort("L? ", n);
                  askshort("L? ", m);
              }),
              "L? x3\nL? 4 5\nL? ");
    EXPECT_EQ(n, 4);
    EXPECT_EQ(m, 5);
}

// Where the screen would be cleared, the text goes on at a fresh line.
TEST_F(Console, ClearEndsTheLineWhenThereIsNoScreen)
{
    feed("n\n7\n");
    float a = 0;
    EXPECT_EQ(run([&] {
                  clrscr(); // nothing written yet
                  askkey("K?");
                  clrscr();
                  clrscr();
                  askreal("A:", a);
                  clrscr();
              }),
              "K?n\nA:7\n");
}

} // namespace
