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
