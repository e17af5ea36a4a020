// The console on a POSIX terminal (termios).
//
// Escape sequences written: ESC [ H (cursor to the top left) and ESC [ 2 J (blank the screen),
// both only when stdout is a terminal. Nothing else but the program's text.
//
// The terminal is put in non-canonical mode without echo only while one keystroke is awaited;
// it is restored right after, at exit, and before the process ends or stops by a signal that
// came while the key was awaited.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "consys.h"

namespace {

struct termios cooked; // the terminal as found, before the key read
struct termios raw;    // the same for one keystroke
volatile sig_atomic_t rawon = 0;
bool hooked = false;
const int caught[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

void restore()
{
    if (rawon) {
        tcsetattr(STDIN_FILENO, TCSANOW, &cooked);
        rawon = 0;
    }
}

// Puts the terminal back, then lets the signal do what it would have done: end the process
// (so the shell sees the usual status), or stop it for Ctrl-Z; after a stop the key is awaited
// again as before. Only async-signal-safe calls.
void onsignal(int sig)
{
    const int saved = errno;
    const bool wasraw = rawon != 0;
    if (wasraw)
        tcsetattr(STDIN_FILENO, TCSANOW, &cooked);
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
    // Only a stop comes back here, once the shell has continued the process.
    sigaction(sig, &mine, nullptr);
    if (wasraw)
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    errno = saved;
}

void hook()
{
    hooked = true;
    atexit(restore);
    for (const int sig : caught) {
        struct sigaction old = {};
        sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_IGN) // left ignored, as the caller wanted
            continue;
        struct sigaction sa = {};
        sa.sa_handler = onsignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(sig, &sa, nullptr);
    }
}

// Non-canonical, no echo, one byte at a time, Enter as the carriage return it is. Signals
// (Ctrl-C, Ctrl-\, Ctrl-Z) stay on, so that they reach the handler above.
bool rawmode()
{
    if (tcgetattr(STDIN_FILENO, &cooked) < 0)
        return false;
    raw = cooked;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    rawon = 1; // before the switch, so that a signal in between still restores
    // TCSANOW: keys typed ahead stay readable, for this key or the next line.
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) < 0) {
        rawon = 0;
        return false;
    }
    return true;
}

// One byte, waiting at most ms milliseconds (forever when ms < 0); false when none came.
bool readbyte(unsigned char &c, int ms)
{
    for (;;) {
        if (ms >= 0) {
            struct pollfd p = {STDIN_FILENO, POLLIN, 0};
            const int r = poll(&p, 1, ms);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return false;
        }
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n == 1)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
}

} // namespace

bool sysinteractive() { return isatty(STDIN_FILENO) != 0; }

bool sysscreen() { return isatty(STDOUT_FILENO) != 0; }

void sysstart()
{
    if (sysscreen()) // every prompt on the screen before the wait
        setvbuf(stdout, nullptr, _IONBF, 0);
}

long sysread(char *buf, size_t size)
{
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buf, size);
        if (n < 0 && errno == EINTR)
            continue;
        return static_cast<long>(n);
    }
}

void sysclear()
{
    printf("\x1b[H\x1b[2J"); // ESC [ H: cursor to the top left; ESC [ 2 J: blank the screen
    fflush(stdout);
}

int syskey()
{
    if (!hooked)
        hook();
    if (!rawmode())
        return -1;
    unsigned char b[32];
    size_t n = 0;
    const bool eofkey = cooked.c_cc[VEOF] != _POSIX_VDISABLE;
    if (!readbyte(b[0], -1) || (eofkey && b[0] == cooked.c_cc[VEOF])) { // Ctrl-D ends it here too
        restore();
        return -1;
    }
    n = 1;
    // The rest of an escape sequence or a character comes right behind its first byte; an
    // Escape on its own is followed by nothing.
    while (n < sizeof b && keymore(b, n) && readbyte(b[n], 100))
        ++n;
    restore();
    return keyecho(b, n);
}
