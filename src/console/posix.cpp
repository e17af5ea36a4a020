// The console on a POSIX terminal (termios).
//
// Escape sequences written: ESC [ H (cursor to the top left) and ESC [ 2 J (blank the screen),
// both only when stdout is a terminal that is not dumb. Nothing else but the program's text.
//
// The terminal has three modes here: as found; the line mode of number reads (canonical, echo,
// Enter as a line end, "\n" as a new line), which is the mode as found unless that lacks one
// of these; and the one-key mode (non-canonical, no echo), kept only while a key is awaited.
// The terminal is put back as found at exit and before the process ends or stops by a signal;
// after a stop it gets the mode it had again.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include "console/consys.h"
#include "console/numbers.h"

namespace {

enum Mode { AsFound, LineMode, KeyMode };

struct Term {
    bool on = false; // standard input is a terminal whose modes were read
    struct termios modes[3];
    volatile sig_atomic_t mode = AsFound; // the mode set now
    // Keys typed while a key was awaited and not yet read: going back to line mode, the
    // terminal hands them over as one line with no line end, unedited and not shown.
    bool pushed = false;
} term;

void apply(int m) { tcsetattr(STDIN_FILENO, TCSANOW, &term.modes[m]); }

// TCSANOW: keys typed ahead stay readable, for this read or the next.
void setmode(Mode m)
{
    if (!term.on || term.mode == m)
        return;
    const int saved = errno;
    term.mode = m; // first, so that a signal in between puts back the right one
    apply(m);
    errno = saved;
}

void restore() { setmode(AsFound); }

// Puts the terminal back as found, then lets the signal do what it would have done: end the
// process (so the caller sees the usual status), or stop it; after a stop the mode it had is
// set again. Only async-signal-safe calls.
void onsignal(int sig)
{
    const int saved = errno;
    const int was = term.mode;
    if (was != AsFound)
        apply(AsFound);
    struct sigaction dfl = {};
    struct sigaction mine = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, &mine);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    // Only a stop comes back here, once the process is continued.
    sigaction(sig, &mine, nullptr);
    if (was != AsFound)
        apply(was);
    errno = saved;
}

// Continued after a stop this program could not catch (SIGSTOP): the mode it had, again.
void oncont(int)
{
    const int saved = errno;
    if (term.mode != AsFound)
        apply(term.mode);
    errno = saved;
}

// Every signal whose default ends or stops the process and that can be caught.
const int kEnding[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS, SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGSYS, SIGTSTP, SIGPROF, SIGVTALRM,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

// evenignored: caught when ignored too (a stop's end comes whatever SIGCONT's handling).
void catchsignal(int sig, void (*handler)(int), bool evenignored = false)
{
    struct sigaction old = {};
    sigaction(sig, nullptr, &old);
    const bool mine = old.sa_handler == SIG_DFL || (evenignored && old.sa_handler == SIG_IGN);
    if (!mine) // left ignored (nohup), or the runtime's own handler
        return;
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
}

void hook()
{
    for (const int sig : kEnding)
        catchsignal(sig, onsignal);
#ifdef SIGRTMIN
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        catchsignal(sig, onsignal);
#endif
    catchsignal(SIGCONT, oncont, true);
}

// The modes of a number read and of a key read, from the modes as found.
void modesfrom(const struct termios &found)
{
    struct termios &line = term.modes[LineMode];
    struct termios &key = term.modes[KeyMode];
    term.modes[AsFound] = found;
    line = found;
    line.c_lflag |= ICANON | ECHO;
    line.c_iflag |= ICRNL;
    line.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR);
    line.c_oflag |= OPOST | ONLCR;
    // One byte at a time, Enter as the carriage return it is. Signals (Ctrl-C, Ctrl-\, Ctrl-Z)
    // stay as they were, so that they reach the handler above.
    key = line;
    key.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    key.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
    key.c_cc[VMIN] = 1;
    key.c_cc[VTIME] = 0;
}

// Waits until standard input has something to read, or ms milliseconds (forever when < 0):
// 1 when it has, 0 after the wait, -1 on an error.
int ready(int ms)
{
    for (;;) {
        struct pollfd p = {STDIN_FILENO, POLLIN, 0};
        const int r = poll(&p, 1, ms);
        if (r >= 0)
            return r > 0 ? 1 : 0;
        if (errno != EINTR)
            return -1;
    }
}

// One byte in the one-key mode, waiting at most ms milliseconds (forever when ms < 0): 1 when
// it came, 0 when none came in time, -2 on an error. The mode waits for a byte, so a read that
// hands over none is a terminal that has hung up: an error too (EIO).
int readbyte(unsigned char &c, int ms)
{
    for (;;) {
        const int r = ready(ms);
        if (r <= 0)
            return r < 0 ? -2 : 0;
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n == 0)
            errno = EIO;
        if (n >= 0)
            return n == 1 ? 1 : -2;
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            return -2;
    }
}

bool isterm(int fd) { return isatty(fd) != 0; }

} // namespace

bool sysinteractive() { return isterm(STDIN_FILENO); }

bool sysoutterm() { return isterm(STDOUT_FILENO); }

bool sysscreen()
{
    const char *t = getenv("TERM");
    return isterm(STDOUT_FILENO) && t && *t && strcmp(t, "dumb") != 0;
}

void sysstart()
{
    struct termios found;
    if (!sysinteractive() || tcgetattr(STDIN_FILENO, &found) < 0)
        return;
    modesfrom(found);
    term.on = true;
    hook();
}

void sysline() { setmode(LineMode); }

