// Whole dialogues at a terminal: build/turbocalc on a pseudo-terminal, each reply typed once its
// prompt is shown, and the whole transcript compared byte for byte.
#include <csignal>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dialogue.h"
#include "process.h"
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

// The first worked example reported (the intercooled question answered with cooled, which is
// no unless y or Y), then E or e: the edit list waits for a line number.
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
    expectrun(Dialogue().clear().lines(kExample).eofkey("9. Is car intercooled?"));
}

// An arrow key is one keystroke: none of its bytes reaches the next question.
TEST(Terminal, ArrowKeyIsOneKeystroke)
{
    expectrun(Dialogue()
                  .firstpass(kExample, "\x1b[A")
                  .report(kReportNo, "\x1bOQ") // F2: quits, and nothing is left for the shell
    );
}

// Types the first worked example's eight replies, each once its prompt shows.
void typefirst(Pty &pty)
{
    for (size_t k = 0; k < kExample.size(); ++k) {
        ASSERT_TRUE(pty.waitline(kPrompt[k]));
        pty.type(kExample[k] + "\r");
    }
}

// A signal while a key is awaited puts the terminal back, then ends the program by that signal.
TEST(Terminal, SignalsRestoreTheTerminal)
{
    struct Case {
        int sig;
        const char *keys; // typed, or nothing to send the signal with kill
    };
    std::vector<Case> cases = {{SIGINT, "\x03"}, {SIGQUIT, "\x1c"}};
    for (const int sig : {SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGTRAP, SIGABRT,
                          SIGXCPU, SIGXFSZ, SIGSYS, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR, SIGSTKFLT})
        cases.push_back({sig, nullptr});
#ifndef TURBOCALC_SANITIZED // the sanitizers' runtime keeps these for its own reports
    for (const int sig : {SIGILL, SIGBUS, SIGFPE, SIGSEGV})
        cases.push_back({sig, nullptr});
#endif
    cases.push_back({SIGRTMIN, nullptr});
    cases.push_back({SIGRTMIN + 1, nullptr});
    cases.push_back({SIGRTMAX, nullptr});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sig);
        Pty pty;
        const struct termios before = pty.found();
        typefirst(pty);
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
    Pty pty;
    const struct termios before = pty.found();
    typefirst(pty);
    ASSERT_TRUE(pty.waitkey("9. Is car intercooled?"));
    pty.type("n");
    ASSERT_TRUE(pty.waitkey("inputs?"));
    pty.type("q");
    EXPECT_EQ(pty.finish(), 0);
    EXPECT_TRUE(samemodes(pty.modes(), before));
}

// A whole session pasted at the first prompt in one write: every byte is used once and in
// order, and nothing is left for the shell. The same when the terminal was found in -icanon or
// raw mode: numbers are still read a line at a time, and the terminal is left as found.
TEST(Terminal, PastedSessionIsUsedInOrder)
{
    for (const PtyStart::Modes modes : {PtyStart::Line, PtyStart::NoCanon, PtyStart::Raw}) {
        SCOPED_TRACE(modes);
        PtyStart start;
        start.modes = modes;
        Pty pty(start);
        ASSERT_TRUE(pty.waitline(kPrompt[0]));
        pty.type("80\r1.0\r15\r12\r5000\r350\r85\r70\ry120\re3\r20\rq");
        EXPECT_EQ(pty.finish(), 0);
        const std::string last = terminalbytes(std::string(kReport20Yes) + kQuestion + "q\n");
        const std::string &got = pty.transcript();
        ASSERT_GE(got.size(), last.size());
        EXPECT_EQ(got.substr(got.size() - last.size()), last);
        EXPECT_EQ(pty.unread(), 0u);
        const struct termios now = pty.modes();
        EXPECT_EQ(now.c_lflag & ICANON, modes == PtyStart::Line ? ICANON : 0u);
        EXPECT_EQ(now.c_oflag & OPOST, modes == PtyStart::Raw ? 0u : OPOST);
    }
}

