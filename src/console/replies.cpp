// The reply buffer: what comes from its source (the terminal, a file descriptor, memory; read
// by source.cpp) settled into lines, what a number read reaches of it, and its echo. The key
// reads are keys.cpp's.
//
// At a terminal the buffer holds two kinds of bytes: lines the terminal has read in line mode
// (edited and shown by it), and keys typed while a key was awaited, handed over as typed
// ("ahead": no line editing done, nothing shown). Typed-ahead bytes that a number read reaches
// are edited here a line at a time, as the terminal would have edited them, and shown when the
// number read shows its line; a key read takes them as they are.
#include "console/replies.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "console/consys.h"
#include "console/numbers.h"
#include "console/output.h"
#include "console/replystate.h"

namespace replies::state {

State con;

namespace {

// An index into the buffer, after the bytes before i0 moved down by n (i0 <= i) or were taken
// out from i0 (i inside them goes to i0).
void shiftdown(size_t &i, size_t i0, size_t n)
{
    if (i == kNowhere || i < i0)
        return;
    i = i >= i0 + n ? i - n : i0;
}

void shiftall(size_t i0, size_t n)
{
    for (size_t *i : {&con.echoed, &con.aheadfrom, &con.raw, &con.aheadto})
        shiftdown(*i, i0, n);
    if (con.cutend != kNowhere && con.cutend >= i0 && con.cutend < i0 + n)
        con.cutend = kNowhere; // its line end was taken out
    shiftdown(con.cutend, i0, n);
}

} // namespace

void cut(size_t i, size_t n)
{
    memmove(con.buf + i, con.buf + i + n, con.len - (i + n));
    con.len -= n;
    shiftall(i, n);
}

void compact()
{
    if (con.pos == 0)
        return;
    cut(0, con.pos);
    con.pos = 0;
}

namespace {

// The source has ended: a last line without its line end gets one, which shows with the line.
// Whether that made a line.
bool closelast()
{
    con.ended = true;
    const bool open = con.len > con.pos && con.buf[con.len - 1] != '\n';
    if (open)
        con.buf[con.len++] = '\n';
    return open;
}

// From a file, the source has ended with nothing left to show: a line shown without its end
// (all of it taken or dropped already) ends in the output.
void closeecho()
{
    if (con.echoopen)
        output::write("\n");
    con.echoopen = false;
}

// From a file or memory: each line end is made a line feed alone, as it is echoed: a CR LF
// pair, and a carriage return that no line feed follows. The bytes read from `from` on are
// looked at. A carriage return that ends what was read ends its line at once (a co-process may
// wait for the next prompt before it sends more), and a line feed that comes first in the next
// read is its pair.
void lonereturns(size_t from)
{
    size_t r = from, w = from;
    if (con.crlast && r < con.len && con.buf[r] == '\n')
        ++r;
    con.crlast = false;
    for (; r < con.len; ++r) {
        char c = con.buf[r];
        if (c == '\r') {
            c = '\n';
            if (r + 1 == con.len)
                con.crlast = true;
            else if (con.buf[r + 1] == '\n')
                ++r;
        }
        con.buf[w++] = c;
    }
    con.len = w; // no index points past from: the bytes from there on were just read
}

} // namespace

void fromterminal(size_t at, size_t n, bool typedahead)
{
    if (typedahead) {
        if (con.aheadto != at) // an earlier run of them is used up
            con.aheadfrom = con.raw = at;
        con.aheadto = at + n;
        return;
    }
    // The terminal has shown what it read in line mode. A line without its end was cut short
    // by Ctrl-D; one that fills the terminal's line (kLongest - 1 characters) may have lost
    // its end there.
    const bool whole = con.buf[con.len - 1] == '\n';
    if (!whole)
        con.buf[con.len++] = '\n';
    if (n - (whole ? 1 : 0) >= kLongest - 1)
        con.cutend = con.len - 1;
}

namespace {

// What the terminal showed of a line it read in line mode at a wait: its Enter put the cursor
// at the start of a line, while a line that Ctrl-D handed over shows no line end, so one is
// written.
void terminalechoed(bool whole)
{
    if (whole)
        output::atlinestart();
    else
        output::write("\n");
}

// From a file or memory: a UTF-8 byte-order mark at the very start of the input (what Notepad
// writes) is passed over. While the bytes read so far are the start of one, more are read first,
// so that no read takes a part of it as a reply.
void passmark()
{
    static const char kMark[] = "\xEF\xBB\xBF";
    while (!con.begun) {
        const size_t have = con.len - con.pos;
        const size_t k = have < 3 ? have : 3;
        if (memcmp(con.buf + con.pos, kMark, k) != 0) {
            con.begun = true;
        } else if (k == 3) {
            cut(con.pos, 3);
            con.begun = true;
        } else {
            bool typedahead = false;
            const size_t at = con.len;
            const long n = fetch(con.buf + at, room(), true, typedahead);
            if (n <= 0) { // the input ended inside it: what came is the input
                con.begun = true;
                return;
            }
            con.len += static_cast<size_t>(n);
            lonereturns(at);
        }
    }
}

} // namespace

// As much as there is room for; what came is settled: from a file its line ends, at a terminal
// what kind of bytes they are and what the terminal showed of them.
bool readmore(bool wait)
{
    if (con.ended || full())
        return false;
    compact();
    const size_t at = con.len;
    bool typedahead = false;
    const long n = fetch(con.buf + at, room(), wait, typedahead);
    if (n == kNone)
        return false;
    if (n == 0) {
        const bool added = closelast();
        if (!added)
            closeecho();
        return added;
    }
    con.len += static_cast<size_t>(n);
    if (!terminal()) {
        lonereturns(at);
        passmark();
        return true;
    }
    const bool whole = con.buf[con.len - 1] == '\n';
    fromterminal(at, static_cast<size_t>(n), typedahead);
    if (!typedahead && wait)
        terminalechoed(whole);
    return true;
}

namespace {

// Edits the typed-ahead line at raw as the terminal would have in line mode: a carriage return
// or line feed ends it, the erase character takes back a character, the kill character the
// line, and the end-of-file character hands the line over (at the start of a line: the end
// of the input, and the bytes behind it are dropped).
void editahead()
{
    const size_t start = con.raw;
    size_t w = start, r = start;
    bool ended = false;
    while (r < con.aheadto) {
        const unsigned char c = static_cast<unsigned char>(con.buf[r++]);
        const LineChar role = syslinechar(c);
        if (c == '\r' || c == '\n') {
            con.buf[w++] = '\n';
            break;
        }
        if (role == LineChar::Eof) {
            if (w == start) {
                ended = true;
                break;
            }
            con.buf[w++] = '\n';
            break;
        }
        if (role == LineChar::Erase) {
            while (w > start && (static_cast<unsigned char>(con.buf[w - 1]) & 0xc0) == 0x80)
                --w; // a whole UTF-8 character
            if (w > start)
                --w;
            continue;
        }
        if (role == LineChar::Kill) {
            w = start;
            continue;
        }
        con.buf[w++] = static_cast<char>(c);
    }
    if (ended) {
        con.len = con.aheadto = con.raw = w;
        con.ended = true;
        return;
    }
    const size_t gone = r - w;
    memmove(con.buf + w, con.buf + r, con.len - r);
    con.len -= gone;
    con.aheadto -= gone;
    if (con.cutend != kNowhere && con.cutend >= r)
        con.cutend -= gone;
    con.raw = w;
}

// Typed-ahead bytes are edited a line at a time, up to the line that byte k past the read point
// is in.
void editupto(size_t k)
{
    while (con.raw < con.aheadto && con.pos + k >= con.raw)
        editahead();
}

} // namespace

bool lineend(size_t from, size_t &to)
{
    const void *nl = memchr(con.buf + from, '\n', con.len - from);
    to = nl ? static_cast<size_t>(static_cast<const char *>(nl) - con.buf) + 1 : con.len;
    return nl != nullptr;
}

bool passblanks(size_t upto)
{
    size_t k = con.pos;
    while (k < upto && con.buf[k] != '\n' && isspc(con.buf[k]))
        ++k;
    const bool any = k > con.pos;
    con.pos = k;
    return any;
}

} // namespace replies::state

