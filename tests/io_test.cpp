// Reading and writing that go wrong, input that comes late or is huge, and input that ends
// early: every failure is told on stderr with its own status, and memory stays flat.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dialogue.h"
#include "process.h"

namespace {

const std::string kSession = "80\n1.0\n15\n12\n5000\n350\n85\n70\nn\nq\n";

// A child that writes the pieces to fd, each count times (after a pause of ms), then ends;
// the caller closes fd. The test itself stays small, so that the program's peak memory, which
// counts what it had before it started as a copy of the test, is its own.
struct Piece {
    std::string text;
    size_t count;
};
pid_t writer(int fd, const std::vector<Piece> &pieces, int ms = 0)
{
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        usleep(static_cast<useconds_t>(ms) * 1000);
        for (const Piece &p : pieces)
            for (size_t k = 0; k < p.count; ++k)
                for (size_t done = 0; done < p.text.size();) {
                    const ssize_t n = write(fd, p.text.data() + done, p.text.size() - done);
                    if (n <= 0)
                        _exit(1);
                    done += static_cast<size_t>(n);
                }
        _exit(0);
    }
    return pid;
}

void expectexit(const Ran &r, int status) { EXPECT_EQ(r.exitcode(), status) << r.status; }

TEST(Output, FailedWritesEndWithStatusTwo)
{
    struct Case {
        const char *name;
        void (*out)(); // sets up the child's stdout
        const char *reason;
    };
    const Case cases[] = {
        {"/dev/full",
         [] {
             const int fd = open("/dev/full", O_WRONLY);
             dup2(fd, STDOUT_FILENO);
         },
         "No space left on device"},
        {"closed", [] { close(STDOUT_FILENO); }, "Bad file descriptor"},
        {"pipe closed, SIGPIPE ignored",
         [] {
             int p[2];
             if (pipe(p) == 0) {
                 close(p[0]);
                 dup2(p[1], STDOUT_FILENO);
             }
             signal(SIGPIPE, SIG_IGN);
         },
         "Broken pipe"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int in = textfile(kSession);
        const Ran r = runprogram([&] {
            dup2(in, STDIN_FILENO);
            c.out();
        });
        close(in);
        expectexit(r, 2);
        EXPECT_EQ(r.err, std::string("turbocalc: cannot write output: ") + c.reason + "\n");
    }
}

TEST(Output, PipeClosedWithSigpipeAtItsDefaultEndsByIt)
{
    const int in = textfile(kSession);
    const Ran r = runprogram([&] {
        dup2(in, STDIN_FILENO);
        int p[2];
        if (pipe(p) == 0) {
            close(p[0]);
            dup2(p[1], STDOUT_FILENO);
        }
        signal(SIGPIPE, SIG_DFL);
    });
    close(in);
    ASSERT_TRUE(WIFSIGNALED(r.status)) << r.status;
    EXPECT_EQ(WTERMSIG(r.status), SIGPIPE);
}

TEST(Input, FailedReadsEndWithStatusTwo)
{
    struct Case {
        const char *name;
        void (*in)();
        const char *reason;
    };
    const Case cases[] = {
        {"a directory",
         [] {
             const int fd = open("/", O_RDONLY | O_DIRECTORY);
             dup2(fd, STDIN_FILENO);
         },
         "Is a directory"},
        {"closed", [] { close(STDIN_FILENO); }, "Bad file descriptor"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Ran r = runprogram([&] {
            c.in();
            const int fd = open("/dev/null", O_WRONLY);
            dup2(fd, STDOUT_FILENO);
        });
        expectexit(r, 2);
        EXPECT_EQ(r.err, std::string("turbocalc: cannot read input: ") + c.reason + "\n");
    }
}

// A non-blocking pipe that has nothing yet is no error and no end: the program waits.
TEST(Input, NonBlockingInputIsWaitedFor)
{
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    fcntl(p[0], F_SETFL, fcntl(p[0], F_GETFL) | O_NONBLOCK);
    const pid_t w = writer(p[1], {{kSession, 1}}, 1000);
    close(p[1]);
    const int out = textfile("");
    const Ran r = runprogram([&] {
        dup2(p[0], STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
    });
    close(p[0]);
    waitpid(w, nullptr, 0);
    expectexit(r, 0);
    lseek(out, 0, SEEK_SET);
    std::string got(100000, '\0');
    got.resize(static_cast<size_t>(read(out, &got[0], got.size())));
    close(out);
    EXPECT_EQ(got, Dialogue().firstpass(kExample, "n").report(kReportNo, "q").scripted());
}

// 200 MB of white space at a number prompt, and a 200 MB line at a key, through a pipe.
TEST(Input, MemoryStaysFlatWhateverTheLineLength)
{
#ifdef TURBOCALC_SANITIZED
    GTEST_SKIP() << "the sanitizers' own memory hides the program's";
#endif
    const std::string mib(1u << 20, ' ');
    const std::vector<std::vector<Piece>> inputs = {
        {{"80\n", 1}, {mib, 200}, {"\n1.0\n15\n12\n5000\n350\n85\n70\nn\nq\n", 1}},
        {{"80\n1.0\n15\n12\n5000\n350\n85\n70\nn", 1},
         {mib, 100},
         {"x", 1},
         {mib, 100},
         {"\nq\n", 1}},
    };
    for (const std::vector<Piece> &input : inputs) {
        int p[2];
        ASSERT_EQ(pipe(p), 0);
        const pid_t w = writer(p[1], input);
        close(p[1]);
        const Ran r = runprogram([&] {
            dup2(p[0], STDIN_FILENO);
            const int fd = open("/dev/null", O_WRONLY);
            dup2(fd, STDOUT_FILENO);
        });
        close(p[0]);
        waitpid(w, nullptr, 0);
        expectexit(r, 0);
        EXPECT_LT(r.maxrsskb, 16 * 1024);
    }
}

// A script that runs out of replies: stderr names the prompt that was waiting.
TEST(Input, EarlyEndNamesThePrompt)
{
    struct Case {
        const char *replies;
        const char *prompt;
    };
    const Case cases[] = {
        {"", "1. Ambient Temperature, deg F:"},
        {"80\n1.0\n15\n12\n5000\n350\n85\n", "8. Turbo compression efficiency, pct:"},
        {"80\n1.0\n15\n12\n5000\n350\n85\n70\n", "9. Is car intercooled?"},
        {"80\n1.0\n15\n12\n5000\n350\n85\n70\ny\n", "10. Intercooler outlet temperature, deg F:"},
        {"80\n1.0\n15\n12\n5000\n350\n85\n70\nn\n",
         "Would you like to quit (Q) or Edit (E) the inputs?"},
        {"80\n1.0\n15\n12\n5000\n350\n85\n70\nn\ne\n", "Line number to edit? "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.replies);
        const int in = textfile(c.replies);
        const Ran r = runprogram([&] {
            dup2(in, STDIN_FILENO);
            const int fd = open("/dev/null", O_WRONLY);
            dup2(fd, STDOUT_FILENO);
        });
        close(in);
        expectexit(r, 1);
        EXPECT_EQ(r.err, std::string("turbocalc: input ended at \"") + c.prompt + "\"\n");
    }
}

// Driven through pipes by a program that waits for each prompt before it answers: every prompt
// must be written out before the wait.
TEST(Input, CoProcessSeesEachPromptBeforeItAnswers)
{
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[1]);
        close(out[0]);
        execl(TURBOCALC_BIN, TURBOCALC_BIN, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    std::string seen;
    auto waitfor = [&](const std::string &text) {
        while (seen.find(text) == std::string::npos) {
            struct pollfd p = {out[0], POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0)
                return false;
            char buf[4096];
            const ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0)
                return false;
            seen.append(buf, static_cast<size_t>(n));
        }
        return true;
    };
    auto answer = [&](const std::string &reply) {
        EXPECT_EQ(write(in[1], reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
    };
    for (size_t k = 0; k < kExample.size(); ++k) {
        ASSERT_TRUE(waitfor(kPrompt[k])) << seen;
        answer(kExample[k] + "\n");
    }
    ASSERT_TRUE(waitfor("9. Is car intercooled?")) << seen;
    answer("n\n");
    ASSERT_TRUE(waitfor(kQuestion)) << seen;
    answer("q\n");
    close(in[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    waitfor("never");
    close(out[0]);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(seen, Dialogue().firstpass(kExample, "n").report(kReportNo, "q").scripted());
}

// Replies with CR LF line ends, and input over 4 KiB whose last line has no line end.
TEST(Input, LineEndsOfOtherKinds)
{
    Ran ran;
    std::string out =
        runscript("80\r\n1.0\r\n15\r\n12\r\n5000\r\n350\r\n85\r\n70\r\nn\r\nq\r\n", ran);
    EXPECT_EQ(ran.exitcode(), 0);
    EXPECT_NE(out.find(kReportNo), std::string::npos) << out;
    out = runscript(
        kSession.substr(0, kSession.size() - 2) + "e\n3\n" + std::string(5000, ' ') + "20", ran);
    EXPECT_EQ(ran.exitcode(), 1); // the input ended at the quit-or-edit question
    EXPECT_NE(out.find(std::string(kReport20No) + kQuestion + "\n"), std::string::npos);
}

} // namespace