// Keys typed ahead, or right behind a key that sends a sequence, answer the next question.
TEST(Terminal, KeysTypedAheadAnswerTheNextQuestion)
{
    const std::string csi40 = "\x1b[" + std::string(37, '1') + "m"; // longer than a key is kept
    const std::vector<std::string> bursts = {"ne",
                                             "\x1b[Ae",
                                             "\x1b[15~e",
                                             "\x1bOAe",
                                             "\x1bxe",
                                             "\xe0\xb8\x81"
                                             "e",
                                             "\x1b[2@e",
                                             "\xc3"
                                             "e", // a broken pair: the e is a key of its own
                                             "\xc0"
                                             "e",
                                             "\xf8"
                                             "e",
                                             "\xfe"
                                             "e",
                                             "\xff"
                                             "e",
                                             csi40 + "e"};
    for (const std::string &burst : bursts) {
        SCOPED_TRACE(burst);
        Pty pty;
        typefirst(pty);
        ASSERT_TRUE(pty.waitkey("9. Is car intercooled?"));
        pty.type(burst);
        ASSERT_TRUE(pty.waitline(terminalbytes(editlist("244.9") + "Line number to edit? ")))
            << pty.transcript();
        pty.type("\x04");
        EXPECT_EQ(exitcode(pty.finish()), 1);
    }
}

// A person's pace: a key long after its question, a sequence whose bytes come apart, and an
// Escape on its own, which answers with no further byte.
TEST(Terminal, KeysAtAPersonsPace)
{
    Pty pty;
    typefirst(pty);
    ASSERT_TRUE(pty.waitkey("9. Is car intercooled?"));
    usleep(500000);
    for (const char *piece : {"\x1b", "[", "1", "5", "~"}) { // F5, a byte each 30 ms
        pty.type(piece);
        usleep(30000);
    }
    ASSERT_TRUE(pty.waitkey(kQuestion)); // F5 was one keystroke: a no
    usleep(500000);
    pty.type("\x1b");
    EXPECT_EQ(pty.finish(), 0);
    EXPECT_EQ(pty.transcript(),
              Dialogue().firstpass(kExample, "\x1b[15~").report(kReportNo, "\x1b").terminal());
}

// Stopped from outside while a key is awaited, with the terminal set back to line mode by
// someone else meanwhile: continued, it awaits the key in one-key mode again.
// The same when it was started with SIGCONT ignored.
TEST(Terminal, StopAndContinueComeBackInOneKeyMode)
{
    for (const bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "SIGCONT ignored" : "SIGCONT at its default");
        PtyStart start;
        if (ignored)
            start.setup = [] { signal(SIGCONT, SIG_IGN); };
        Pty pty(start);
        const struct termios before = pty.found();
        typefirst(pty);
        ASSERT_TRUE(pty.waitkey("9. Is car intercooled?"));
        kill(pty.pid(), SIGSTOP);
        int st = 0;
        ASSERT_EQ(waitpid(pty.pid(), &st, WUNTRACED), pty.pid());
        ASSERT_TRUE(WIFSTOPPED(st));
        pty.setmodes(before);
        kill(pty.pid(), SIGCONT);
        ASSERT_TRUE(pty.waitkey(""));
        pty.type("y");
        ASSERT_TRUE(pty.waitline("10. Intercooler outlet temperature, deg F:"));
        pty.type("\x04");
        EXPECT_EQ(exitcode(pty.finish()), 1);
    }
}

