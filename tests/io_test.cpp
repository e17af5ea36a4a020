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
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dialogue.h"
#include "process.h"

namespace {

const std::string kSession = "80\n1.0\n15\n12\n5000\n350\n85\n70\nn\nq\n";

// A child that writes the pieces to fd, each count times, then ends; the caller closes fd.
// The test itself stays small, so that the program's peak memory, which
// counts what it had before it started as a copy of the test, is its own.
struct Piece {
    std::string text;
    size_t count;
};
pid_t writer(int fd, const std::vector<Piece> &pieces)
{
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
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
        {"a full device",
         [] {
             const int fd = open(fulldevice(), O_WRONLY);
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
        if (c.out == cases[0].out && fulldevice() == nullptr)
            continue; // no full device can be made here (mknod needs root)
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

// A write that fails ends the run at once, before any wait for a reply: stdin here is a pipe
// that stays open with nothing in it.
TEST(Output, FailedWriteEndsBeforeTheWait)
{
    if (fulldevice() == nullptr)
        GTEST_SKIP() << "no full device can be made here (mknod needs root)";
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    const Ran r = runprogram([&] {
        dup2(p[0], STDIN_FILENO);
        const int fd = open(fulldevice(), O_WRONLY);
        dup2(fd, STDOUT_FILENO);
    });
    close(p[0]);
    close(p[1]);
    expectexit(r, 2);
    EXPECT_EQ(r.err, "turbocalc: cannot write output: No space left on device\n");
}

// With stderr where stdout goes (2>&1), the message comes after the last line written.
TEST(Output, MessageFollowsTheLastLine)
{
    const int in = textfile("80\n1.0\n");
    const int out = textfile("");
    const Ran r = runprogram([&] {
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
    });
    close(in);
    expectexit(r, 1);
    EXPECT_EQ(readall(out), Dialogue()
                                    .clear()
                                    .line(kPrompt[0], "80")
                                    .line(kPrompt[1], "1.0")
                                    .eof(kPrompt[2])
                                    .scripted() +
                                "turbocalc: input ended at \"" + kPrompt[2] + "\"\n");
    close(out);
}

// Each wait's output goes out in one write: stdout is a socket that keeps each write apart as
// one packet, and each prompt must come in a packet of its own, with all shown since the last
// reply before it.
TEST(Output, OneWriteEachWait)
{
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, out), 0);
    Program program([&] {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[1]);
        close(out[0]);
    });
    close(in[0]);
    close(out[1]);
    // The packets up to the one that holds text (all of them when text is empty).
    auto packets = [&](const std::string &text, std::string &seen) {
        int count = 0;
        seen.clear();
        while (text.empty() || seen.find(text) == std::string::npos) {
            std::vector<char> buf(1 << 17);
            const ssize_t n = recv(out[0], buf.data(), buf.size(), 0);
            if (n <= 0)
                break;
            seen.append(buf.data(), static_cast<size_t>(n));
            ++count;
        }
        return count;
    };
    auto answer = [&](const std::string &reply) {
        EXPECT_EQ(write(in[1], reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
    };
    std::string seen;
    for (size_t k = 0; k < kExample.size(); ++k) {
        EXPECT_EQ(packets(kPrompt[k], seen), 1) << seen;
        answer(kExample[k] + "\n");
    }
    EXPECT_EQ(packets("9. Is car intercooled?", seen), 1) << seen;
    answer("n\n");
    EXPECT_EQ(packets(kQuestion, seen), 1) << seen;
    answer("q\n");
    close(in[1]);
    EXPECT_EQ(packets("", seen), 1) << seen; // the key's echo, at exit
    EXPECT_EQ(seen, "q\n");
    close(out[0]);
    expectexit(program.wait(), 0);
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

// What a pipe brings until its writers close it, or "" with ok false when it brings nothing
// for 20 s (a program that hangs).
std::string drainpipe(int fd, bool &ok)
{
    std::string r;
    ok = true;
    for (;;) {
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0) {
            ok = false;
            return r;
        }
        char buf[65536];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            return r;
        r.append(buf, static_cast<size_t>(n));
    }
}

// A standard output that does not wait for its reader (O_NONBLOCK) and a reader that starts
// only once the program is held up by the full pipe: the program waits until the pipe takes
// more, and nothing is lost, however long the run (a long one writes megabytes with no wait
// for a reply in between, since all its replies are read at once).
TEST(Output, NonBlockingPipeIsWaitedFor)
{
    for (const int passes : {20, 1500}) {
        SCOPED_TRACE(passes);
        std::string input = kSession.substr(0, kSession.size() - 2);
        for (int k = 0; k < passes; ++k)
            input += "e\n0\n";
        input += "q\n";
        Ran fromfile;
        const std::string want = runscript(input, fromfile);
        int p[2];
        ASSERT_EQ(pipe(p), 0);
#ifdef F_SETPIPE_SZ
        fcntl(p[1], F_SETPIPE_SZ, 4096);
#endif
        fcntl(p[1], F_SETFL, fcntl(p[1], F_GETFL) | O_NONBLOCK);
        const int in = textfile(input);
        Program program([&] {
            dup2(in, STDIN_FILENO);
            dup2(p[1], STDOUT_FILENO);
            close(p[0]);
        });
        close(in);
        close(p[1]);
        // Its replies come from a file: it sleeps only while it waits for the pipe (or has
        // ended).
        char state = '?';
        while ((state = procstate(program.pid())) != 'S' && state != 'Z')
            poll(nullptr, 0, 1);
        EXPECT_EQ(state, 'S');
        bool flowed = false;
        const std::string got = drainpipe(p[0], flowed);
        close(p[0]);
        ASSERT_TRUE(flowed) << "the output stopped after " << got.size() << " bytes";
        const Ran r = program.wait();
        expectexit(r, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want);
    }
}

// A write that fails after others went out, at a wait or at the exit (a file that may grow no
// further): the message gives the reason of that write, and the status is 2.
TEST(Output, LateWriteFailureTellsItsReason)
{
    Ran whole;
    const std::string all = runscript(kSession, whole);
    ASSERT_EQ(whole.exitcode(), 0);
    for (const size_t room : {all.size() / 2, all.size() - 1}) {
        SCOPED_TRACE(room);
        const int in = textfile(kSession);
        const int out = textfile("");
        const Ran r = runprogram([&] {
            dup2(in, STDIN_FILENO);
            dup2(out, STDOUT_FILENO);
            signal(SIGXFSZ, SIG_IGN);
            const struct rlimit most = {room, room};
            setrlimit(RLIMIT_FSIZE, &most);
        });
        close(in);
        expectexit(r, 2);
        EXPECT_EQ(r.err, "turbocalc: cannot write output: File too large\n");
        EXPECT_EQ(readall(out), all.substr(0, room));
        close(out);
    }
}

// More output than stdio's buffer holds between two reads (a long run whose replies are all
// read at once) into a device that takes none: status 2, never 0.
TEST(Output, LongRunIntoAFullDevice)
{
    if (fulldevice() == nullptr)
        GTEST_SKIP() << "no full device can be made here (mknod needs root)";
    std::string input = kSession.substr(0, kSession.size() - 2);
    for (int k = 0; k < 200; ++k)
        input += "e\n0\n";
    input += "q\n";
    Ran fromfile;
    ASSERT_GT(runscript(input, fromfile).size(), size_t{65536} * 2);
    const int in = textfile(input);
    const Ran r = runprogram([&] {
        dup2(in, STDIN_FILENO);
        const int fd = open(fulldevice(), O_WRONLY);
        dup2(fd, STDOUT_FILENO);
    });
    close(in);
    expectexit(r, 2);
    EXPECT_EQ(r.err, "turbocalc: cannot write output: No space left on device\n");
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
            const int fd = sinkfd(); // before stdin is closed, which would give it 0
            c.in();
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
    const int out = textfile("");
    Program program([&] {
        dup2(p[0], STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        close(p[1]);
    });
    close(p[0]);
    // The replies go in once it sleeps waiting for them: a program that spun on the empty
    // pipe would never be seen asleep.
    char state = '?';
    for (int k = 0; k < 10000 && (state = procstate(program.pid())) != 'S' && state != 'Z'; ++k)
        poll(nullptr, 0, 1);
    EXPECT_EQ(state, 'S');
    EXPECT_EQ(write(p[1], kSession.data(), kSession.size()), static_cast<ssize_t>(kSession.size()));
    close(p[1]);
    const Ran r = program.wait();
    expectexit(r, 0);
    EXPECT_EQ(readall(out), Dialogue().firstpass(kExample, "n").report(kReportNo, "q").scripted());
    close(out);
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
            const int fd = sinkfd();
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
        {"80\n\n", "2. Vacuum at turbo suction, in Hg:"}, // an empty last line at a number
        // A last key line with no line end is the key; the next prompt waits.
        {"80\n1.0\n15\n12\n5000\n350\n85\n70\nn",
         "Would you like to quit (Q) or Edit (E) the inputs?"},
        // Bytes left over on the last number's line are no key.
        {"80\n1.0\n15\n12\n5000\n350\n85\n70 x\n", "9. Is car intercooled?"},
        {"80\n1.0\n15\n12\n5000\n350\n85\n70 x", "9. Is car intercooled?"},
        {"80\n1.0\n15\n12\n5000\n350\n85\n70\nn\ne\n3 7",
         "Would you like to quit (Q) or Edit (E) the inputs?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.replies);
        const int in = textfile(c.replies);
        const Ran r = runprogram([&] {
            dup2(in, STDIN_FILENO);
            const int fd = sinkfd();
            dup2(fd, STDOUT_FILENO);
        });
        close(in);
        expectexit(r, 1);
        EXPECT_EQ(r.err, std::string("turbocalc: input ended at \"") + c.prompt + "\"\n");
    }
}

// The program driven through two pipes, as a co-process drives it: what it wrote so far, a
// wait for a text to show, and replies written as they come.
class CoProcess {
  public:
    CoProcess()
        : pipes_(makepipes(in_, out_)), program_([this] {
              dup2(in_[0], STDIN_FILENO);
              dup2(out_[1], STDOUT_FILENO);
              close(in_[1]);
              close(out_[0]);
          })
    {
        close(in_[0]);
        close(out_[1]);
    }
    ~CoProcess()
    {
        if (in_[1] >= 0)
            close(in_[1]);
        if (out_[0] >= 0)
            close(out_[0]);
    }
    CoProcess(const CoProcess &) = delete;
    CoProcess &operator=(const CoProcess &) = delete;
    // Reads until text is in what was written; false when the output ends or stays silent for
    // the given time first.
    bool waitfor(const std::string &text, int ms = 20000)
    {
        while (seen.find(text) == std::string::npos) {
            struct pollfd p = {out_[0], POLLIN, 0};
            if (poll(&p, 1, ms) <= 0)
                return false;
            char buf[4096];
            const ssize_t n = read(out_[0], buf, sizeof buf);
            if (n <= 0)
                return false;
            seen.append(buf, static_cast<size_t>(n));
        }
        return true;
    }
    bool send(const std::string &text)
    {
        return write(in_[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    // Ends the input, waits for the program to end and reads the rest of its output.
    Ran finish()
    {
        close(in_[1]);
        in_[1] = -1;
        const Ran r = program_.wait();
        waitfor("never");
        close(out_[0]);
        out_[0] = -1;
        return r;
    }
    bool ready() const { return pipes_; } // both pipes were made
    std::string seen;

  private:
    static bool makepipes(int (&in)[2], int (&out)[2]) { return pipe(in) == 0 && pipe(out) == 0; }
    int in_[2] = {-1, -1}, out_[2] = {-1, -1};
    bool pipes_;
    Program program_;
};

// Driven through pipes by a program that waits for each prompt before it answers: every prompt
// must be written out before the wait, whatever ends its reply lines (a lone carriage return
// ends one as soon as it comes, with nothing behind it yet).
TEST(Input, CoProcessSeesEachPromptBeforeItAnswers)
{
    for (const std::string eol : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(eol == "\r" ? "CR" : eol == "\n" ? "LF" : "CR LF");
        CoProcess co;
        ASSERT_TRUE(co.ready());
        std::string replies;
        auto answer = [&](const std::string &reply) {
            replies += reply;
            EXPECT_TRUE(co.send(reply));
        };
        for (size_t k = 0; k < kExample.size(); ++k) {
            ASSERT_TRUE(co.waitfor(kPrompt[k])) << co.seen;
            answer(kExample[k] + eol);
        }
        ASSERT_TRUE(co.waitfor("9. Is car intercooled?")) << co.seen;
        answer("n" + eol);
        ASSERT_TRUE(co.waitfor(kQuestion)) << co.seen;
        answer("q" + eol);
        const Ran r = co.finish();
        expectexit(r, 0);
        // As the same replies read from a file.
        Ran fromfile;
        EXPECT_EQ(co.seen, runscript(replies, fromfile));
    }
}

// A reply file that starts with a byte-order mark (Notepad's UTF-8) reads as the same file
// without it.
TEST(Input, ByteOrderMarkAtTheStartIsPassedOver)
{
    Ran plain, marked;
    const std::string want = runscript(kSession, plain);
    EXPECT_EQ(runscript("\xEF\xBB\xBF" + kSession, marked), want);
    EXPECT_EQ(marked.exitcode(), 0);
    EXPECT_EQ(marked.err, "");
}

// A reply file in UTF-16 with its byte-order mark (Notepad's "Unicode", PowerShell 5's ">",
// both with CR LF) reads as the same file in UTF-8; without its mark, its NUL bytes end the run
// with a message that names UTF-16.
TEST(Input, Utf16ReplyFiles)
{
    auto wide = [](const std::string &s, bool little, bool mark) {
        std::string r = !mark ? "" : little ? "\xFF\xFE" : "\xFE\xFF";
        for (const char c : s) {
            if (c == '\n')
                r += little ? std::string("\r\0\n\0", 4) : std::string("\0\r\0\n", 4);
            else
                r += little ? std::string{c, '\0'} : std::string{'\0', c};
        }
        return r;
    };
    Ran plain;
    const std::string want = runscript(kSession, plain);
    for (const bool little : {true, false}) {
        SCOPED_TRACE(little ? "LE" : "BE");
        Ran ran;
        EXPECT_EQ(runscript(wide(kSession, little, true), ran), want);
        EXPECT_EQ(ran.exitcode(), 0);
        EXPECT_EQ(ran.err, "");
        Ran bare;
        EXPECT_EQ(runscript(wide(kSession, little, false), bare), std::string(kPrompt[0]) + "\n");
        EXPECT_EQ(bare.exitcode(), 1);
        EXPECT_EQ(bare.err, "turbocalc: the replies hold NUL bytes: they look like UTF-16 "
                            "without a byte-order mark; save them as UTF-8, or as UTF-16 with "
                            "its mark\n");
    }
}

// A CR LF pair split across two reads of a pipe, the CR ending the last reply before a key
// question: the LF that comes with the next read is the pair's, not an empty line, so the key
// after it is the answer.
TEST(Input, CrLfSplitAcrossReadsBeforeAKey)
{
    CoProcess co;
    ASSERT_TRUE(co.ready());
    const std::string first = "80\r\n1.0\r\n15\r\n12\r\n5000\r\n350\r\n85\r\n70\r";
    const std::string rest = "\ny\r\n120\r\nq\r\n";
    ASSERT_TRUE(co.send(first));
    // The question shows only once the CR was taken as the end of line 8's reply.
    ASSERT_TRUE(co.waitfor("9. Is car intercooled?")) << co.seen;
    ASSERT_TRUE(co.send(rest));
    const Ran r = co.finish();
    expectexit(r, 0);
    EXPECT_NE(
        co.seen.find("9. Is car intercooled?y\n10. Intercooler outlet temperature, deg F:120"),
        std::string::npos)
        << co.seen;
    EXPECT_NE(co.seen.find(std::string(kReportYes) + kQuestion + "q"), std::string::npos)
        << co.seen;
}

// Replies with CR LF or lone CR line ends, or mixed, and input over 4 KiB whose last line has
// no line end.
TEST(Input, LineEndsOfOtherKinds)
{
    const std::string edit = "e\n3\n20\nq\n";
    auto ends = [](std::string s, const std::string &eol) {
        std::string r;
        for (const char c : s)
            r += c == '\n' ? eol : std::string(1, c);
        return r;
    };
    const std::string session = kSession.substr(0, kSession.size() - 2) + edit;
    for (const std::string &input :
         {ends(session, "\r\n"), ends(session, "\r"),
          std::string("80\r1.0\r\n15\n12\r5000\r\r350\n85\r70\rn\r\ne\r3\n20\r\nq\r")}) {
        SCOPED_TRACE(input);
        Ran ran;
        const std::string out = runscript(input, ran);
        EXPECT_EQ(ran.exitcode(), 0);
        EXPECT_NE(out.find(std::string(kReport20No) + kQuestion + "q\n"), std::string::npos) << out;
        EXPECT_EQ(out.find('\r'), std::string::npos) << out; // each echoed line ends in LF alone
    }
    Ran lf;
    const std::string plain = runscript(session, lf);
    for (const char *eol : {"\r\n", "\r"}) { // the same bytes as the LF file's
        Ran ran;
        EXPECT_EQ(runscript(ends(session, eol), ran), plain) << (eol[1] ? "CR LF" : "CR");
    }
    { // a CR LF pair whose CR is the buffer's last byte stays one line end, echoed as LF
        const std::string first = "80" + std::string(16380, ' ');
        Ran ran;
        const std::string out = runscript(first + "\r\n" + ends(session.substr(3), "\r\n"), ran);
        EXPECT_EQ(ran.exitcode(), 0);
        EXPECT_NE(out.find(first + "\n" + kPrompt[1]), std::string::npos);
        EXPECT_NE(out.find(std::string(kReport20No) + kQuestion + "q\n"), std::string::npos);
    }
    for (const size_t blanks : {5000, 20000, 40000}) { // a last reply with no line end
        SCOPED_TRACE(blanks);
        Ran ran;
        const std::string out = runscript(kSession.substr(0, kSession.size() - 2) + "e\n3\n" +
                                              std::string(blanks, ' ') + "20",
                                          ran);
        EXPECT_EQ(ran.exitcode(), 1); // the input ended at the quit-or-edit question
        EXPECT_NE(out.find(std::string(blanks, ' ') + "20\n" + kReport20No + kQuestion + "\n"),
                  std::string::npos);
    }
}

} // namespace
