// Checked output: printf's buffer written out just before each wait, every failure told, and
// every way out of the run.
#include "output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "consys.h"

namespace output {

namespace {

// Where the output goes and how it shows.
struct State {
    bool screen = false;  // the clear blanks a screen
    bool caret = false;   // echo control characters as ^X (replies from a file to a terminal)
    bool column0 = true;  // the output stands at the start of a line
    bool failed = false;  // a read or write failed and the run is ending: write nothing more
    bool started = false; // start() has run
    // Output to memory (the companions and the tests): each piece written goes to sink.
    void (*sink)(const char *s, size_t n, void *ctx) = nullptr;
    void *sinkctx = nullptr;
    bool captured = false;        // standard output is the face's capture, drained into sink
    void (*endfn)(int) = nullptr; // in place of exit, for tests and the companions
} out;

const char *const kWriteFailed = "cannot write output";

void tell(const char *what, int err)
{
    fprintf(stderr, "turbocalc: %s: %s\n", what, strerror(err ? err : EIO));
}

// Output to memory: what the capture holds now goes to the sink.
void drain()
{
    char buf[4096];
    long n = 0;
    while ((n = sysdrain(buf, sizeof buf)) > 0)
        out.sink(buf, static_cast<size_t>(n), out.sinkctx);
}

// Writes out what the output buffer holds; false when that, or an earlier write, failed.
bool written()
{
    errno = 0;
    const bool ok = fflush(stdout) == 0 && !ferror(stdout);
    if (ok && out.captured)
        drain();
    return ok;
}

// At exit, the output still in the buffer must reach its file too. Exit is under way, so a
// failure ends the process here.
void finish()
{
    if (out.failed || out.sink || written())
        return;
    tell(kWriteFailed, errno);
    _Exit(2);
}

} // namespace

[[noreturn]] void end(int status)
{
    if (out.endfn)
        out.endfn(status);
    exit(status);
}

[[noreturn]] void fail(const char *what, int err)
{
    out.failed = true;
    tell(what, err);
    end(2);
}

void flush()
{
    if (!out.failed && !written())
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
    if (out.screen) {
        sysclear();
        out.column0 = true;
    } else if (!out.column0) {
        write("\n");
    }
}

void start(bool screen, bool caret)
{
    out.screen = screen;
    out.caret = caret;
    if (out.started)
        return;
    out.started = true;
    static char outbuf[65536]; // a whole screen, written at the next wait
    setvbuf(stdout, outbuf, _IOFBF, sizeof outbuf);
    // Registered after the face's own exit hook, so run before it: what is left of the output
    // goes out while the terminal still has the modes it was written for.
    atexit(finish);
}

void plain() { out.screen = out.caret = false; }

void echo(const char *s, size_t n)
{
    if (!out.caret) {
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

bool capture(void (*sink)(const char *s, size_t n, void *ctx), void *ctx)
{
    if (out.captured) {
        flush(); // what the old sink is owed
        sysrelease();
        out.captured = false;
    }
    out.sink = sink;
    out.sinkctx = ctx;
    out.column0 = true;
    if (sink) {
        fflush(stdout);
        if (!syscapture())
            return false;
        out.captured = true;
    }
    return true;
}

void onend(void (*endfn)(int status)) { out.endfn = endfn; }

} // namespace output
