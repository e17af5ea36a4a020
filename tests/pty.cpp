// The pseudo-terminal driver: the program started on one, its output waited for, replies typed.
#include "pty.h"

#include "process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__APPLE__) || defined(__NetBSD__) || defined(__OpenBSD__)
#include <util.h>
#elif defined(__FreeBSD__)
#include <libutil.h>
#else
#include <pty.h>
#endif

namespace {
// Starts the program on a pseudo-terminal and drives it from the master side, while a slave
// descriptor held open gives its modes and unread input. Waiting is done by polling: each waiting
// loop takes output in through pump, which appends it to the transcript, and looks for the child's
// end with a waitpid that does not block. A child can be reaped only once, so the loop that sees
// it end keeps the status in status_, and the others test that first. mark_ parts the transcript
// already matched by earlier waits from what is still to be searched.
const int timeoutms = 20000; // for a loaded machine; a stuck program fails much sooner
const int stuckms = 2000;

long long now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

Pty::Pty(const PtyStart &start)
{
    struct winsize ws = {};
    ws.ws_row = 24;
    ws.ws_col = 80;
    int told[2]; // the child tells the modes it leaves the terminal in for the program
    if (pipe(told) != 0)
        told[0] = told[1] = -1;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
        close(told[0]);
        const struct rlimit nocore = {0, 0}; // Ctrl-\ ends it with no core file left behind
        setrlimit(RLIMIT_CORE, &nocore);
        if (start.term)
            setenv("TERM", start.term, 1);
        else
            unsetenv("TERM");
        struct termios t;
        tcgetattr(STDIN_FILENO, &t);
        if (start.modes == PtyStart::Raw)
            cfmakeraw(&t);
        else if (start.modes == PtyStart::NoCanon)
            t.c_lflag &= ~static_cast<tcflag_t>(ICANON);
        if (start.adjust)
            start.adjust(t);
        tcsetattr(STDIN_FILENO, TCSANOW, &t);
        // Read back because tcsetattr succeeds when it could make even one of the changes; the
        // parent is told the modes really in force.
        tcgetattr(STDIN_FILENO, &t);
        if (write(told[1], &t, sizeof t) != static_cast<ssize_t>(sizeof t))
            _exit(126);
        close(told[1]);
        // Redirected only now, since the mode calls above need descriptor 0 to be the terminal.
        if (!start.in.empty()) {
            const int fd = open(start.in.c_str(), O_RDONLY);
            dup2(fd, STDIN_FILENO);
        }
        if (!start.out.empty()) {
            const int fd = open(start.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, STDOUT_FILENO);
        }
        if (start.nohup)
            signal(SIGHUP, SIG_IGN);
        if (start.setup)
            start.setup();
        execprogram();
    }
    // With the parent's write end closed, a child that dies before writing gives end of file below
    // instead of a read that blocks for good.
    close(told[1]);
    if (read(told[0], &found_, sizeof found_) != static_cast<ssize_t>(sizeof found_))
        found_ = {};
    close(told[0]);
    // O_NOCTTY keeps this terminal from becoming the controlling terminal of the test process.
    if (pid_ > 0)
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    lastout_ = now();
}

Pty::~Pty()
{
    if (pid_ > 0 && status_ == -1) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0)
        close(master_);
    if (slave_ >= 0)
        close(slave_);
}

bool Pty::pump(int ms)
{
    // After hangup master_ is -1, which poll ignores: the call then only sleeps for ms and returns
    // false, so finish can still pace its loop.
    struct pollfd p = {master_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0)
        return false;
    // One call takes at most this much; a caller that wants everything calls until false.
    char buf[4096];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0)
        return false;
    out_.append(buf, static_cast<size_t>(n));
    lastout_ = now();
    return true;
}

bool Pty::stuck()
{
    if (status_ != -1)
        return true;
    int st = 0;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
        status_ = st;
        while (pump(50)) // what it wrote before it ended
            ;
        return true;
    }
    const char state = procstate(pid_);
    // A program that is running is not called stuck however long it stays silent; timeoutms alone
    // bounds that case.
    return (state == 'S' || state == 'T') && now() - lastout_ > stuckms;
}

