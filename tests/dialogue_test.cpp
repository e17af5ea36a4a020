// Whole dialogues at a terminal: build/turbocalc on a pseudo-terminal, each reply typed once its
// prompt is shown, and the whole transcript compared byte for byte.
#include <csignal>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "dialogue.h"
#include "pty.h"

namespace {

void expectrun(const Dialogue &d)
{
    int status = -1;
    const std::string got = d.run(status);
    EXPECT_EQ(got, d.terminal());
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), d.status);
}

Dialogue firstno() { return Dialogue().firstpass(kExample, "n"); }

// The first worked example reported (answered cooled at the intercooled question, which is no
// unless y or Y), then E or e: the edit list waits for a line number.
Dialogue toedit(const char *key = "e", const char *cooled = "n")
{
    return Dialogue()
        .firstpass(kExample, cooled)
        .report(kReportNo, key)
        .clear()
        .text(editlist("244.9"));
}

TEST(Terminal, FirstPassNotIntercooled) { expectrun(firstno().report(kReportNo, "q")); }

TEST(Terminal, FirstPassIntercooled)
{
    expectrun(Dialogue().firstpass(kExample, "Y", "120").report(kReportYes, "q"));
}

TEST(Terminal, NoVacuum)
{
    expectrun(Dialogue()
                  .firstpass({"59", "0", "0", "0", "3000", "122", "90", "75"}, "N")
                  .report(kReportZero, "Q"));
}

// Every key but E and e ends the run after one pass.
TEST(Terminal, AnyOtherKeyQuits)
{
    for (const char *k : {"q", "Q", "\r", "\x1b", "x", "\x1b[B", "\xc3\xa9"}) {
        SCOPED_TRACE(k);
        expectrun(firstno().report(kReportNo, k));
    }
}

TEST(Terminal, EditChangesOneLineAndKeepsTheOthers)
{
    for (const char *k : {"e", "E"}) {
        SCOPED_TRACE(k);
        expectrun(toedit(k)
                      .line("Line number to edit? ", "3")
                      .line(kPrompt[2], "20")
                      .clear()
                      .report(kReport20No, "q"));
    }
}

TEST(Terminal, LineNineAsksTheIntercooledQuestionAgain)
{
    expectrun(toedit()
                  .line("Line number to edit? ", "9")
                  .key("9. Is car intercooled?", "y")
                  .line("\n10. Intercooler outlet temperature, deg F:", "120")
                  .clear()
                  .report(kReportYes, "e")
                  .clear()
                  .text(editlist("120.0"))
                  .line("Line number to edit? ", "3")
                  .line(kPrompt[2], "20")
                  .clear()
                  .report(kReport20Yes, "q"));
}

TEST(Terminal, LinesOutsideTheListAskNothing)
{
    for (const char *n : {"0", "12"}) {
        SCOPED_TRACE(n);
        expectrun(toedit().line("Line number to edit? ", n).clear().report(kReportNo, "q"));
    }
}

TEST(Terminal, TwoRepliesOnOneLine)
{
    expectrun(toedit()
                  .line("Line number to edit? ", "3 20")
                  .text(kPrompt[2]) // answered by the 20 already typed
                  .clear()
                  .report(kReport20No, "q"));
}

// An answer that is neither yes nor no is a no for good: the manifold keeps following the
// outlet temperature when an input changes.
TEST(Terminal, OddIntercooledAnswerKeepsFollowingTheOutlet)
{
    expectrun(toedit("e", "x")
                  .line("Line number to edit? ", "3")
                  .line(kPrompt[2], "20")
                  .clear()
                  .report(kReport20No, "q"));
}

TEST(Terminal, NotANumberIsAskedAgain)
{
    expectrun(Dialogue()
                  .clear()
                  .line(kPrompt[0], "eighty")
                  .line(kPrompt[0], "80")
                  .line(kPrompt[1], "1.0 x") // the x is met by the next read
                  .text(kPrompt[2])
                  .text("\n")
                  .line(kPrompt[2], "15")
                  .line(kPrompt[3], "")
                  .line("", "12")
                  .line(kPrompt[4], "5000")
                  .line(kPrompt[5], "350")
                  .line(kPrompt[6], "85")
                  .line(kPrompt[7], "70")
                  .key("9. Is car intercooled?", "n")
                  .clear()
                  .report(kReportNo, "e")
                  .clear()
                  .text(editlist("244.9"))
                  .line("Line number to edit? ", "three")
                  .line("Line number to edit? ", "3")
                  .line(kPrompt[2], "20")
                  .clear()
                  .report(kReport20No, "q"));
}

TEST(Terminal, EndOfInputEndsTheRun)
{
    expectrun(Dialogue().clear().line(kPrompt[0], "80").eof(kPrompt[1]));
    expectrun(toedit().eof("Line number to edit? "));
    expectrun(Dialogue()
                  .clear()
                  .line(kPrompt[0], "80")
                  .line(kPrompt[1], "1.0")
                  .line(kPrompt[2], "15")
                  .line(kPrompt[3], "12")
                  .line(kPrompt[4], "5000")
                  .line(kPrompt[5], "350")
                  .line(kPrompt[6], "85")
                  .line(kPrompt[7], "70")
                  .eofkey("9. Is car intercooled?"));
}

// An arrow key is one keystroke: none of its bytes reaches the next question.
TEST(Terminal, ArrowKeyIsOneKeystroke)
{
    expectrun(Dialogue()
                  .firstpass(kExample, "\x1b[A")
                  .report(kReportNo, "\x1bOQ") // F2: quits, and nothing is left for the shell
    );
}

bool samemodes(const struct termios &a, const struct termios &b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag &&
           std::string(reinterpret_cast<const char *>(a.c_cc), NCCS) ==
               std::string(reinterpret_cast<const char *>(b.c_cc), NCCS);
}

// A signal while a key is awaited puts the terminal back, then ends the program by that signal.
TEST(Terminal, SignalsRestoreTheTerminal)
{
    struct Case {
        int sig;
        const char *keys; // typed, or nothing to send the signal with kill
    };
    for (const Case &c : {Case{SIGINT, "\x03"}, Case{SIGQUIT, "\x1c"}, Case{SIGTERM, nullptr},
                          Case{SIGHUP, nullptr}}) {
        SCOPED_TRACE(c.sig);
        Pty pty(TURBOCALC_BIN);
        const struct termios before = pty.modes();
        for (const std::string &v : kExample) {
            ASSERT_TRUE(pty.waitline(":"));
            pty.type(v + "\r");
        }
        ASSERT_TRUE(pty.waitkey("9. Is car intercooled?"));
        EXPECT_FALSE(samemodes(pty.modes(), before)); // waiting for the key
        if (c.keys)
            pty.type(c.keys);
        else
            kill(pty.pid(), c.sig);
        const int status = pty.finish();
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), c.sig);
        EXPECT_TRUE(samemodes(pty.modes(), before));
    }
}

TEST(Terminal, QuitLeavesTheTerminalAsFound)
{
    Pty pty(TURBOCALC_BIN);
    const struct termios before = pty.modes();
    for (const std::string &v : kExample) {
        ASSERT_TRUE(pty.waitline(":"));
        pty.type(v + "\r");
    }
    ASSERT_TRUE(pty.waitkey("9. Is car intercooled?"));
    pty.type("n");
    ASSERT_TRUE(pty.waitkey("inputs?"));
    pty.type("q");
    EXPECT_EQ(pty.finish(), 0);
    EXPECT_TRUE(samemodes(pty.modes(), before));
}

} // namespace