// A read of a terminal that hands over nothing is Ctrl-D, or a terminal that has hung up: once
// the hangup is complete the terminal reads as ended and answers nothing else (a read that was
// under way when it came fails with EIO itself). A hangup is a failed read, as it is at a key,
// whichever way it meets the read.
namespace {
bool hungup()
{
    struct termios t;
    return term.on && tcgetattr(STDIN_FILENO, &t) < 0;
}
} // namespace

long sysread(char *buf, size_t size, bool wait, bool *typedahead)
{
    setmode(LineMode);
    *typedahead = term.on && term.pushed;
    for (;;) {
        if (!wait) {
            const int r = ready(0);
            if (r <= 0) {
                term.pushed = false;
                return r < 0 ? -1 : kNone;
            }
        }
        const ssize_t n = read(STDIN_FILENO, buf, size);
        if (n == 0 && hungup()) {
            errno = EIO;
            return -1;
        }
        if (n >= 0) {
            if (static_cast<size_t>(n) < size)
                term.pushed = false; // all of them, if they were there
            return static_cast<long>(n);
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) { // a non-blocking input: wait for it
            if (!wait)
                return kNone;
            if (ready(-1) < 0)
                return -1;
        } else if (errno != EINTR) {
            return -1;
        }
    }
}

LineChar syslinechar(unsigned char c)
{
    if (!term.on)
        return LineChar::Plain;
    const cc_t *cc = term.modes[LineMode].c_cc;
    auto is = [&](int which) { return cc[which] != _POSIX_VDISABLE && cc[which] == c; };
    return is(VEOF)     ? LineChar::Eof
           : is(VERASE) ? LineChar::Erase
           : is(VKILL)  ? LineChar::Kill
                        : LineChar::Plain;
}

void sysclear() { fputs("\x1b[H\x1b[2J", stdout); }

void sysrestore() { restore(); }

long syskey(unsigned char *b, size_t size)
{
    setmode(KeyMode);
    const cc_t eof = term.modes[AsFound].c_cc[VEOF];
    int r = readbyte(b[0], -1);
    if (r == 1 && eof != _POSIX_VDISABLE && b[0] == eof) // Ctrl-D ends it here too
        r = -1;
    size_t n = r == 1 ? 1 : 0;
    // The rest of an escape sequence or a character comes right behind its first byte; an
    // Escape on its own is followed by nothing.
    while (n > 0 && n < size && keymore(b, n) && readbyte(b[n], 100) == 1)
        ++n;
    // A sequence longer than size: the rest of it is read and dropped, over the last byte kept.
    while (n == size && keymore(b, n) && readbyte(b[n - 1], 100) == 1) {
    }
    const int saved = errno;
    setmode(LineMode);
    term.pushed = ready(0) == 1;
    errno = saved;
    if (n == 0)
        return r == -2 ? -2 : -1;
    return static_cast<long>(n);
}

namespace {

// Standard output's stand-in while it is captured: a file, never a pipe, so that no write into
// it waits for a reader (stdio writes into it whenever its buffer fills, however much comes
// between two drains, and nothing drains it meanwhile). Standard output (fd 1) is a copy of
// it and shares its offset.
struct Capture {
    int file = -1;     // what sysdrain reads, from `drained` on
    off_t drained = 0; // how much of it is handed over
    int saved = -1;    // standard output as it was
} capture;

// A file of no name, in memory where the system has those.
int capturefile()
{
#if defined(__linux__) && defined(MFD_CLOEXEC)
    const int mem = memfd_create("turbocalc-output", MFD_CLOEXEC);
    if (mem >= 0)
        return mem;
#endif
    FILE *f = tmpfile();
    if (!f)
        return -1;
    const int fd = dup(fileno(f));
    fclose(f);
    if (fd >= 0)
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

} // namespace

bool syscapture()
{
    const int file = capturefile();
    if (file < 0)
        return false;
    capture.saved = dup(STDOUT_FILENO);
    if (capture.saved < 0 || dup2(file, STDOUT_FILENO) < 0) {
        close(file);
        if (capture.saved >= 0)
            close(capture.saved);
        capture.saved = -1;
        return false;
    }
    capture.file = file;
    capture.drained = 0;
    return true;
}

long sysdrain(char *buf, size_t size)
{
    for (;;) {
        const ssize_t n = pread(capture.file, buf, size, capture.drained);
        if (n > 0) {
            capture.drained += n;
            return static_cast<long>(n);
        }
        if (n < 0 && errno == EINTR)
            continue;
        // All of it is handed over: the file starts afresh, and so do the writes into it.
        if (ftruncate(capture.file, 0) == 0)
            lseek(capture.file, 0, SEEK_SET);
        capture.drained = 0;
        return 0;
    }
}

void sysrelease()
{
    if (capture.saved < 0)
        return;
    dup2(capture.saved, STDOUT_FILENO);
    close(capture.saved);
    close(capture.file);
    capture = Capture();
}

bool sysnowait()
{
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    return flags >= 0 && (flags & O_NONBLOCK) != 0;
}

int sysput(const char *s, size_t n)
{
    const int fd = capture.saved >= 0 ? capture.saved : STDOUT_FILENO;
    while (n > 0) {
        const ssize_t w = write(fd, s, n);
        if (w >= 0) {
            s += w;
            n -= static_cast<size_t>(w);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            struct pollfd p = {fd, POLLOUT, 0};
            if (poll(&p, 1, -1) < 0 && errno != EINTR)
                return -1;
        } else if (errno != EINTR) {
            return -1;
        }
    }
    return 0;
}
