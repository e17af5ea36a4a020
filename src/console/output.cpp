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
    bool column0 = true;  // the output stands at the start of a line
    bool failed = false;  // a read or write failed and the run is ending: write nothing more
    bool started = false; // start() has run
    // Output to memory (the companions and the tests): each piece written goes to sink.
    void (*sink)(const char *s, size_t n, void *ctx) = nullptr;
    void *sinkctx = nullptr;
    bool captured = false; // standard output is the face's capture, drained into sink
    // Without a sink: standard output does not wait for its reader, so it is captured, and
    // drained into it here, waiting whenever it cannot take more.
    bool guarded = false;
    void (*endfn)(int) = nullptr; // in place of exit, for tests and the companions
} out;

const char *const kWriteFailed = "cannot write output";

void tell(const char *what, int err)
{
    fprintf(stderr, "turbocalc: %s: %s\n", what, strerror(err ? err : EIO));
}

// What the capture holds now goes to the sink, or to standard output as it was; false when
// that write failed.
bool drain()
{
    char buf[4096];
    long n = 0;
    while ((n = sysdrain(buf, sizeof buf)) > 0) {
        if (out.sink)
            out.sink(buf, static_cast<size_t>(n), out.sinkctx);
        else if (sysput(buf, static_cast<size_t>(n)) < 0)
            return false;
    }
    return true;
}

// Writes out what the output buffer holds; false when that, or an earlier write, failed.
bool written()
{
    if (!out.captured && sysnowait()) // what the buffer holds goes through the capture too
        out.guarded = out.captured = syscapture();
    errno = 0;
    return fflush(stdout) == 0 && !ferror(stdout) && (!out.captured || drain());
}

// At exit: the output still in the buffer must reach its file too, and then the terminal is
// put back. Exit is under way, so a failure ends the process here, the terminal put back first.
void finish()
{
    if (!out.failed && !out.sink && !written()) {
        const int err = errno;
        sysrestore();
        tell(kWriteFailed, err);
        _Exit(2);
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

void start(bool screen)
{
    out.screen = screen;
    if (out.started)
        return;
    out.started = true;
    static char outbuf[65536]; // a whole screen, written at the next wait
    setvbuf(stdout, outbuf, _IOFBF, sizeof outbuf);
    // The only exit hook: what is left of the output goes out while the terminal still has the
    // modes it was written for, and then the terminal is put back.
    atexit(finish);
}

void plain()
{
    out.screen = false;
    out.column0 = true; // a fresh run
}

void echo(const char *s, size_t n, bool caret)
{
    if (!caret) {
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
        out.captured = out.guarded = false;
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