// A terminal found without echo, with carriage returns ignored or made line feeds, or without
// its output's CR LF: the program sets the line mode it needs, and the whole pass reads right.
TEST(Terminal, OddModesAsFoundStillReadRight)
{
    struct Row {
        const char *name;
        void (*adjust)(struct termios &);
    };
    const Row rows[] = {
        {"-echo", [](struct termios &t) { t.c_lflag &= ~static_cast<tcflag_t>(ECHO); }},
        {"igncr", [](struct termios &t) { t.c_iflag |= IGNCR; }},
        {"inlcr", [](struct termios &t) { t.c_iflag |= INLCR; }},
        {"-onlcr", [](struct termios &t) { t.c_oflag &= ~static_cast<tcflag_t>(ONLCR); }},
    };
    const Dialogue d = toedit()
                           .line("Line number to edit? ", "3")
                           .line(kPrompt[2], "20")
                           .clear()
                           .report(kReport20No, "q");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PtyStart start;
        start.adjust = row.adjust;
        // The terminal takes no output at first: the program is held in its first write, the
        // first prompt. By then the terminal must be in the line mode already, so that a reply
        // typed as soon as the prompt shows is read in it.
        start.setup = [] { tcflow(STDOUT_FILENO, TCOOFF); };
        Pty pty(start);
        for (int k = 0; k < 20000 && procstate(pty.pid()) != 'S' && procstate(pty.pid()) != 'Z';
             ++k)
            poll(nullptr, 0, 1);
        const struct termios t = pty.modes();
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), tcflag_t{ICANON | ECHO});
        EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR), tcflag_t{ICRNL});
        EXPECT_EQ(t.c_oflag & (OPOST | ONLCR), tcflag_t{OPOST | ONLCR});
        pty.resume();
        int status = -1;
        EXPECT_EQ(d.run(pty, status), d.terminal());
        EXPECT_EQ(status, 0);
    }
}

// A SIGHUP the caller ignored (nohup) stays ignored.
TEST(Terminal, IgnoredHangupStaysIgnored)
{
    PtyStart start;
    start.nohup = true;
    Pty pty(start);
    typefirst(pty);
    ASSERT_TRUE(pty.waitkey("9. Is car intercooled?"));
    kill(pty.pid(), SIGHUP);
    pty.type("n");
    ASSERT_TRUE(pty.waitkey(kQuestion));
    pty.type("q");
    EXPECT_EQ(pty.finish(), 0);
}

// The terminal hung up while a key or a number is awaited, with SIGHUP ignored: no input
// comes any more, and the run ends there, with the message on stderr. Both the read and the
// writes fail then; the read is told, however the hangup meets it: while the read waits, or
// complete before the read (here the program is stopped until it is).
TEST(Terminal, HangupWithSighupIgnored)
{
    enum When { AtAKey, AtANumber, BeforeTheRead };
    for (const When when : {AtAKey, AtANumber, BeforeTheRead}) {
        SCOPED_TRACE(when == AtAKey ? "at a key" : when == AtANumber ? "at a number" : "before");
        char errpath[] = "/tmp/turbocalc-errXXXXXX";
        const int err = mkstemp(errpath);
        PtyStart start;
        start.nohup = true;
        start.setup = [&] { dup2(err, STDERR_FILENO); };
        Pty pty(start);
        if (when == AtAKey) {
            typefirst(pty);
            ASSERT_TRUE(pty.waitkey("9. Is car intercooled?"));
        } else {
            ASSERT_TRUE(pty.waitline(kPrompt[0]));
        }
        if (when == BeforeTheRead) {
            kill(pty.pid(), SIGSTOP);
            int st = 0;
            ASSERT_EQ(waitpid(pty.pid(), &st, WUNTRACED), pty.pid());
            pty.hangup();
            ASSERT_TRUE(pty.hungup());
            kill(pty.pid(), SIGCONT);
        } else {
            pty.hangup();
        }
        const int status = pty.finish();
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(exitcode(status), 2);
        EXPECT_EQ(readall(err), "turbocalc: cannot read input: Input/output error\n");
        close(err);
        unlink(errpath);
    }
}

