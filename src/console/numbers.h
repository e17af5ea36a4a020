// The grammar of a reply: how far the start of a reply holds a real as scanf's "%f" reads one,
// or an unsigned decimal as "%u" does, and how far a keystroke's bytes go. Pure functions of the
// bytes given.
#ifndef TURBOCALC_CONSOLE_NUMBERS_H
#define TURBOCALC_CONSOLE_NUMBERS_H

#include <cstddef>

// How far s (n bytes) holds a real: the longest start that is a number or could still become
// one. whole tells whether that start is a number. So "1e5x" gives 3 and a number, "1ex" gives
// 2 and no number ("1e" is only the start of one).
size_t realspan(const char *s, size_t n, bool &whole);

// The same for "%u": an optional sign and decimal digits; value gets the low 16 bits of the
// number (a minus sign negates it modulo 2^16).
size_t shortspan(const char *s, size_t n, bool &whole, unsigned &value);

// The white space a number read skips: blank, tab, line end, vertical tab, form feed, return.
bool isspc(char c);

// Whether the keystroke whose first n bytes are b goes on: an escape sequence up to its final
// byte, a UTF-8 character up to its length. An Escape alone may go on; time decides.
bool keymore(const unsigned char *b, size_t n);

// How many of the n bytes at b the keystroke they start with takes, once keymore has read them:
// a character beyond ASCII only as far as its bytes continue it (a broken one leaves the byte
// that broke it for the next key).
size_t keylen(const unsigned char *b, size_t n);

// The length of the UTF-8 character that starts with c (1 for a byte that starts none).
size_t utf8len(unsigned char c);

#endif
