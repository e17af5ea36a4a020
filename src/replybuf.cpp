// The reply buffer of the console and its checked output.
#include "replybuf.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "consys.h"

namespace replybuf {

State con;

namespace {

const char *const kWriteFailed = "cannot write output";

void tell(const char *what, int err)
{
    fprintf(stderr, "turbocalc: %s: %s\n", what, strerror(err ? err : EIO));
}

// Writes out what the output buffer holds; false when that, or an earlier write, failed.
bool written()
{
    errno = 0;
    return fflush(stdout) == 0 && !ferror(stdout);
}

// At exit, the output still in the buffer must reach its file too. Exit is under way, so a
// failure ends the process here.
void finish()
{
    if (con.failed || con.memory || written())
        return;
    tell(kWriteFailed, errno);
    _Exit(2);
}

} // namespace

[[noreturn]] void end(int status)
{
    if (con.endfn)
        con.endfn(status);
    exit(status);
}

// A failed read or write: says why on stderr and ends the run with status 2.
[[noreturn]] void fail(const char *what, int err)
{
    con.failed = true;
    tell(what, err);
    end(2);
}

void flush()
{
    if (!con.failed && !written())
        fail(kWriteFailed, errno);
}

void out(const char *s, size_t n)
{
    if (n == 0)
        return;
    fwrite(s, 1, n, stdout);
    con.column0 = s[n - 1] == '\n';
}

void out(const char *s) { out(s, strlen(s)); }

void setup()
{
    if (con.input != Input::Unset)
        return;
    con.input = sysinteractive() ? Input::Terminal : Input::Script;
    con.screen = sysscreen();
    con.caret = con.input == Input::Script && sysoutterm();
    static char outbuf[65536]; // a whole screen, written at the next wait
    setvbuf(stdout, outbuf, _IOFBF, sizeof outbuf);
    sysstart();
    // Registered after the face's own exit hook, so run before it: what is left of the output
    // goes out while the terminal still has the modes it was written for.
    atexit(finish);
}

[[noreturn]] void inputended()
{
    out("\n");
    flush();
    if (con.input == Input::Script && !con.memory && con.waiting) {
        const char *p = con.waiting;
        while (*p == '\n')
            ++p;
        fprintf(stderr, "turbocalc: input ended at \"%s\"\n", p);
    }
    end(1);
}

// Reads more input behind what the buffer holds (moving it to the front first); false at the
// end of the input. A line the input ends without ends all the same.
bool more()
{
    if (con.ended)
        return false;
    if (con.pos > 0) {
        memmove(con.buf, con.buf + con.pos, con.len - con.pos);
        con.len -= con.pos;
        con.echoed = con.echoed > con.pos ? con.echoed - con.pos : 0;
        con.pos = 0;
    }
    flush();
    const size_t room = kCap - 1 - con.len; // one byte kept for a line end
    long n = 0;
    if (con.memory) {
        n = static_cast<long>(con.memsize < room ? con.memsize : room);
        memcpy(con.buf + con.len, con.memdata, static_cast<size_t>(n));
        con.memdata += n;
        con.memsize -= static_cast<size_t>(n);
    } else {
        n = sysread(con.buf + con.len, room);
    }
    if (n < 0)
        fail("cannot read input", errno);
    const bool open = con.len > con.pos && con.buf[con.len - 1] != '\n';
    if (n == 0) {
        con.ended = true;
        if (open)
            con.buf[con.len++] = '\n';
        else if (con.echoopen)
            out("\n");
        con.echoopen = false;
        return open;
    }
    con.len += static_cast<size_t>(n);
    // A terminal hands over a line at a time; one without its end was cut short by Ctrl-D.
    if (con.input == Input::Terminal) {
        if (con.buf[con.len - 1] != '\n') {
            con.buf[con.len++] = '\n';
            out("\n");
        } else {
            con.column0 = true; // the terminal echoed the Enter
        }
    }
    return true;
}

// Whether the byte k places past pos is in the buffer, reading for it if need be.
bool have(size_t k)
{
    while (con.pos + k >= con.len)
        if (con.len - con.pos >= kCap - 1 || !more())
            return false;
    return true;
}

bool lineend(size_t from, size_t &to)
{
    const void *nl = memchr(con.buf + from, '\n', con.len - from);
    to = nl ? static_cast<size_t>(static_cast<const char *>(nl) - con.buf) + 1 : con.len;
    return nl != nullptr;
}

void echo(const char *s, size_t n)
{
    if (!con.caret) {
        out(s, n);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const bool lineend = c == '\n' || (c == '\r' && i + 1 < n && s[i + 1] == '\n');
        if ((c < 0x20 && c != '\t' && !lineend) || c == 0x7f) {
            const char shown[2] = {'^', static_cast<char>(c ^ 0x40)};
            out(shown, 2);
        } else {
            out(s + i, 1);
        }
    }
}

// From a file or pipe, shows the line the number read is in as far as it has not been shown:
// the whole line, unless it is longer than the buffer; then each part as it is read.
void touch()
{
    if (con.input != Input::Script || (con.echoed > con.pos && con.buf[con.echoed - 1] == '\n'))
        return; // no echo, or the line is shown to its end
    // A line starting: read on to its end, so that it is shown at once, as it was typed.
    size_t to = 0;
    while (!con.echoopen && !lineend(con.echoed, to) && con.len - con.pos < kCap - 1 && more()) {
    }
    lineend(con.echoed, to); // more() may have moved the bytes
    if (to > con.echoed) {
        echo(con.buf + con.echoed, to - con.echoed);
        con.echoopen = con.buf[to - 1] != '\n';
        con.echoed = to;
    }
}

// Passes over the rest of the line at pos, its line end included, whatever its length.
void dropline()
{
    for (;;) {
        touch();
        size_t to = 0;
        const bool whole = lineend(con.pos, to);
        con.pos = to;
        if (whole || !more())
            break;
    }
    con.lineopen = false;
}

// Takes bytes [k, k + n) past pos out of the buffer.
void cut(size_t k, size_t n)
{
    char *at = con.buf + con.pos + k;
    memmove(at, at + n, con.len - (con.pos + k + n));
    con.len -= n;
}

} // namespace replybuf