// Moved to the background while a key is awaited, with SIGTTIN ignored: the key read fails
// (EIO), and the run ends with status 2 and the message. Another process group of its session
// takes the terminal when told to.
TEST(Terminal, ReadFailsAtAKeyInTheBackground)
{
    char errpath[] = "/tmp/turbocalc-errXXXXXX";
    const int err = mkstemp(errpath);
    int told[2];
    ASSERT_EQ(pipe(told), 0);
    PtyStart start;
    start.setup = [&] {
        dup2(err, STDERR_FILENO);
        signal(SIGTTIN, SIG_IGN);
        signal(SIGTTOU, SIG_IGN);
        sigset_t usr1;
        sigemptyset(&usr1);
        sigaddset(&usr1, SIGUSR1);
        sigprocmask(SIG_BLOCK, &usr1, nullptr);
        const pid_t helper = fork();
        if (helper == 0) {
            setpgid(0, 0);
            int sig = 0;
            sigwait(&usr1, &sig);
            tcsetpgrp(STDIN_FILENO, getpgrp());
            for (;;)
                pause(); // until the terminal's hangup at the program's end
        }
        sigprocmask(SIG_UNBLOCK, &usr1, nullptr);
        setpgid(helper, helper);
        if (write(told[1], &helper, sizeof helper) != static_cast<ssize_t>(sizeof helper))
            _exit(126);
        close(told[0]);
        close(told[1]);
    };
    Pty pty(start);
    close(told[1]);
    pid_t helper = -1;
    ASSERT_EQ(read(told[0], &helper, sizeof helper), static_cast<ssize_t>(sizeof helper));
    close(told[0]);
    typefirst(pty);
    ASSERT_TRUE(pty.waitkey("9. Is car intercooled?"));
    kill(helper, SIGUSR1);
    for (int k = 0; k < 10000 && pty.foreground() != helper; ++k)
        poll(nullptr, 0, 1);
    ASSERT_EQ(pty.foreground(), helper);
    pty.type("n");
    const int status = pty.finish();
    kill(helper, SIGKILL);
    EXPECT_EQ(exitcode(status), 2) << status;
    EXPECT_EQ(readall(err), "turbocalc: cannot read input: Input/output error\n");
    close(err);
    unlink(errpath);
}

// On a dumb terminal, or with no TERM, no escape sequence is written: where the screen would be
// cleared, the text goes on at a fresh line.
TEST(Terminal, DumbTerminalGetsNoEscapes)
{
    for (const char *term : {"dumb", static_cast<const char *>(nullptr)}) {
        SCOPED_TRACE(term ? term : "(none)");
        PtyStart start;
        start.term = term;
        Pty pty(start);
        typefirst(pty);
        ASSERT_TRUE(pty.waitkey("9. Is car intercooled?"));
        pty.type("n");
        ASSERT_TRUE(pty.waitkey(kQuestion));
        pty.type("q");
        EXPECT_EQ(pty.finish(), 0);
        const Dialogue d = firstno().report(kReportNo, "q");
        EXPECT_EQ(pty.transcript(), terminalbytes(d.scripted()));
    }
}

// At a terminal with stdout to a file, the questions are still answered from the keyboard.
TEST(Terminal, ReportToAFile)
{
    char path[] = "/tmp/turbocalc-reportXXXXXX";
    close(mkstemp(path));
    PtyStart start;
    start.out = path;
    Pty pty(start);
    auto shown = [&](const std::string &text) {
        for (int k = 0; k < 2000; ++k) {
            std::ifstream f(path);
            const std::string all((std::istreambuf_iterator<char>(f)),
                                  std::istreambuf_iterator<char>());
            if (all.find(text) != std::string::npos)
                return true;
            usleep(10000);
        }
        return false;
    };
    for (size_t k = 0; k < kExample.size(); ++k) {
        ASSERT_TRUE(shown(kPrompt[k]));
        ASSERT_TRUE(pty.waitline(""));
        pty.type(kExample[k] + "\r");
    }
    ASSERT_TRUE(shown("9. Is car intercooled?"));
    ASSERT_TRUE(pty.waitkey(""));
    pty.type("n");
    ASSERT_TRUE(shown(kQuestion));
    ASSERT_TRUE(pty.waitkey(""));
    pty.type("q");
    EXPECT_EQ(pty.finish(), 0);
    std::ifstream f(path);
    const std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    unlink(path);
    std::string want;
    for (const char *prompt : kPrompt)
        want += prompt;
    want += std::string("9. Is car intercooled?n\n") + kReportNo + kQuestion + "q\n";
    EXPECT_EQ(all, want);
}

