// The console services that are the same on every platform: the reply buffer, number and key
// reads on it, the echo of scripted replies, and the checks on every read and write.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "consys.h"
#include "numbers.h"

namespace {

enum class Input { Unset, Terminal, Script }; // where the replies come from

constexpr size_t kCap = 16384;    // the reply buffer: memory stays flat whatever the input
constexpr size_t kLongest = 4096; // a number reply this long or longer is no number

// The whole state of the console, so that a reset (coninput) cannot miss a part of it.
struct State {
    Input input = Input::Unset;
    bool screen = false; // the clear blanks a screen
    bool caret = false;  // echo control characters as ^X (replies from a file to a terminal)
    bool column0 = true; // the output stands at the start of a line
    bool failed = false; // a read or write failed and the run is ending: write nothing more

    bool memory = false; // the replies come from memory (tests and fuzzing)
    const char *memdata = nullptr;
    size_t memsize = 0;
    bool ended = false; // standard input has ended

    // Bytes read and not yet used are buf[pos, len). The number reads take them in order. A key
    // is the first keystroke (a file: the first line) after the line a number read is in.
    char buf[kCap];
    size_t pos = 0, len = 0;
    bool lineopen = false;         // a number read ended inside the line at pos
    size_t echoed = 0;             // from a file: buf[pos, echoed) is shown already
    bool echoopen = false;         // what was echoed last did not end its line
    const char *waiting = nullptr; // the prompt of the wait now, for the message at its end
    void (*endfn)(int) = nullptr;  // in place of exit, for tests
};

State con;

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
    fprintf(stderr, "turbocalc: %s: %s\n", what, strerror(err ? err : EIO));
    end(2);
}

void flush()
{
    if (con.failed)
        return;
    errno = 0;
    if (fflush(stdout) != 0 || ferror(stdout))
        fail("cannot write output", errno);
}

// At exit, the output still in the buffer must reach its file too.
void finish()
{
    if (con.failed || con.memory)
        return;
    errno = 0;
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "turbocalc: cannot write output: %s\n", strerror(errno ? errno : EIO));
        _Exit(2);
    }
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
    atexit(finish);
    sysstart();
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

// Where the line at pos ends (the index past its "\n"), or len if that is not in the buffer.
size_t lineend(size_t from)
{
    const void *nl = memchr(con.buf + from, '\n', con.len - from);
    return nl ? static_cast<size_t>(static_cast<const char *>(nl) - con.buf) + 1 : con.len;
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
    while (!con.echoopen && !memchr(con.buf + con.echoed, '\n', con.len - con.echoed) &&
           con.len - con.pos < kCap - 1 && more()) {
    }
    const size_t to = lineend(con.echoed);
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
        const size_t to = lineend(con.pos);
        const bool whole = to < con.len || (to > con.pos && con.buf[to - 1] == '\n');
        con.pos = to;
        if (whole || !more())
            break;
    }
    con.lineopen = false;
}

// Reads one number into value: span tells how far it goes and whether it is one, take stores
// it. A reply with no number drops the rest of its line and asks the prompt again, on a new
// line: a reply typed after the prompt already ended its line, one left over from before did not.
template <typename Span, typename Take> void asknumber(const char *prompt, Span span, Take take)
{
    setup();
    con.waiting = prompt;
    out(prompt);
    bool fresh = !con.lineopen; // the line being read was typed after the prompt was shown
    for (;;) {
        if (!have(0))
            inputended();
        touch();
        const char c = con.buf[con.pos];
        if (isspc(c)) {
            ++con.pos;
            if (c == '\n')
                con.lineopen = false, fresh = true;
            continue;
        }
        con.lineopen = true;
        size_t n = 0;
        while (n < kLongest && have(n) && !isspc(con.buf[con.pos + n]))
            ++n;
        touch();
        bool whole = false;
        const size_t used = span(con.buf + con.pos, n, whole);
        if (whole && used < kLongest) {
            take(con.buf + con.pos, used);
            con.pos += used;
            con.waiting = nullptr;
            return;
        }
        dropline();
        out(fresh ? "" : "\n");
        out(prompt);
        fresh = true;
    }
}

// Where the key's bytes begin, counted from pos: past the line a number read is in. From a
// file, a leftover too long for the buffer is dropped.
size_t keystart()
{
    if (!con.lineopen)
        return 0;
    size_t to = lineend(con.pos);
    while (to == con.len && con.input == Input::Script && con.len - con.pos < kCap - 1 && more())
        to = lineend(con.pos);
    if (to == con.len && (to == con.pos || con.buf[to - 1] != '\n')) {
        dropline();
        return 0;
    }
    return to - con.pos;
}

