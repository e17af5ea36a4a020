// The reply buffer and its sources: the terminal, a file descriptor, memory.
#include "replies.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "consys.h"
#include "numbers.h"
#include "output.h"

namespace replies {

namespace {

enum class Source { Unset, Terminal, Fd, Memory };

// The whole reading state, so that a reset (frommemory) cannot miss a part of it.
struct State {
    Source source = Source::Unset;
    // A source in memory: fills buf with at most room bytes, returns how many, 0 at its end.
    size_t (*pull)(char *buf, size_t room, void *ctx) = nullptr;
    void *pullctx = nullptr;
    bool ended = false; // the source has ended

    // Bytes read and not yet used are buf[pos, len). The number reads take them in order. A key
    // is the first keystroke (a file: the first line) after the line a number read is in.
    char buf[kCap];
    size_t pos = 0, len = 0;
    bool lineopen = false;         // a number read ended inside the line at pos
    size_t echoed = 0;             // from a file: buf[pos, echoed) is shown already
    bool echoopen = false;         // what was echoed last did not end its line
    const char *waiting = nullptr; // the prompt of the wait now, for the message at its end
};

State con;

// The buffer holds as much as it can: one byte is kept for the line end that closes a last line.
bool full() { return con.len - con.pos >= kCap - 1; }

// Moves the unused bytes to the front of the buffer.
void compact()
{
    if (con.pos == 0)
        return;
    memmove(con.buf, con.buf + con.pos, con.len - con.pos);
    con.len -= con.pos;
    con.echoed = con.echoed > con.pos ? con.echoed - con.pos : 0;
    con.pos = 0;
}

// One read of the source into the free end of the buffer: its count, 0 at the end, -1 on an
// error. The output so far is written first, so that what is read may answer it.
long readsource()
{
    output::flush();
    const size_t room = kCap - 1 - con.len;
    if (con.source == Source::Memory)
        return static_cast<long>(con.pull(con.buf + con.len, room, con.pullctx));
    return sysread(con.buf + con.len, room);
}

// The source has ended: a last line without its line end gets one. Whether that made a line.
bool closelast()
{
    con.ended = true;
    const bool open = con.len > con.pos && con.buf[con.len - 1] != '\n';
    if (open)
        con.buf[con.len++] = '\n';
    else if (con.echoopen)
        output::write("\n");
    con.echoopen = false;
    return open;
}

// Reads more input behind what the buffer holds; false at the end of the input.
bool more()
{
    if (con.ended)
        return false;
    compact();
    const long n = readsource();
    if (n < 0)
        output::fail("cannot read input", errno);
    if (n == 0)
        return closelast();
    con.len += static_cast<size_t>(n);
    // A terminal hands over a line at a time; one without its end was cut short by Ctrl-D.
    if (con.source == Source::Terminal) {
        if (con.buf[con.len - 1] != '\n') {
            con.buf[con.len++] = '\n';
            output::write("\n");
        } else {
            output::atlinestart(); // the terminal echoed the Enter
        }
    }
    return true;
}

// Whether the buffer holds a "\n" from there on; to gets the index past it, or len.
bool lineend(size_t from, size_t &to)
{
    const void *nl = memchr(con.buf + from, '\n', con.len - from);
    to = nl ? static_cast<size_t>(static_cast<const char *>(nl) - con.buf) + 1 : con.len;
    return nl != nullptr;
}

// Takes bytes [k, k + n) past pos out of the buffer.
void cut(size_t k, size_t n)
{
    char *at = con.buf + con.pos + k;
    memmove(at, at + n, con.len - (con.pos + k + n));
    con.len -= n;
}

// Where the key's bytes begin, counted from pos: past the line a number read is in. From a
// file, a leftover too long for the buffer is dropped.
size_t keystart()
{
    if (!con.lineopen)
        return 0;
    size_t to = 0;
    bool found = lineend(con.pos, to);
    while (!found && scripted() && !full() && more())
        found = lineend(con.pos, to);
    if (!found) {
        dropline();
        return 0;
    }
    return to - con.pos;
}

// The key from a file or pipe: the first keystroke of its line; the rest of the line is
// dropped, whatever its length.
size_t scriptkey(unsigned char *b)
{
    const size_t k = keystart();
    if (!have(k))
        return 0;
    // have() may move the buffer's bytes, so the key is looked at afresh after each call.
    auto key = [k] { return reinterpret_cast<const unsigned char *>(con.buf + con.pos + k); };
    size_t n = 1;
    while (key()[0] != '\n' && n < kKeyMost && keymore(key(), n) && have(k + n) && key()[n] != '\n')
        ++n;
    if (key()[0] == '\n')
        b[0] = '\r';
    else
        memcpy(b, key(), n);
    for (;;) { // the rest of the key's line
        size_t to = 0;
        const bool whole = lineend(con.pos + k, to);
        cut(k, to - (con.pos + k));
        if (whole || !have(k))
            break;
    }
    return n;
}

// The key at a terminal: one typed ahead and already in the buffer, or the next one typed.
size_t terminalkey(unsigned char *b)
{
    const size_t k = keystart();
    if (con.pos + k < con.len) {
        const unsigned char *at = reinterpret_cast<const unsigned char *>(con.buf + con.pos + k);
        size_t n = 1;
        while (n < kKeyMost && keymore(at, n) && con.pos + k + n < con.len)
            ++n;
        memcpy(b, at, n);
        cut(k, n);
        return n;
    }
    output::flush();
    const long n = syskey(b, kKeyMost);
    if (n == -2)
        output::fail("cannot read input", errno);
    return n < 0 ? 0 : static_cast<size_t>(n);
}

} // namespace

bool scripted() { return con.source != Source::Terminal; }

void setup()
{
    if (con.source != Source::Unset)
        return;
    con.source = sysinteractive() ? Source::Terminal : Source::Fd;
    sysstart();
    output::start(sysscreen(), con.source == Source::Fd && sysoutterm());
}

void frommemory(size_t (*pull)(char *buf, size_t room, void *ctx), void *ctx)
{
    con = State();
    con.source = Source::Memory;
    con.pull = pull;
    con.pullctx = ctx;
}

void waiting(const char *prompt) { con.waiting = prompt; }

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

bool have(size_t k)
{
    while (con.pos + k >= con.len)
        if (full() || !more())
            return false;
    return true;
}

const char *ahead() { return con.buf + con.pos; }

void take(size_t n)
{
    for (size_t i = 0; i < n;
         ++i) { // a line end closes the line, anything but white space opens it
        const char c = con.buf[con.pos + i];
        if (c == '\n')
            con.lineopen = false;
        else if (!isspc(c))
            con.lineopen = true;
    }
    con.pos += n;
}

bool lineopen() { return con.lineopen; }

// From a file or pipe, shows the line the number read is in as far as it has not been shown:
// the whole line, unless it is longer than the buffer; then each part as it is read.
void show()
{
    if (!scripted() || (con.echoed > con.pos && con.buf[con.echoed - 1] == '\n'))
        return; // no echo, or the line is shown to its end
    // A line starting: read on to its end, so that it is shown at once, as it was typed.
    size_t to = 0;
    while (!con.echoopen && !lineend(con.echoed, to) && !full() && more()) {
    }
    lineend(con.echoed, to); // more() may have moved the bytes
    if (to > con.echoed) {
        output::echo(con.buf + con.echoed, to - con.echoed);
        con.echoopen = con.buf[to - 1] != '\n';
        con.echoed = to;
    }
}

void dropline()
{
    for (;;) {
        show();
        size_t to = 0;
        const bool whole = lineend(con.pos, to);
        con.pos = to;
        if (whole || !more())
            break;
    }
    con.lineopen = false;
}

size_t key(unsigned char *b) { return scripted() ? scriptkey(b) : terminalkey(b); }

} // namespace replies
