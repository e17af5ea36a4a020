// Console services: the only code that touches the terminal. Output is printf to stdout, held
// in a buffer and written out just before each wait, so that each screen goes out in one
// write; these are the rest.
//
// Replies come from standard input. When it is a terminal, numbers are read a typed line at a
// time and one-key answers straight from the keyboard; every byte typed is used once, in the
// order typed. When it is a file or a pipe, everything comes from it, one reply a line, and
// each line is echoed as it is read, so that the output reads as the terminal's screen would
// (less the clearing).
//
// Exit statuses: 1 when the input ends at a wait (a line end is printed, and from a file or
// pipe stderr names the prompt that was waiting); 2 when standard input cannot be read or
// standard output cannot be written (stderr says why). A quit returns 0 from main. The
// terminal is put back as it was found before the process ends: at exit, at either failure,
// and at every signal that ends or stops it and can be caught (SIGKILL cannot).
#ifndef TURBOCALC_CONSOLE_CONSOLE_H
#define TURBOCALC_CONSOLE_CONSOLE_H

#include <cstddef>
#include <cstdint>

// Blanks the screen and puts the cursor top left. When stdout is not a terminal, or the
// terminal is dumb (TERM unset or "dumb"), it writes no escape sequence: it only ends the
// current line, if anything was written since the last line end.
void clrscr();

// Waits for one keystroke, shows it and returns its code: Enter is 13 and shows as a carriage
// return; other control keys show nothing; a key that sends a sequence (arrows, function keys)
// or a multi-byte character is read whole and returns 0. From a file or pipe the key is the
// first character of the next line (an empty line is Enter, the rest of the line is dropped).
// What a number read left on its line is never the answer: it stays for the next number read
// (unless it is too long to keep beside a key, some 16 KiB: then its leading blanks go, and if
// it is still too long, the rest of its line is dropped).
int getche();

// Prints prompt, then getche().
int askkey(const char *prompt);

// Prints prompt and reads a real with scanf's rules for "%f": white space and empty lines are
// skipped, the number ends where no number can go on, the rest of the line stays for the next
// read. A reply that is no number, or a number of 4096 bytes or more, drops the rest of its
// line and asks the prompt again on a fresh line, until a number comes. At a terminal so is a
// number that runs to the end of a line the terminal filled (4095 characters), since what was
// typed beyond is lost.
void askreal(const char *prompt, float &value);

// The same for an unsigned decimal ("%u"), keeping the low 16 bits of the number typed.
void askshort(const char *prompt, int16_t &value);

// Replies from memory, for the companions, the tests and fuzzing: read as from a pipe (each
// echoed as it is read, as into a file: no screen to clear, control characters as they are), with
// every reading state reset. pull fills buf with at most room bytes and returns how many, 0 at the
// end of the replies; it is called only at a wait, after the output so far has been written, so
// that it may answer what it has just seen.
void conreplies(size_t (*pull)(char *buf, size_t room, void *ctx), void *ctx);
// The same for a fixed block of replies.
void coninput(const char *data, size_t size);

// Output to memory: from now on everything written to standard output (fd 1), printf's text
// included, goes to sink: it is captured through the face and drained into sink at each flush
// (each wait, and when conoutput is called again); nullptr puts standard output back. False
// when standard output cannot be captured.
bool conoutput(void (*sink)(const char *s, size_t n, void *ctx), void *ctx);

// Calls end(status) in place of exit(status) when the run must end (end must not return).
void conend(void (*end)(int status));

#endif