namespace replies {

using namespace state;

namespace {

// At a terminal, when the output goes to it: shows the typed-ahead part of the line at the read
// point, as far as it is edited. (The terminal showed the rest as it read it.)
void showtyped()
{
    if (!output::onterminal())
        return; // the terminal's echo goes to the terminal, not where the output goes
    size_t to = 0;
    lineend(con.pos, to);
    size_t from = con.echoed > con.aheadfrom ? con.echoed : con.aheadfrom;
    from = from > con.pos ? from : con.pos;
    to = to < con.raw ? to : con.raw;
    if (to > from) {
        output::echo(con.buf + from, to - from);
        con.echoed = to;
    }
}

// From a file: echoes what the buffer holds of the line at the read point beyond what is shown.
// Whether its line end is shown.
bool echoheld()
{
    // Shown so far is part of the line at the read point, and only its last byte can be its
    // line end: the search goes on from there.
    const size_t from = con.echoed > con.pos ? con.echoed : con.pos;
    size_t end = from;
    const bool whole = (from > con.pos && con.buf[from - 1] == '\n') || lineend(from, end);
    if (end > from) {
        output::echo(con.buf + from, end - from);
        con.echoed = end;
        con.echoopen = !whole;
    }
    return whole;
}

// From a file: shows the line at the read point as far as not shown, read on to its end, so
// that all of it shows before the next prompt (a line longer than the buffer as far as the
// buffer can hold it).
void showscript()
{
    while (!echoheld() && !con.ended) {
        // The line goes on beyond the buffer. Past a number read's end, the blanks already
        // shown can go (the next number read would pass over them, and a key read drops the
        // line's rest), to make room for the rest of the line.
        if (full() && !(con.lineopen && passblanks(con.echoed)))
            return; // shown as far as it is read; the rest when it is
        if (!readmore())
            return;
    }
}

} // namespace

bool scripted() { return con.source != Source::Terminal; }

void setup()
{
    if (con.source != Source::Unset)
        return;
    con.source = sysinteractive() ? Source::Terminal : Source::Fd;
    sysstart();
    output::start();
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

bool reach(size_t k)
{
    for (;;) {
        editupto(k); // typed-ahead bytes a number read reaches are edited first
        if (con.pos + k < con.len)
            return true;
        if (!readmore())
            return false;
    }
}

const char *ahead() { return con.buf + con.pos; }

size_t held()
{
    const size_t end = con.raw < con.aheadto ? con.raw : con.len; // typed-ahead bytes: edited
    return end > con.pos ? end - con.pos : 0;
}

void take(size_t n)
{
    for (size_t i = 0; i < n; ++i) {         // a line end closes the line, anything else but white
        const char c = con.buf[con.pos + i]; // space opens it
        if (c == '\n')
            con.lineopen = false;
        else if (!isspc(c))
            con.lineopen = true;
    }
    con.pos += n;
}

bool lineopen() { return con.lineopen; }

bool cutshort(size_t k) { return terminal() && con.pos + k == con.cutend; }

void showline()
{
    if (terminal())
        showtyped();
    else
        showscript();
}

void dropline()
{
    for (;;) {
        if (scripted())
            showline();
        editupto(0);
        size_t to = 0;
        const bool whole = lineend(con.pos, to);
        con.pos = to;
        if (whole || !readmore())
            break;
    }
    con.lineopen = false;
}

} // namespace replies
