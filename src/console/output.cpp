// Checked output: printf's buffer written out just before each wait, to one sink, every
// failure told, and every way out of the run.
#include "console/output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/consys.h"

namespace output {

namespace {

// Where the output's bytes go. route() alone changes it.
enum class Sink {
    Stdout, // standard output, through stdio's buffer
    // Standard output whose open file does not wait for its reader (O_NONBLOCK), where stdio
    // would lose what it cannot take at once: stdio's buffer goes into the face's capture, and
    // from there to standard output at each flush, waiting for as long as it cannot take more.
    // The capture holds what comes between two flushes, however much (a script read at once
    // answers many waits with no flush between).
    Relay,
    Memory, // the face's capture, drained into a function (the companions and the tests)
};

// What shows the output: what the clear does, and how replies are echoed (keys typed ahead at a
// terminal show only on a terminal; a script's control characters show there as ^X).
// start() and plain() alone set it.
enum class Display {
    File,     // a file or a pipe, and every run in memory: nothing to clear, bytes as they are
    Terminal, // a terminal with no screen to blank (TERM unset or "dumb")
    Screen,   // a terminal whose screen the clear blanks
};

struct State {
    Sink sink = Sink::Stdout;
    void (*memory)(const char *s, size_t n, void *ctx) = nullptr; // the function of Sink::Memory
    void *memoryctx = nullptr;
    Display display = Display::File;
    bool column0 = true; // the output stands at the start of a line
    bool failed = false; // a read or write failed and the run is ending: write nothing more
    void (*endfn)(int) = nullptr; // in place of exit, for tests and the companions
} out;

const char *const kWriteFailed = "cannot write output";

void tell(const char *what, int err)
{
    fprintf(stderr, "turbocalc: %s: %s\n", what, strerror(err ? err : EIO));
}

// What the capture holds goes on to the sink: to the function, or to standard output as it was
// before the capture; false when that write failed.
bool drain()
{
    static char buf[65536];
    long n = 0;
    while ((n = sysdrain(buf, sizeof buf)) > 0) {
        if (out.sink == Sink::Memory)
            out.memory(buf, static_cast<size_t>(n), out.memoryctx);
        else if (sysput(buf, static_cast<size_t>(n)) < 0)
            return false;
    }
    return true;
}

// From the next write on, the output goes to `to`. Leaving a capture, what it holds goes out
// first (a failure ends the run). False when no capture can be made: the output goes on to
// standard output then.
bool route(Sink to)
{
    if (out.sink != Sink::Stdout) {
        flush();
        sysrelease();
        out.sink = Sink::Stdout;
    }
    if (to == Sink::Stdout)
        return true;
    if (!syscapture())
        return false;
    out.sink = to;
    return true;
}

// Standard output that has come not to wait for its reader (its open file can be made so at
// any time, by any program that shares it) is relayed from now on, before stdio writes to it.
void relayifnowait()
{
    if (out.sink == Sink::Stdout && sysnowait())
        route(Sink::Relay);
}

// Writes out what stdio's buffer holds, through the capture when there is one; false when that,
// or an earlier write, failed.
bool writeout()
{
    errno = 0;
    return fflush(stdout) == 0 && !ferror(stdout) && (out.sink == Sink::Stdout || drain());
}

// At exit: the output still in the buffer must reach its file too, and then the terminal is
// put back. Exit is under way, so a failure ends the process here, the terminal put back first.
// Output bound for memory has nowhere to go once the run has ended.
void finish()
{
    if (!out.failed && out.sink != Sink::Memory) {
        relayifnowait();
        if (!writeout()) {
            const int err = errno;
            sysrestore();
            tell(kWriteFailed, err);
            _Exit(2);
        }
    }
    sysrestore();
}

} // namespace

[[noreturn]] void end(int status)
{
    if (out.endfn)
        out.endfn(status);
    exit(status); // through finish()
}

[[noreturn]] void fail(const char *what, int err)
{
    out.failed = true;
    tell(what, err);
    end(2);
}

void flush()
{
    if (out.failed)
        return;
    relayifnowait();
    if (!writeout())
        fail(kWriteFailed, errno);
}

void write(const char *s, size_t n)
{
    if (n == 0)
        return;
    fwrite(s, 1, n, stdout);
    out.column0 = s[n - 1] == '\n';
}

void write(const char *s) { write(s, strlen(s)); }

void atlinestart() { out.column0 = true; }

void clear()
{
    if (out.display == Display::Screen) {
        sysclear();
        out.column0 = true;
    } else if (!out.column0) {
        write("\n");
    }
}

bool onterminal() { return out.display != Display::File; }

void start()
{
    out.display = sysscreen() ? Display::Screen : sysoutterm() ? Display::Terminal : Display::File;
    static char outbuf[65536]; // a whole screen, written at the next wait
    setvbuf(stdout, outbuf, _IOFBF, sizeof outbuf);
    // The only exit hook: what is left of the output goes out while the terminal still has the
    // modes it was written for, and then the terminal is put back.
    atexit(finish);
}

void plain()
{
    out.display = Display::File;
    out.column0 = true; // a fresh run
}

void echo(const char *s, size_t n)
{
    if (!onterminal()) {
        write(s, n);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const bool lineend = c == '\n' || (c == '\r' && i + 1 < n && s[i + 1] == '\n');
        if ((c < 0x20 && c != '\t' && !lineend) || c == 0x7f) {
            const char shown[2] = {'^', static_cast<char>(c ^ 0x40)};
            write(shown, 2);
        } else {
            write(s + i, 1);
        }
    }
}

bool tomemory(void (*fn)(const char *s, size_t n, void *ctx), void *ctx)
{
    route(Sink::Stdout); // what the old function is owed
    out.memory = fn;
    out.memoryctx = ctx;
    out.column0 = true;
    if (!fn)
        return true;
    fflush(stdout); // what was written before goes to standard output
    return route(Sink::Memory);
}

void onend(void (*endfn)(int status)) { out.endfn = endfn; }

} // namespace output
