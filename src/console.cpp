// The console services that are the same on every platform: the reply buffer, the number
// grammar, one-key answers from a file or pipe, and how a keystroke shows.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "consys.h"

namespace {

struct Text {
    char *data = nullptr;
    size_t len = 0; // bytes in data; data[len] is always a NUL, so that strtof stops there
    size_t cap = 0;
};

int mode = -1; // -1 until the first call; then 1 for a terminal, 0 for a file, pipe or memory
bool screen = false;
void (*endfn)(int) = nullptr;

const char *memdata = nullptr; // replies from memory (tests), in place of standard input
size_t memsize = 0;
bool memory = false;

char chunk[4096]; // bytes read and not yet handed to a line
size_t chunkpos = 0, chunklen = 0;
bool ended = false; // standard input has ended

Text line;          // the line numbers are read from
size_t linepos = 0; // what is before it has been read
Text keyline;       // a key answer's line, from a file or pipe

void setup()
{
    if (mode >= 0)
        return;
    mode = sysinteractive() ? 1 : 0;
    screen = sysscreen();
    sysstart();
}

[[noreturn]] void inputended()
{
    printf("\n");
    fflush(stdout);
    if (endfn)
        endfn(1);
    exit(1);
}

void append(Text &t, const char *s, size_t n)
{
    if (t.len + n + 1 > t.cap) {
        size_t cap = t.cap ? t.cap : 256;
        while (t.len + n + 1 > cap)
            cap *= 2;
        char *p = static_cast<char *>(realloc(t.data, cap));
        if (!p) {
            fputs("turbocalc: out of memory\n", stderr);
            exit(2);
        }
        t.data = p;
        t.cap = cap;
    }
    memcpy(t.data + t.len, s, n);
    t.len += n;
    t.data[t.len] = '\0';
}

long fill(char *buf, size_t size)
{
    if (!memory)
        return sysread(buf, size);
    const size_t n = memsize < size ? memsize : size;
    memcpy(buf, memdata, n);
    memdata += n;
    memsize -= n;
    return static_cast<long>(n);
}

// Replaces t with the next input line, its line end included when it has one; false when the
// input has ended. A terminal hands over one line a read (Ctrl-D can end it early).
bool nextline(Text &t)
{
    t.len = 0;
    append(t, "", 0);
    for (;;) {
        if (chunkpos == chunklen) {
            if (ended)
                return t.len > 0;
            fflush(stdout);
            const long n = fill(chunk, sizeof chunk);
            if (n <= 0) {
                ended = true;
                return t.len > 0;
            }
            chunkpos = 0;
            chunklen = static_cast<size_t>(n);
        }
        const char *start = chunk + chunkpos;
        const void *nl = memchr(start, '\n', chunklen - chunkpos);
        const size_t take = nl ? static_cast<size_t>(static_cast<const char *>(nl) - start) + 1
                               : chunklen - chunkpos;
        append(t, start, take);
        chunkpos += take;
        if (nl || mode == 1)
            return true;
    }
}

// The next line for a number read. From a file or pipe it is echoed, as the terminal echoes
// what is typed; either way the output goes on at the start of a line.
void fetchline()
{
    if (!nextline(line))
        inputended();
    linepos = 0;
    if (mode == 0)
        fwrite(line.data, 1, line.len, stdout);
    if (line.data[line.len - 1] != '\n')
        printf("\n");
}

bool isspc(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isdig(int c) { return c >= '0' && c <= '9'; }

int lower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

bool ishex(int c) { return isdig(c) || (lower(c) >= 'a' && lower(c) <= 'f'); }

bool isnchar(int c) { return isdig(c) || (lower(c) >= 'a' && lower(c) <= 'z') || c == '_'; }

// A place in a reply; the bytes past its end read as -1.
struct Cursor {
    const char *s;
    size_t n;
    size_t i;
    int at(size_t k = 0) const { return i + k < n ? static_cast<unsigned char>(s[i + k]) : -1; }
    bool take(int c) // the next byte, if it is c (a letter in either case)
    {
        if (lower(at()) != c)
            return false;
        ++i;
        return true;
    }
    size_t run(bool (*ok)(int)) // the bytes for which ok holds
    {
        const size_t from = i;
        while (ok(at()))
            ++i;
        return i - from;
    }
};

// inf, infinity, nan or nan(chars): whether the bytes taken are one of them whole.
bool wordspan(Cursor &c)
{
    const char *word = lower(c.at()) == 'i' ? "infinity" : "nan";
    size_t k = 0;
    while (word[k] && c.take(word[k]))
        ++k;
    if (k != 3 && word[k] != '\0')
        return false;
    if (word[0] == 'n' && c.take('(')) {
        c.run(isnchar);
        return c.take(')');
    }
    return true;
}

// Decimal or hexadecimal digits with a point and an exponent.
bool numeralspan(Cursor &c)
{
    const bool hex = c.at() == '0' && lower(c.at(1)) == 'x';
    if (hex)
        c.i += 2;
    bool (*const digit)(int) = hex ? ishex : isdig;
    size_t digits = c.run(digit);
    if (c.take('.'))
        digits += c.run(digit);
    if (digits == 0)
        return false;
    if (!c.take(hex ? 'p' : 'e'))
        return true;
    if (!c.take('+'))
        c.take('-');
    return c.run(isdig) > 0;
}

// How far s (n bytes) holds a real as "%f" reads one: the longest start that is a number or
// could still become one. whole tells whether that start is a number. So "1e5x" gives 3 and a
// number, "1ex" gives 2 and no number ("1e" is only the start of one), as the C standard has it.
size_t realspan(const char *s, size_t n, bool &whole)
{
    Cursor c = {s, n, 0};
    if (!c.take('+'))
        c.take('-');
    const int first = lower(c.at());
    whole = first == 'i' || first == 'n' ? wordspan(c) : numeralspan(c);
    return c.i;
}

// The same for "%u": an optional sign and decimal digits; value gets the low 16 bits.
size_t shortspan(const char *s, size_t n, bool &whole, unsigned &value)
{
    size_t i = 0;
    const bool minus = n > 0 && s[0] == '-';
    if (n > 0 && (s[0] == '+' || s[0] == '-'))
        ++i;
    value = 0;
    const size_t first = i;
    while (i < n && isdig(static_cast<unsigned char>(s[i]))) {
        value = (value * 10 + static_cast<unsigned>(s[i] - '0')) & 0xffffu;
        ++i;
    }
    whole = i > first;
    if (minus)
        value = (0x10000u - value) & 0xffffu;
    return i;
}

// Reads one number into value: span tells how far it goes and whether it is one, take stores
// it. A reply with no number drops the rest of its line and asks the prompt again, on a new
// line: a reply typed after the prompt already ended its line, one left over from before did not.
template <typename Span, typename Take> void asknumber(const char *prompt, Span span, Take take)
{
    setup();
    printf("%s", prompt);
    bool fresh = false; // the line being read was typed after the prompt was shown
    for (;;) {
        while (linepos < line.len && isspc(line.data[linepos]))
            ++linepos;
        if (linepos == line.len) {
            fetchline();
            fresh = true;
            continue;
        }
        bool whole = false;
        const size_t n = span(line.data + linepos, line.len - linepos, whole);
        if (whole) {
            take(line.data + linepos);
            linepos += n;
            return;
        }
        linepos = line.len;
        printf(fresh ? "%s" : "\n%s", prompt);
        fresh = false;
    }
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
            printf("\r");
            fflush(stdout);
            return 13;
        }
        if (c < 0x20 || c == 0x7f) // a control key: echoing it would garble the screen
            return c;
        if (c < 0x80) {
            printf("%c", c);
            fflush(stdout);
            return c;
        }
        return 0; // a stray byte of a broken character
    }
    if (n == 0 || b[0] == 0x1b)
        return 0;
    bool whole = n == utf8len(b[0]);
    for (size_t k = 1; k < n; ++k)
        whole = whole && (b[k] & 0xc0) == 0x80;
    if (whole) { // a character beyond ASCII shows as itself, but is no letter of a question
        fwrite(b, 1, n, stdout);
        fflush(stdout);
    }
    return 0;
}