// Takes bytes [k, k + n) past pos out of the buffer.
void cut(size_t k, size_t n)
{
    char *at = con.buf + con.pos + k;
    memmove(at, at + n, con.len - (con.pos + k + n));
    con.len -= n;
}

// The key from a file or pipe: the first keystroke of its line; the rest of the line is
// dropped, whatever its length.
int scriptkey()
{
    const size_t k = keystart();
    if (!have(k))
        inputended();
    // have() may move the buffer's bytes, so the key is looked at afresh after each call.
    auto key = [k] { return reinterpret_cast<const unsigned char *>(con.buf + con.pos + k); };
    size_t n = 1;
    while (key()[0] != '\n' && keymore(key(), n) && have(k + n) && key()[n] != '\n')
        ++n;
    static const unsigned char enter = '\r';
    const int code = key()[0] == '\n' ? keyecho(&enter, 1) : keyecho(key(), n);
    for (;;) { // the rest of the key's line
        const size_t to = lineend(con.pos + k);
        const bool whole = to < con.len || con.buf[to - 1] == '\n';
        cut(k, to - (con.pos + k));
        if (whole || !have(k))
            break;
    }
    return code;
}

// The key at a terminal: one typed ahead and already in the buffer, or the next one typed.
int terminalkey()
{
    const size_t k = keystart();
    if (con.pos + k < con.len) {
        const unsigned char *b = reinterpret_cast<const unsigned char *>(con.buf + con.pos + k);
        size_t n = 1;
        while (keymore(b, n) && con.pos + k + n < con.len)
            ++n;
        const int code = keyecho(b, n);
        cut(k, n);
        return code;
    }
    flush();
    const int code = syskey();
    if (code == -2)
        fail("cannot read input", errno);
    if (code < 0)
        inputended();
    return code;
}

size_t utf8len(unsigned char c)
{
    return c < 0xc0 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : c < 0xf8 ? 4 : 1;
}

} // namespace

bool keymore(const unsigned char *b, size_t n)
{
    if (n == 0)
        return true;
    if (b[0] == 0x1b) {
        if (n == 1)
            return true; // Escape alone, or the start of a sequence: time decides
        if (b[1] == '[') // CSI: parameters up to a final byte
            return n == 2 || b[n - 1] < 0x40 || b[n - 1] > 0x7e;
        if (b[1] == 'O') // SS3: one byte more
            return n < 3;
        return false; // Alt and a key
    }
    return n < utf8len(b[0]);
}

int keyecho(const unsigned char *b, size_t n)
{
    if (n == 1) {
        const unsigned char c = b[0];
        if (c == '\r') {
            out("\r");
            return 13;
        }
        if (c < 0x20 || c == 0x7f) // a control key: echoing it would garble the screen
            return c;
        if (c < 0x80) {
            out(reinterpret_cast<const char *>(b), 1);
            return c;
        }
        return 0; // a stray byte of a broken character
    }
    if (n == 0 || b[0] == 0x1b)
        return 0;
    bool whole = n == utf8len(b[0]);
    for (size_t k = 1; k < n; ++k)
        whole = whole && (b[k] & 0xc0) == 0x80;
    if (whole) // a character beyond ASCII shows as itself, but is no letter of a question
        out(reinterpret_cast<const char *>(b), n);
    return 0;
}

void clrscr()
{
    setup();
    if (con.screen) {
        sysclear();
        con.column0 = true;
    } else if (!con.column0) {
        out("\n");
    }
}

int getche()
{
    setup();
    return con.input == Input::Terminal ? terminalkey() : scriptkey();
}

int askkey(const char *prompt)
{
    setup();
    out(prompt);
    con.waiting = prompt;
    const int code = getche();
    con.waiting = nullptr;
    return code;
}

void askreal(const char *prompt, float &value)
{
    asknumber(prompt, realspan, [&](const char *s, size_t n) {
        char text[kLongest + 1];
        memcpy(text, s, n);
        text[n] = '\0';
        value = strtof(text, nullptr);
    });
}

void askshort(const char *prompt, int16_t &value)
{
    unsigned low = 0;
    asknumber(
        prompt, [&](const char *s, size_t n, bool &whole) { return shortspan(s, n, whole, low); },
        [&](const char *, size_t) {
            value = static_cast<int16_t>(low > 0x7fffu ? static_cast<int>(low) - 0x10000
                                                       : static_cast<int>(low));
        });
}

void coninput(const char *data, size_t size)
{
    void (*const endfn)(int) = con.endfn;
    con = State();
    con.endfn = endfn;
    con.input = Input::Script;
    con.memory = true;
    con.memdata = data;
    con.memsize = size;
}

void conend(void (*end)(int status)) { con.endfn = end; }
