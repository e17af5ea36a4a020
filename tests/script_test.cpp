// Scripted use: the replies from a file, one a line, give what the terminal showed for the same
// replies, less the screen clearing.
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "dialogue.h"
#include "process.h"
#include "pty.h"

namespace {

std::vector<Dialogue> dialogues()
{
    std::vector<Dialogue> all;
    all.push_back(Dialogue().firstpass(kExample, "y", "120").report(kReportYes, "\r"));
    all.push_back(Dialogue()
                      .clear()
                      .line(kPrompt[0], "")
                      .line("", "eighty")
                      .line(kPrompt[0], "80 1.0")
                      .text(kPrompt[1])
                      .line(kPrompt[2], "15")
                      .line(kPrompt[3], "12")
                      .line(kPrompt[4], "5000")
                      .line(kPrompt[5], "350")
                      .line(kPrompt[6], "85")
                      .line(kPrompt[7], "70 e")
                      .key("9. Is car intercooled?", "\x1b[C")
                      .clear()
                      .report(kReportNo, "E")
                      .clear()
                      .text(editlist("244.9"))
                      .text("Line number to edit? ")
                      .text("\n") // the "e" left on line 8's reply is no number
                      .line("Line number to edit? ", "3")
                      .line(kPrompt[2], "20")
                      .clear()
                      .report(kReport20No, "x"));
    all.push_back(Dialogue()
                      .firstpass(kExample, "n")
                      .report(kReportNo, "e")
                      .clear()
                      .text(editlist("244.9"))
                      .eof("Line number to edit? "));
    return all;
}

TEST(Script, ReadsAsTheTerminalShows)
{
    for (const Dialogue &d : dialogues()) {
        SCOPED_TRACE(d.script());
        int st = -1, tst = -1;
        const std::string out = d.runscript(st);
        const std::string terminal = d.run(tst);
        EXPECT_EQ(terminal, d.terminal());
        EXPECT_EQ(out, screentext(terminal));
        EXPECT_EQ(out, d.scripted());
        ASSERT_TRUE(WIFEXITED(st));
        EXPECT_EQ(WEXITSTATUS(st), d.status);
        EXPECT_EQ(tst, st);
    }
}

// The pass counter stops short of wrapping: the 40000th pass is still a later pass.
TEST(Script, ManyPassesStayLaterPasses)
{
    std::string input = "80\n1.0\n15\n12\n5000\n350\n85\n70\nn\n";
    for (int k = 0; k < 40000; ++k)
        input += "e\n0\n";
    input += "q\n";
    Ran ran;
    const std::string out = runscript(input, ran);
    EXPECT_EQ(ran.exitcode(), 0);
    const std::string pass =
        "e\n" + editlist("244.9") + "Line number to edit? 0\n" + kReportNo + kQuestion;
    EXPECT_EQ(out.size(), out.find(pass) + 40000 * pass.size() + 2);
    EXPECT_EQ(out.substr(out.size() - pass.size() - 2), pass + "q\n");
    const size_t asked = out.find("9. Is car intercooled?"); // on the first pass only
    EXPECT_LT(asked, out.find(pass));
    EXPECT_EQ(out.find("9. Is car intercooled?", asked + 1), std::string::npos);
}

} // namespace

namespace {

// No reply length changes the outcome: replies of lengths around 4,096 and the reply buffer's
// 16,384 bytes and twice that, at every prompt kind, with the number, the leftover or the key
// at the edge. Each is a whole run from a file, compared byte for byte.
TEST(Script, ReplyLengthsAroundTheLimits)
{
    std::vector<size_t> lengths; // of the line, its line end included
    for (const size_t middle : {size_t{4096}, size_t{16384}, size_t{32768}})
        for (size_t n = middle - 4; n <= middle + 4; ++n)
            lengths.push_back(n);
    auto blanks = [](size_t n) { return std::string(n, ' '); };
    for (const size_t n : lengths) {
        SCOPED_TRACE(n);
        std::vector<std::string> first = kExample;
        const std::vector<std::pair<const char *, Dialogue>> runs = {
            {"a number at the end of its line",
             Dialogue()
                 .firstpass({blanks(n - 3) + "80", "1.0", "15", "12", "5000", "350", "85", "70"},
                            "n")
                 .report(kReportNo, "q")},
            {"a leftover before a key", Dialogue()
                                            .firstpass(kExample, "y", "120" + blanks(n - 4))
                                            .report(kReportYes, "e")
                                            .clear()
                                            .text(editlist("120.0"))
                                            .line("Line number to edit? ", "3")
                                            .line(kPrompt[2], "20")
                                            .clear()
                                            .report(kReport20Yes, "q")},
            {"a leftover with the next number at its end",
             Dialogue()
                 .clear()
                 .line(kPrompt[0], "80" + blanks(n - 6) + "1.0")
                 .text(kPrompt[1])
                 .line(kPrompt[2], "15")
                 .line(kPrompt[3], "12")
                 .line(kPrompt[4], "5000")
                 .line(kPrompt[5], "350")
                 .line(kPrompt[6], "85")
                 .line(kPrompt[7], "70")
                 .key("9. Is car intercooled?", "n")
                 .clear()
                 .report(kReportNo, "q")},
            // Kept beside the keys for the next number read, where it is no number: its
            // blanks make no difference, however many.
            {"a leftover before two keys", Dialogue()
                                               .firstpass({"80", "1.0", "15", "12", "5000", "350",
                                                           "85", "70" + blanks(n - 4) + "x"},
                                                          "n")
                                               .report(kReportNo, "e")
                                               .clear()
                                               .text(editlist("244.9"))
                                               .text("Line number to edit? \n")
                                               .line("Line number to edit? ", "9")
                                               .key("9. Is car intercooled?", "n")
                                               .clear()
                                               .report(kReportNo, "q")},
            {"a long key line", Dialogue()
                                    .firstpass(kExample, "n")
                                    .report(kReportNo, "e", "e" + std::string(n - 2, 'x') + "\n")
                                    .clear()
                                    .text(editlist("244.9"))
                                    .line("Line number to edit? ", blanks(n - 2) + "3")
                                    .line(kPrompt[2], "20")
                                    .clear()
                                    .report(kReport20No, "q")},
        };
        for (const auto &run : runs) {
            SCOPED_TRACE(run.first);
            int st = -1;
            const std::string out = run.second.runscript(st);
            EXPECT_EQ(exitcode(st), 0);
            const std::string want = run.second.scripted();
            size_t at = 0; // where they part, so that the failure shows little of the blanks
            while (at < out.size() && at < want.size() && out[at] == want[at])
                ++at;
            EXPECT_EQ(at, want.size());
            EXPECT_EQ(out.size(), want.size());
            if (at < want.size() || at < out.size())
                ADD_FAILURE() << "got " << out.substr(at > 40 ? at - 40 : 0, 120) << "\nnot "
                              << want.substr(at > 40 ? at - 40 : 0, 120);
        }
    }
}

} // namespace
