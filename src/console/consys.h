// The meeting of the shared console and the face of one platform (posix.cpp or win.cpp): what
// each face provides. Faces call down only: into the grammar (numbers.h) and the C library.
#ifndef TURBOCALC_CONSOLE_CONSYS_H
#define TURBOCALC_CONSOLE_CONSYS_H

#include <cstddef>

bool sysinteractive();     // standard input is a terminal (a console)
bool sysoutterm();         // standard output is a terminal
bool sysscreen();          // standard output is a screen that sysclear can blank
void sysstart();           // once, before the first output or read: stream and terminal set-up
constexpr long kNone = -3; // sysread without waiting: nothing is there

// The terminal (a console) in the mode of a number read, set before the prompt of the read is
// written: whoever sees the prompt meets the terminal as the read will have it.
void sysline();

// Reads bytes of standard input into buf (at most size), waiting until some come, or with wait
// false only what is there already (kNone when nothing is). At a terminal that is one line
// typed in line mode, ending in "\n" (or what Ctrl-D handed over), or, with *typedahead set,
// the keys typed while the last key was awaited, as typed: no line editing done and nothing
// shown (a line ends in "\r"). Returns their count, 0 at the end of the input, -1 on an
// error (errno tells which). A terminal that has hung up is an error (EIO), not an end,
// however the hangup meets the read.
long sysread(char *buf, size_t size, bool wait, bool *typedahead);
// What byte c does in the terminal's line editing (its erase, kill and end-of-file characters).
enum class LineChar { Plain, Eof, Erase, Kill };
LineChar syslinechar(unsigned char c);
void sysclear();   // blanks the screen, cursor top left
void sysrestore(); // puts the terminal (the console) back as found; again is harmless
// One keystroke from the terminal, not shown: its bytes into b (at most size; a longer sequence
// is cut there). Returns their count, -1 at the end of the input, -2 on an error (errno tells).
// What is typed behind it is left for the next sysread, which hands it over as typed.
long syskey(unsigned char *b, size_t size);
// Output to memory: standard output (fd 1) is turned into a capture whose bytes sysdrain hands
// over without waiting (its count, 0 when it holds none), until sysrelease puts fd 1 back.
// A write into the capture never waits for its drain, however much is written between two
// drains (on POSIX it is a file). syscapture returns false when no capture can be made.
bool syscapture();
long sysdrain(char *buf, size_t size);
void sysrelease();
// Standard output's open file does not wait for its reader (O_NONBLOCK): a write may take
// only a part, or nothing, and stdio would lose the rest.
bool sysnowait();
// Writes the n bytes to standard output as it was before the capture, waiting for as long as
// it cannot take more. 0 when all are written, -1 on an error (errno tells which).
int sysput(const char *s, size_t n);

#endif
