// Console services: the only code that touches the terminal. Output is printf to stdout; these
// are the rest. Every wait flushes stdout first.
//
// Replies come from standard input. When it is a terminal, numbers are read a typed line at a
// time and one-key answers straight from the keyboard. When it is a file or a pipe, everything
// comes from it, one reply a line, and each line is echoed as it is read, so that the output
// reads as the terminal's screen would (less the clearing).
//
// End of input at any wait ends the run: a line end is printed, the terminal is left as it was
// found, and the exit status is 1 (a quit at the quit-or-edit question returns 0 from main).
#ifndef CONSOLE_H
#define CONSOLE_H

#include <cstddef>
#include <cstdint>

// Blanks the screen and puts the cursor top left; writes nothing when stdout is not a terminal.
void clrscr();

// Waits for one keystroke, shows it and returns its code: Enter is 13 and shows as a carriage
// return; other control keys show nothing; a key that sends a sequence (arrows, function keys)
// or a multi-byte character is read whole and returns 0. From a file or pipe the key is the
// first character of the next line (an empty line is Enter, the rest of the line is dropped);
// what a number read left on its line is never the answer.
int getche();

// Prints prompt and reads a real with scanf's rules for "%f": white space and empty lines are
// skipped, the number ends where no number can go on, the rest of the line stays for the next
// read. A reply that is no number drops the rest of its line and asks the prompt again on a
// fresh line, until a number comes.
void askreal(const char *prompt, float &value);

// The same for an unsigned decimal ("%u"), keeping the low 16 bits of the number typed.
void askshort(const char *prompt, int16_t &value);

// For tests and fuzzing: take the replies from memory, as from a pipe, with no screen; and
// call end(status) instead of exit(status) when the input ends (end must not return).
void coninput(const char *data, size_t size);
void conend(void (*end)(int status));

#ifdef _WIN32
// mingw-w64's printf writes a NaN without its sign; this printf writes "-nan" for a negative
// one, as the C library on POSIX does, so that both give the same bytes. Otherwise the same.
int conprintf(const char *format, ...) __attribute__((format(gnu_printf, 1, 2)));
#define printf conprintf
#endif

#endif
