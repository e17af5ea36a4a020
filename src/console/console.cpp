// The console services that are the same on every platform: the number and key reads on the
// reply buffer, how a keystroke shows, and the calls for replies and output in memory.
#include "console/console.h"

#include <cstdlib>
#include <cstring>

#include "console/numbers.h"
#include "console/output.h"
#include "console/replies.h"

namespace {

// Reads one number into value: span tells how far it goes and whether it is one, take stores
// it. A reply with no number drops the rest of its line and asks the prompt again, on a new
// line: a reply typed after the prompt already ended its line, one left over from before did not.
template <typename Span, typename Take> void asknumber(const char *prompt, Span span, Take take)
{
    replies::setup();
    replies::waiting(prompt);
    output::write(prompt);
    bool fresh = !replies::lineopen(); // the line being read was typed after the prompt showed
    for (;;) {
        if (!replies::reach(0))
            replies::inputended();
        replies::showline();
        if (isspc(replies::ahead()[0])) {        // white space: as far as the buffer holds it, and
            const size_t held = replies::held(); // to the end of its line, which shows then
            size_t n = 0;
            while (n < held && isspc(replies::ahead()[n]) && replies::ahead()[n++] != '\n') {
            }
            fresh = fresh || replies::ahead()[n - 1] == '\n';
            replies::take(n);
            continue;
        }
        size_t n = 0;
        while (n < replies::kLongest && replies::reach(n) && !isspc(replies::ahead()[n]))
            ++n;
        replies::showline();
        bool whole = false;
        const size_t used = span(replies::ahead(), n, whole);
        if (whole && used < replies::kLongest && !replies::cutshort(used)) {
            take(replies::ahead(), used);
            replies::take(used);
            replies::showline(); // the rest of a line longer than the buffer, before what follows
            replies::waiting(nullptr);
            return;
        }
        replies::dropline();
        output::write(fresh ? "" : "\n");
        output::write(prompt);
        fresh = true;
    }
}

// Shows the keystroke b (n bytes) as a terminal would and returns its code: Enter is 13 and
// shows as a carriage return, a printable character shows as itself, a control key shows
// nothing, and a key that sends a sequence or a character beyond ASCII has code 0.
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

} // namespace

void clrscr()
{
    replies::setup();
    output::clear();
}

int getche()
{
    replies::setup();
    unsigned char b[replies::kKeyMost];
    const size_t n = replies::key(b);
    if (n == 0)
        replies::inputended();
    return keyecho(b, n);
}

int askkey(const char *prompt)
{
    replies::setup();
    output::write(prompt);
    replies::waiting(prompt);
    const int code = getche();
    replies::waiting(nullptr);
    return code;
}

void askreal(const char *prompt, float &value)
{
    asknumber(prompt, realspan, [&](const char *s, size_t n) {
        char text[replies::kLongest + 1];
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
    replies::frommemory(pull, ctx);
    output::plain();
}

void coninput(const char *data, size_t size)
{
    block = {data, size};
    conreplies(pullblock, &block);
}

bool conoutput(void (*sink)(const char *s, size_t n, void *ctx), void *ctx)
{
    return output::tomemory(sink, ctx);
}

void conend(void (*end)(int status)) { output::onend(end); }
