// The key reads: a keystroke from a file (the first of its own line) or from the terminal (one
// typed ahead, or the next one typed), taken out of the reply buffer past the line a number
// read is in.
#include <cerrno>
#include <cstring>

#include "console/consys.h"
#include "console/numbers.h"
#include "console/output.h"
#include "console/replies.h"
#include "console/replystate.h"

namespace replies {

using namespace state;

namespace {

// Bytes typed while a key was awaited, read by the key read itself: they go behind what the
// buffer holds, as the terminal would hand them over.
void pushahead(const char *s, size_t n)
{
    if (n > room())
        return; // cannot be: the buffer held no more than a line's leftover
    compact();
    memcpy(con.buf + con.len, s, n);
    fromterminal(con.len, n, true);
    con.len += n;
}

// Where the key's bytes begin, counted from pos: past the line a number read is in, which stays
// for the next number read. When that leftover is too long to keep beside a key, its white
// space at the read point goes first (once shown: the next number read would pass over it),
// so that the outcome does not hang on the blanks' count; what is still too long is dropped.
// From a file the leftover is read on to its line end (and shown) to tell its length.
size_t keystart()
{
    if (!con.lineopen)
        return 0;
    for (;;) {
        size_t to = 0;
        const bool found = lineend(con.pos, to);
        if (found && to - con.pos + kKeyMost <= kHold)
            return to - con.pos;
        if (!found && scripted() && readmore())
            continue;
        if (scripted())
            showline();
        if (!passblanks(scripted() ? con.echoed : con.len)) {
            dropline();
            return 0;
        }
    }
}

// The key from a file or pipe: the first keystroke of its line; the rest of the line is
// dropped, whatever its length.
size_t scriptkey(unsigned char *b)
{
    const size_t k = keystart();
    if (!reach(k))
        return 0;
    // reach() may move the buffer's bytes, so the key is looked at afresh after each call.
    auto key = [k] { return reinterpret_cast<const unsigned char *>(con.buf + con.pos + k); };
    size_t n = 1;
    while (key()[0] != '\n' && n < kKeyMost && keymore(key(), n) && reach(k + n) &&
           key()[n] != '\n')
        ++n;
    n = keylen(key(), n);
    if (key()[0] == '\n')
        b[0] = '\r';
    else
        memcpy(b, key(), n);
    for (;;) { // the rest of the key's line
        size_t to = 0;
        const bool whole = lineend(con.pos + k, to);
        cut(con.pos + k, to - (con.pos + k));
        if (whole || !reach(k))
            break;
    }
    return n;
}

// At a terminal, the keystroke the buffer holds at `at` (typed ahead, in line mode or while the
// last key was awaited): its bytes into b and out of the buffer. Returns its length, 0 for a
// Ctrl-D typed ahead, which ends the input here too.
size_t heldkey(size_t at, unsigned char *b)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(con.buf + at);
    const bool astyped = at >= con.raw && at < con.aheadto;
    if (astyped && syslinechar(p[0]) == LineChar::Eof)
        return 0;
    size_t n = 1; // the whole keystroke; of one longer than kKeyMost, the rest is dropped
    while (keymore(p, n) && at + n < con.len)
        ++n;
    n = keylen(p, n);
    const size_t kept = n < kKeyMost ? n : kKeyMost;
    memcpy(b, p, kept);
    if (!astyped && b[0] == '\n')
        b[0] = '\r'; // a line's Enter, as the terminal turned it into a line end
    cut(at, n);
    return kept;
}

// At a terminal, waits for the next keystroke, once the output so far is written: its bytes
// into b. Returns its length, 0 at the end of the input; a failed read ends the run.
size_t typedkey(unsigned char *b)
{
    output::flush();
    const long got = syskey(b, kKeyMost);
    if (got == -2)
        output::fail("cannot read input", errno);
    if (got < 0)
        return 0;
    // A byte read behind the key that is no part of it (one that broke a character) is the
    // first key typed ahead.
    const size_t n = keylen(b, static_cast<size_t>(got));
    if (n < static_cast<size_t>(got))
        pushahead(reinterpret_cast<const char *>(b + n), static_cast<size_t>(got) - n);
    return n;
}

// The key at a terminal: one typed ahead (in line mode, or while the last key was awaited),
// or else the next one typed.
size_t terminalkey(unsigned char *b)
{
    size_t k = keystart();
    if (con.pos + k >= con.len) {
        while (readmore(false)) { // lines typed ahead in line mode, or a Ctrl-D
        }
        k = keystart();
    }
    if (con.pos + k < con.len)
        return heldkey(con.pos + k, b);
    return con.ended ? 0 : typedkey(b);
}

} // namespace

size_t key(unsigned char *b) { return scripted() ? scriptkey(b) : terminalkey(b); }

} // namespace replies