void Pty::setmodes(const struct termios &t) { tcsetattr(slave_, TCSANOW, &t); }

size_t Pty::unread() const
{
    int n = 0;
    ioctl(slave_, FIONREAD, &n);
    return static_cast<size_t>(n);
}

int exitcode(int status) { return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

bool samemodes(const struct termios &a, const struct termios &b)
{
    // Compared field by field, as a memcmp would also compare padding. The control characters are
    // taken as NCCS bytes, so a zero among them does not end the comparison.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag &&
           std::string(reinterpret_cast<const char *>(a.c_cc), NCCS) ==
               std::string(reinterpret_cast<const char *>(b.c_cc), NCCS);
}

struct termios Pty::modes() const
{
    struct termios t = {};
    tcgetattr(slave_, &t);
    return t;
}

bool Pty::wait(const std::string &text, int canonical)
{
    const long long end = now() + timeoutms;
    for (;;) {
        const size_t at = out_.find(text, mark_);
        // The text may arrive before the program switches modes, so a match in the wrong mode
        // leaves mark_ alone and is tried again on the next turn.
        if (at != std::string::npos && ((modes().c_lflag & ICANON) != 0) == (canonical != 0)) {
            mark_ = at + text.size();
            return true;
        }
        if (now() > end || stuck())
            return false;
        pump(10);
    }
}

bool Pty::waitidle()
{
    const long long end = now() + timeoutms;
    int calm = 0; // polls in a row that found it waiting with all read and no output
    while (calm < 20) {
        if (now() > end || status_ != -1)
            return false;
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            status_ = st;
            return false;
        }
        const bool out = pump(10);
        // Output, unread input or another state than S starts the count afresh, so success needs
        // 20 quiet polls of 10 ms in a row, about 200 ms.
        calm = !out && unread() == 0 && procstate(pid_) == 'S' ? calm + 1 : 0;
    }
    return true;
}

long long Pty::bytesread() const
{
    // Holds pairs such as "rchar: 1234", where rchar counts the bytes returned by read calls.
    std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

bool Pty::waitread(long long count)
{
    const long long end = now() + timeoutms;
    for (;;) {
        if (now() > end || status_ != -1)
            return false;
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            status_ = st;
            return false;
        }
        // Drained before the test, since a program blocked writing to a full terminal sleeps in
        // state S too.
        pump(0);
        if (bytesread() >= count && unread() == 0 && procstate(pid_) == 'S')
            return true;
        pump(1);
    }
}

void Pty::type(const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

pid_t Pty::foreground() const { return tcgetpgrp(master_); }

void Pty::hangup()
{
    close(master_);
    // Keeps the destructor from closing the descriptor again; slave_ stays open for hungup to ask.
    master_ = -1;
}

bool Pty::hungup() const
{
    struct termios t;
    return tcgetattr(slave_, &t) < 0;
}

void Pty::resume() { tcflow(slave_, TCOON); }

int Pty::finish()
{
    const long long end = now() + timeoutms;
    while (status_ == -1) {
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            status_ = st;
            break;
        }
        // status_ stays -1 here, so the destructor still kills and reaps the child.
        if (now() > end)
            return -1;
        pump(10);
    }
    while (pump(50)) // what it wrote before it ended
        ;
    return status_;
}

std::string screentext(std::string s)
{
    const std::string clear = "\x1b[H\x1b[2J";
    std::string r;
    for (size_t i = 0; i < s.size();) {
        if (s.compare(i, clear.size(), clear) == 0) {
            i += clear.size();
            // A clearing at the start of a line adds nothing: "ab", a clearing, "cd" gives
            // "ab\ncd", and so does "ab\r\n", a clearing, "cd".
            if (!r.empty() && r.back() != '\n')
                r += '\n';
        } else if (s.compare(i, 2, "\r\n") == 0) {
            r += '\n';
            i += 2;
        } else {
            r += s[i++];
        }
    }
    return r;
}
