// The number grammar is written by hand because the C libraries at hand read these replies
// otherwise than the C standard's scanf does, which this program follows: a reply's number is the
// longest start that is one or could still become one, and when that start is no number the reply
// is none. glibc's and mingw-w64's sscanf take "1e" of "1ex" and "100e" of "100ergs" as numbers and
// "nan(" as a NaN; strtof backs up to "1", "100" and "nan".
#include "console/numbers.h"

namespace {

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

} // namespace

bool isspc(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

size_t realspan(const char *s, size_t n, bool &whole)
{
    Cursor c = {s, n, 0};
    if (!c.take('+'))
        c.take('-');
    const int first = lower(c.at());
    whole = first == 'i' || first == 'n' ? wordspan(c) : numeralspan(c);
    return c.i;
}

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

size_t utf8len(unsigned char c)
{
    return c < 0xc0 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : c < 0xf8 ? 4 : 1;
}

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

size_t keylen(const unsigned char *b, size_t n)
{
    if (n == 0 || b[0] == 0x1b)
        return n;
    size_t k = 1;
    while (k < n && k < utf8len(b[0]) && (b[k] & 0xc0) == 0x80)
        ++k;
    return k;
}
