// The reply buffer and its sources: the terminal, a file descriptor, memory.
#include "replies.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "consys.h"
#include "output.h"

namespace replies {

State con;

using output::out;

bool scripted() { return con.source != Source::Terminal; }

void setup()
{
    if (con.source != Source::Unset)
        return;
    con.source = sysinteractive() ? Source::Terminal : Source::Fd;
    sysstart();
    output::start(sysscreen(), con.source == Source::Fd && sysoutterm());
}

[[noreturn]] void inputended()
{
    output::write("\n");
    output::flush();
    if (con.source == Source::Fd && con.waiting) {
        const char *p = con.waiting;
        while (*p == '\n')
            ++p;
        fprintf(stderr, "turbocalc: input ended at \"%s\"\n", p);
    }
    output::end(1);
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
    output::flush();
    const size_t room = kCap - 1 - con.len; // one byte kept for a line end
    long n = 0;
    if (con.source == Source::Memory) {
        n = static_cast<long>(con.pull(con.buf + con.len, room, con.pullctx));
    } else {
        n = sysread(con.buf + con.len, room);
    }
    if (n < 0)
        output::fail("cannot read input", errno);
    const bool open = con.len > con.pos && con.buf[con.len - 1] != '\n';
    if (n == 0) {
        con.ended = true;
        if (open)
            con.buf[con.len++] = '\n';
        else if (con.echoopen)
            output::write("\n");
        con.echoopen = false;
        return open;
    }
    con.len += static_cast<size_t>(n);
    // A terminal hands over a line at a time; one without its end was cut short by Ctrl-D.
    if (con.source == Source::Terminal) {
        if (con.buf[con.len - 1] != '\n') {
            con.buf[con.len++] = '\n';
            output::write("\n");
        } else {
            out.column0 = true; // the terminal echoed the Enter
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

// From a file or pipe, shows the line the number read is in as far as it has not been shown:
// the whole line, unless it is longer than the buffer; then each part as it is read.
void touch()
{
    if (!scripted() || (con.echoed > con.pos && con.buf[con.echoed - 1] == '\n'))
        return; // no echo, or the line is shown to its end
    // A line starting: read on to its end, so that it is shown at once, as it was typed.
    size_t to = 0;
    while (!con.echoopen && !lineend(con.echoed, to) && con.len - con.pos < kCap - 1 && more()) {
    }
    lineend(con.echoed, to); // more() may have moved the bytes
    if (to > con.echoed) {
        output::echo(con.buf + con.echoed, to - con.echoed);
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

} // namespace replies
