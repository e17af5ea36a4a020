#include "pty.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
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
const int timeoutms = 20000;

long long now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

Pty::Pty(const std::string &path)
{
    struct winsize ws = {};
    ws.ws_row = 24;
    ws.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
        const struct rlimit nocore = {0, 0}; // Ctrl-\ ends it with no core file left behind
        setrlimit(RLIMIT_CORE, &nocore);
        execl(path.c_str(), path.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    if (pid_ > 0)
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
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
    struct pollfd p = {master_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0)
        return false;
    char buf[4096];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0)
        return false;
    out_.append(buf, static_cast<size_t>(n));
    return true;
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
        if (at != std::string::npos && ((modes().c_lflag & ICANON) != 0) == (canonical != 0)) {
            mark_ = at + text.size();
            return true;
        }
        if (now() > end)
            return false;
        pump(10);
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

int Pty::finish()
{
    const long long end = now() + timeoutms;
    while (status_ == -1) {
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            status_ = st;
            break;
        }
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
        } else if (s.compare(i, 2, "\r\n") == 0) {
            r += '\n';
            i += 2;
        } else {
            r += s[i++];
        }
    }
    return r;
}
