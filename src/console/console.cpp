// The console services that are the same on every platform: number and key reads on the
// reply buffer, and how a keystroke shows.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "consys.h"
#include "numbers.h"
#include "output.h"
#include "replies.h"

using namespace replies;
using output::out;

namespace {

// Reads one number into value: span tells how far it goes and whether it is one, take stores
// it. A reply with no number drops the rest of its line and asks the prompt again, on a new
// line: a reply typed after the prompt already ended its line, one left over from before did not.
template <typename Span, typename Take> void asknumber(const char *prompt, Span span, Take take)
{
    setup();
    con.waiting = prompt;
    output::write(prompt);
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
        output::write(fresh ? "" : "\n");
        output::write(prompt);
        fresh = true;
    }
}

// Where the key's bytes begin, counted from pos: past the line a number read is in. From a
// file, a leftover too long for the buffer is dropped.
size_t keystart()
{
    if (!con.lineopen)
        return 0;
    size_t to = 0;
    bool found = lineend(con.pos, to);
    while (!found && scripted() && con.len - con.pos < kCap - 1 && more())
        found = lineend(con.pos, to);
    if (!found) {
        dropline();
        return 0;
    }
    return to - con.pos;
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
        size_t to = 0;
        const bool whole = lineend(con.pos + k, to);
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
    output::flush();
    const int code = syskey();
    if (code == -2)
        output::fail("cannot read input", errno);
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
            output::write("\r");
            return 13;
        }
        if (c < 0x20 || c == 0x7f) // a control key: echoing it would garble the screen
            return c;
        if (c < 0x80) {
            output::write(reinterpret_cast<const char *>(b), 1);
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
        output::write(reinterpret_cast<const char *>(b), n);
    return 0;
}

void clrscr()
{
    setup();
    if (out.screen) {
        sysclear();
        out.column0 = true;
    } else if (!out.column0) {
        output::write("\n");
    }
}

int getche()
{
    setup();
    return con.source == Source::Terminal ? terminalkey() : scriptkey();
}

int askkey(const char *prompt)
{
    setup();
    output::write(prompt);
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

namespace {

// A fixed block of replies, handed out as a pipe would hand them over.
struct Block {
    const char *data;
    size_t size;
} block;

size_t pullblock(char *buf, size_t room, void *ctx)
{
    Block &b = *static_cast<Block *>(ctx);
    const size_t n = b.size < room ? b.size : room;
    memcpy(buf, b.data, n);
    b.data += n;
    b.size -= n;
    return n;
}

} // namespace

void conreplies(size_t (*pull)(char *buf, size_t room, void *ctx), void *ctx)
{
    con = State();
    con.source = Source::Memory;
    con.pull = pull;
    con.pullctx = ctx;
    out.screen = out.caret = false; // no screen to clear, and replies echoed as they are
}

void coninput(const char *data, size_t size)
{
    block = {data, size};
    conreplies(pullblock, &block);
}

bool conoutput(void (*sink)(const char *s, size_t n, void *ctx), void *ctx)
{
    if (out.captured) {
        output::flush(); // what the old sink is owed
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

void conend(void (*end)(int status)) { out.endfn = end; }