// Ctrl-D after a part of a line hands over that part, and nothing of an earlier reply.
TEST(Terminal, CtrlDAfterAPartialLine)
{
    Pty pty;
    ASSERT_TRUE(pty.waitline(kPrompt[0]));
    pty.type("80.25\r");
    ASSERT_TRUE(pty.waitline(kPrompt[1]));
    pty.type("5\x04");
    ASSERT_TRUE(pty.waitline("5\r\n" + std::string(kPrompt[2])));
    for (size_t k = 2; k < kExample.size(); ++k) {
        pty.type(kExample[k] + "\r");
        if (k + 1 < kExample.size()) {
            ASSERT_TRUE(pty.waitline(kPrompt[k + 1]));
        }
    }
    ASSERT_TRUE(pty.waitkey("9. Is car intercooled?"));
    pty.type("n");
    ASSERT_TRUE(pty.waitkey(kQuestion));
    pty.type("e");
    ASSERT_TRUE(pty.waitline("1. Ambient Temperature, deg F: 80.2\r\n"
                             "2. Vacuum at turbo suction, in Hg: 5.0\r\n"));
    pty.type("\x04");
    EXPECT_EQ(exitcode(pty.finish()), 1);
}

// Replies from a file, shown on a terminal: a control character shows as the terminal's own
// echo shows it, and never reaches the terminal raw; line ends of each kind end the line shown.
// With the output to a file, every byte of a reply is written as it is, its line end as a line
// feed alone.
TEST(Terminal, ScriptedEchoShowsControlCharacters)
{
    char path[] = "/tmp/turbocalc-inXXXXXX";
    const int fd = mkstemp(path);
    const std::string replies = "80\x1b[?25l\x07\r\n1.0\r15\n12 5000\n350\n85\n70\x7f\nn\nq\n";
    ASSERT_EQ(write(fd, replies.data(), replies.size()), static_cast<ssize_t>(replies.size()));
    close(fd);
    PtyStart start;
    start.in = path;
    Pty pty(start);
    EXPECT_EQ(pty.finish(), 0);
    unlink(path);
    const std::string &got = pty.transcript();
    for (const std::string &shown :
         {std::string("80^[[?25l^G\r\n"), std::string(":1.0\r\n"),
          std::string(":12 5000\r\n") + kPrompt[4] + kPrompt[5], std::string(":70^?\r\n")})
        EXPECT_NE(got.find(shown), std::string::npos) << shown << "\n" << got;
    EXPECT_EQ(got.find("\x1b[?"), std::string::npos);
    EXPECT_EQ(got.find('\x07'), std::string::npos);
    EXPECT_EQ(got.find('\x7f'), std::string::npos);
    Ran ran;
    const std::string tofile = runscript(replies, ran);
    EXPECT_EQ(ran.exitcode(), 0);
    for (const std::string &shown :
         {std::string(":80\x1b[?25l\x07\n"), std::string(":1.0\n"), std::string(":70\x7f\n")})
        EXPECT_NE(tofile.find(shown), std::string::npos) << shown << "\n" << tofile;
}

// Replies from a UTF-16 file (Notepad's "Unicode", with CR LF), shown on a terminal: the same
// screen as the same replies in UTF-8 give, a reply beyond ASCII echoed in UTF-8.
TEST(Terminal, ScriptedUtf16ShowsAsUtf8)
{
    const std::u16string wide =
        u"80\r\n1.0 \u00e4\r\n15\r\n12\r\n5000\r\n350\r\n85\r\n70\r\nn\r\nq\r\n";
    std::string utf16 = "\xFF\xFE";
    for (const char16_t u : wide)
        utf16 += std::string{static_cast<char>(u & 0xff), static_cast<char>(u >> 8)};
    const std::string utf8 = "80\n1.0 \xC3\xA4\n15\n12\n5000\n350\n85\n70\nn\nq\n";
    std::string shown[2];
    for (int k = 0; k < 2; ++k) {
        char path[] = "/tmp/turbocalc-inXXXXXX";
        const int fd = mkstemp(path);
        const std::string &replies = k == 0 ? utf16 : utf8;
        ASSERT_EQ(write(fd, replies.data(), replies.size()), static_cast<ssize_t>(replies.size()));
        close(fd);
        PtyStart start;
        start.in = path;
        Pty pty(start);
        EXPECT_EQ(pty.finish(), 0);
        unlink(path);
        shown[k] = pty.transcript();
    }
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_NE(shown[0].find(std::string(kPrompt[1]) + "1.0 \xC3\xA4\r\n"), std::string::npos)
        << shown[0];
}

} // namespace

