// The reply buffer and its sources: the terminal, a file descriptor, memory.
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

namespace replies {

namespace {

enum class Source { Unset, Terminal, Fd, Memory };

constexpr size_t kNowhere = static_cast<size_t>(-1);

// The whole state of the reading (the terminal's modes are the face's, what shows the output is
// output.cpp's), so that a reset (frommemory) cannot miss a part of it.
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
    bool lineopen = false; // a number read ended inside the line at pos
    size_t echoed = 0;     // buf[pos, echoed) is shown already (a file: all; a terminal: ahead)
    bool echoopen = false; // from a file: what was echoed last did not end its line
    bool crlast = false;   // from a file: the last byte read was a carriage return, made a line end
    bool begun = false;    // from a file: its start is read, and a byte-order mark there passed
    // At a terminal: buf[aheadfrom, aheadto) are keys typed while a key was awaited; of them,
    // buf[aheadfrom, raw) are edited into lines, buf[raw, aheadto) are still as typed (raw
    // always stands at the start of a line).
    size_t aheadfrom = 0, raw = 0, aheadto = 0;
    size_t cutend = kNowhere;      // at a terminal: the line end of a line the terminal cut short
    const char *waiting = nullptr; // the prompt of the wait now, for the message at its end
};

State con;

bool terminal() { return con.source == Source::Terminal; }

// The most unused bytes the buffer holds: one byte is kept for the line end that closes a last
// line. Every test of how much the buffer can take is made against it.
constexpr size_t kHold = kCap - 1;

// How many more bytes the buffer can take behind the unused ones it holds.
size_t room()
{
    const size_t used = con.len - con.pos;
    return used < kHold ? kHold - used : 0;
}

bool full() { return room() == 0; }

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

// Takes bytes [i, i + n) out of the buffer.
void cut(size_t i, size_t n)
{
    memmove(con.buf + i, con.buf + i + n, con.len - (i + n));
    con.len -= n;
    shiftall(i, n);
}

// Moves the unused bytes to the front of the buffer.
void compact()
{
    if (con.pos == 0)
        return;
    cut(0, con.pos);
    con.pos = 0;
}

// The source has ended: a last line without its line end gets one, which shows with the line.
// Whether that made a line.
bool closelast()
{
    con.ended = true;
    const bool open = con.len > con.pos && con.buf[con.len - 1] != '\n';
    if (open && !terminal() && con.buf[con.len - 1] == '\r')
        con.buf[con.len - 1] = '\n'; // a carriage return left waiting ends the last line
    else if (open)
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

// From a file or memory, a carriage return that no line feed follows ends its line as one does;
// the bytes read from `from` on are looked at. One that ends what was read waits for the byte
// behind it while more is there to read (a file), but with nothing more there yet (a co-process
// that waits for the next prompt) it ends its line at once, and a line feed that comes first in the
// next read is its pair.
void lonereturns(size_t from)
{
    if (con.crlast && from < con.len && con.buf[from] == '\n')
        cut(from, 1);
    con.crlast = false;
    for (size_t i = from > con.pos ? from - 1 : from; i + 1 < con.len; ++i) // and one left waiting
        if (con.buf[i] == '\r' && con.buf[i + 1] != '\n')
            con.buf[i] = '\n';
    if (con.len > from && con.buf[con.len - 1] == '\r' &&
        (con.source == Source::Memory || !syspending())) {
        con.buf[con.len - 1] = '\n';
        con.crlast = true;
    }
}

// Bytes the terminal handed over at the end of the buffer, n of them from `at`.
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

// Reads bytes of the source into buf (at most n) once the output so far is written, since what
// comes may answer it. Returns their count, 0 at the end of the source, kNone when wait is false
// and nothing is there yet; typedahead tells keys a terminal had typed while a key was awaited.
// A failed read ends the run.
long fetch(char *buf, size_t n, bool wait, bool &typedahead)
{
    if (terminal())
        sysline();
    output::flush();
    typedahead = false;
    const long got = con.source == Source::Memory ? static_cast<long>(con.pull(buf, n, con.pullctx))
                                                  : sysread(buf, n, wait, &typedahead);
    if (got < 0 && got != kNone)
        output::fail("cannot read input", errno);
    return got;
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

// Reads more of the source behind what the buffer holds, as much as there is room for, and
// settles what came: from a file its lone carriage returns, at a terminal what kind of bytes
// they are and what the terminal showed of them. Whether the buffer holds more now: false when
// the buffer is full, when the input has ended (unless that gave a last line its line end), or,
// with wait false, when nothing is there yet (at a terminal: no line typed ahead).
bool readmore(bool wait = true)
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

// Whether the buffer holds a "\n" from there on; to gets the index past it, or len.
bool lineend(size_t from, size_t &to)
{
    const void *nl = memchr(con.buf + from, '\n', con.len - from);
    to = nl ? static_cast<size_t>(static_cast<const char *>(nl) - con.buf) + 1 : con.len;
    return nl != nullptr;
}

// Moves the read point over the white space at it, as far as its line and buf[0, upto) go.
// Whether there was any.
bool passblanks(size_t upto)
{
    size_t k = con.pos;
    while (k < upto && con.buf[k] != '\n' && isspc(con.buf[k]))
        ++k;
    const bool any = k > con.pos;
    con.pos = k;
    return any;
}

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

size_t key(unsigned char *b) { return scripted() ? scriptkey(b) : terminalkey(b); }

} // namespace replies