void clrscr()
{
    setup();
    if (screen)
        sysclear();
}

int getche()
{
    setup();
    fflush(stdout);
    if (mode == 1) {
        const int code = syskey();
        if (code < 0)
            inputended();
        return code;
    }
    if (!nextline(keyline))
        inputended();
    const unsigned char *b = reinterpret_cast<const unsigned char *>(keyline.data);
    size_t len = keyline.len;
    if (len > 0 && b[len - 1] == '\n')
        --len;
    if (len == 0) { // an empty line is Enter
        static const unsigned char enter = '\r';
        return keyecho(&enter, 1);
    }
    size_t n = 1;
    while (n < len && keymore(b, n))
        ++n;
    return keyecho(b, n);
}

void askreal(const char *prompt, float &value)
{
    asknumber(prompt, realspan, [&](const char *s) { value = strtof(s, nullptr); });
}

void askshort(const char *prompt, int16_t &value)
{
    unsigned low = 0;
    asknumber(
        prompt, [&](const char *s, size_t n, bool &whole) { return shortspan(s, n, whole, low); },
        [&](const char *) {
            value = static_cast<int16_t>(low > 0x7fffu ? static_cast<int>(low) - 0x10000
                                                       : static_cast<int>(low));
        });
}

void coninput(const char *data, size_t size)
{
    mode = 0;
    screen = false;
    memory = true;
    memdata = data;
    memsize = size;
    chunkpos = chunklen = 0;
    ended = false;
    line.len = keyline.len = 0;
    append(line, "", 0);
    linepos = 0;
}

void conend(void (*end)(int status)) { endfn = end; }