namespace {

// What is typed while a key is awaited is used once, in order, with its own line ends, and a
// number typed ahead is never cut in two, wherever the typing pauses: each row types its first
// piece at the question, and each further piece once the screen shows the text before it.
TEST(Terminal, LinesTypedAheadAcrossAKeyWait)
{
    struct Row {
        const char *question;                                    // where the first piece is typed
        std::vector<std::pair<std::string, std::string>> pieces; // (text awaited, bytes)
        Dialogue shows;
    };
    const Dialogue edited = toedit()
                                .line("Line number to edit? ", "3")
                                .line(kPrompt[2], "20")
                                .clear()
                                .report(kReport20No, "q");
    const Dialogue cooled = Dialogue().firstpass(kExample, "y", "120").report(kReportYes, "q");
    const std::string line10 = "\n10. Intercooler outlet temperature, deg F:";
    const Dialogue nine = toedit()
                              .line("Line number to edit? ", "9")
                              .key("9. Is car intercooled?", "y")
                              .line(line10, "120")
                              .clear()
                              .report(kReportYes, "q");
    // A key of several bytes typed ahead of the edit: the arrow and the letter are a no.
    auto severalbytes = [&](const char *k) {
        return Dialogue()
            .firstpass(kExample, k)
            .report(kReportNo, "e")
            .clear()
            .text(editlist("244.9"))
            .line("Line number to edit? ", "3")
            .line(kPrompt[2], "20")
            .clear()
            .report(kReport20No, "q");
    };
    const Row rows[] = {
        {kQuestion, {{"", "e3\r20\r"}}, edited},
        {kQuestion, {{"", "e3\r2"}, {"psig:2", "0\r"}}, edited},
        {kQuestion, {{"", "e3\r20"}, {"psig:20", "\r"}}, edited},
        {kQuestion, {{"", "e3\r"}, {kPrompt[2], "20\r"}}, edited},
        {kQuestion, {{"", "e3"}, {"edit? 3", "\r"}, {kPrompt[2], "20\r"}}, edited},
        {kQuestion, {{"", "e"}, {"edit? ", "3\r"}, {kPrompt[2], "20\r"}}, edited},
        {"9. Is car intercooled?", {{"", "y120\r"}}, cooled},
        {"9. Is car intercooled?", {{"", "y1"}, {line10 + "1", "20\r"}}, cooled},
        {"9. Is car intercooled?", {{"", "y12"}, {line10 + "12", "0\r"}}, cooled},
        // Edited as the terminal would have: the erase and kill characters typed ahead.
        {kQuestion, {{"", "e33\x7f\r20\r"}}, edited},
        {kQuestion,
         {{"", "e9\x15"
               "3\r2"},
          {"psig:2", "0\r"}},
         edited},
        {kQuestion, {{"", "e9\ry120\r"}}, nine}, // a key typed ahead behind a line
        {kQuestion, {{"", "e9\ry1"}, {line10 + "1", "20\r"}}, nine},
        {"9. Is car intercooled?", {{"", "\x1b[Ae3\r20\r"}}, severalbytes("\x1b[A")},
        {"9. Is car intercooled?",
         {{"", "\xc3\xa9"
               "e3\r2"},
          {"psig:2", "0\r"}},
         severalbytes("\xc3\xa9")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.pieces[0].second);
        Pty pty;
        typefirst(pty);
        if (std::string(row.question) == kQuestion) {
            ASSERT_TRUE(pty.waitkey("9. Is car intercooled?"));
            pty.type("n");
        }
        ASSERT_TRUE(pty.waitkey(row.question));
        for (const auto &piece : row.pieces) {
            ASSERT_TRUE(piece.first.empty() || pty.waitline(piece.first)) << pty.transcript();
            pty.type(piece.second);
        }
        ASSERT_TRUE(pty.waitkey(kQuestion)) << pty.transcript();
        pty.type("q");
        EXPECT_EQ(pty.finish(), 0);
        EXPECT_EQ(pty.transcript(), row.shows.terminal());
    }
}

// A long paste that arrives in pieces, each once the program has taken the one before.
TEST(Terminal, PasteInPieces)
{
    std::string paste = "80\r1.0\r15\r12\r5000\r350\r85\r70\ry120\r";
    for (int k = 0; k < 12; ++k)
        paste += "e5\r6000\re5\r5000\r";
    paste += "e3\r20\rq";
    for (const size_t size : {size_t{7}, size_t{100}}) {
        SCOPED_TRACE(size);
        Pty pty;
        ASSERT_TRUE(pty.waitline(kPrompt[0]));
        const long long before = pty.bytesread();
        for (size_t at = 0; at < paste.size(); at += size) {
            pty.type(paste.substr(at, size));
            // Taken: every line typed so far (a line not ended yet may wait in the terminal).
            const size_t lines = paste.rfind('\r', at + size - 1);
            const long long whole =
                lines == std::string::npos ? 0 : static_cast<long long>(lines) + 1;
            ASSERT_TRUE(at + size >= paste.size() || pty.waitread(before + whole))
                << pty.transcript();
        }
        EXPECT_EQ(pty.finish(), 0);
        const std::string last = terminalbytes(std::string(kReport20Yes) + kQuestion + "q\n");
        const std::string &got = pty.transcript();
        ASSERT_GE(got.size(), last.size());
        EXPECT_EQ(got.substr(got.size() - last.size()), last);
        EXPECT_EQ(pty.unread(), 0u);
    }
}

// A Ctrl-D typed ahead at an empty line ends the input as one typed at the wait does.
TEST(Terminal, CtrlDTypedAhead)
{
    const Dialogue seven = Dialogue().clear().lines({kExample.begin(), kExample.end() - 1});
    Dialogue atkey = seven;
    atkey.typed(kPrompt[7], "70\r\x04", "70\n").text("9. Is car intercooled?\n").status = 1;
    struct Row {
        const char *typed; // at the intercooled question
        Dialogue shows;
    };
    Dialogue eight = seven;
    eight.line(kPrompt[7], "70").text("9. Is car intercooled?\n");
    const Row keys[] = {
        {"\x04y", eight}, // at the wait itself, with a key behind it
        {"ne\x04", toedit().text("Line number to edit? \n")},
        {"n\x04", firstno().text(kReportNo).text(kQuestion + std::string("\n"))},
        {"ne3\r\x04", toedit().text("Line number to edit? 3\n").text(kPrompt[2]).text("\n")},
        {"ne3\x04\x04", toedit().text("Line number to edit? 3\n").text(kPrompt[2]).text("\n")},
    };
    {
        SCOPED_TRACE("70, Enter and Ctrl-D at line 8");
        expectrun(atkey);
    }
    for (const Row &row : keys) {
        SCOPED_TRACE(row.typed);
        Pty pty;
        typefirst(pty);
        ASSERT_TRUE(pty.waitkey("9. Is car intercooled?"));
        pty.type(row.typed);
        EXPECT_EQ(exitcode(pty.finish()), 1);
        EXPECT_EQ(pty.transcript(), row.shows.terminal());
    }
}

// The terminal keeps 4,095 characters of a line: a number that runs to there may have lost
// its end, so it is no number, and the prompt asks again.
TEST(Terminal, NumberTheTerminalCutShortIsAskedAgain)
{
    struct Row {
        std::string typed;
        bool taken;
    };
    const Row rows[] = {
        {std::string(4092, '0') + "80", true},  // 4,094 characters
        {std::string(4094, '0') + "80", false}, // 4,096: the terminal keeps 4,095
        {std::string(4093, '0') + "80", false}, // 4,095: it might have been longer
        {"80" + std::string(4093, ' '), true},  // the cut is in the blanks
        {"80" + std::string(5000, ' ') + "x", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.typed.size());
        Pty pty;
        ASSERT_TRUE(pty.waitline(kPrompt[0]));
        pty.type(row.typed + "\r");
        if (!row.taken) {
            ASSERT_TRUE(pty.waitline("\r\n" + std::string(kPrompt[0]))) << pty.transcript();
            pty.type("80\r");
        }
        for (size_t k = 1; k < kExample.size(); ++k) {
            ASSERT_TRUE(pty.waitline(kPrompt[k])) << pty.transcript().substr(4000);
            pty.type(kExample[k] + "\r");
        }
        ASSERT_TRUE(pty.waitkey("9. Is car intercooled?"));
        pty.type("n");
        ASSERT_TRUE(pty.waitkey(kQuestion));
        pty.type("q");
        EXPECT_EQ(pty.finish(), 0);
        EXPECT_NE(pty.transcript().find(terminalbytes(kReportNo)), std::string::npos);
    }
}

// A non-blocking terminal (its open file shared by stdin and stdout) that is stopped with
// Ctrl-S: the report waits for Ctrl-Q, and nothing of it is lost.
TEST(Terminal, StoppedNonBlockingTerminalIsWaitedFor)
{
    PtyStart start;
    start.setup = [] { fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK); };
    Pty pty(start);
    typefirst(pty);
    ASSERT_TRUE(pty.waitkey("9. Is car intercooled?"));
    pty.type("\x13"); // Ctrl-S: the terminal takes no output
    ASSERT_TRUE(pty.waitidle());
    pty.type("n");
    ASSERT_TRUE(pty.waitidle()); // waiting to write the report
    pty.type("\x11");            // Ctrl-Q
    ASSERT_TRUE(pty.waitkey(kQuestion)) << pty.transcript();
    pty.type("q");
    EXPECT_EQ(pty.finish(), 0);
    EXPECT_EQ(pty.transcript(), firstno().report(kReportNo, "q").terminal());
}

// The last write fails at exit (stdout a pipe closed before the quit key, SIGPIPE ignored) with
// the terminal found raw: status 2, the message, and the terminal as found.
TEST(Terminal, FailedLastWritePutsTheTerminalBack)
{
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    char errpath[] = "/tmp/turbocalc-errXXXXXX";
    const int err = mkstemp(errpath);
    PtyStart start;
    start.modes = PtyStart::Raw;
    start.setup = [&] {
        dup2(p[1], STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        close(p[0]);
        signal(SIGPIPE, SIG_IGN);
    };
    Pty pty(start);
    close(p[1]);
    const struct termios before = pty.found();
    std::string seen;
    auto shown = [&](const std::string &text) { // what the pipe got
        while (seen.find(text) == std::string::npos) {
            char buf[4096];
            const ssize_t n = read(p[0], buf, sizeof buf);
            if (n <= 0)
                return false;
            seen.append(buf, static_cast<size_t>(n));
        }
        return true;
    };
    for (size_t k = 0; k < kExample.size(); ++k) {
        ASSERT_TRUE(shown(kPrompt[k]));
        pty.type(kExample[k] + "\r");
    }
    ASSERT_TRUE(shown("9. Is car intercooled?"));
    ASSERT_TRUE(pty.waitkey(""));
    pty.type("n");
    ASSERT_TRUE(shown(kQuestion));
    ASSERT_TRUE(pty.waitkey(""));
    close(p[0]);
    pty.type("q");
    EXPECT_EQ(exitcode(pty.finish()), 2);
    EXPECT_TRUE(samemodes(pty.modes(), before));
    EXPECT_EQ(readall(err), "turbocalc: cannot write output: Broken pipe\n");
    close(err);
    unlink(errpath);
}

} // namespace
