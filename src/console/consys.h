// The meeting of the shared console and the face of one platform (posix.cpp or win.cpp): what
// each face provides. Faces call down only: into the grammar (numbers.h) and the C library.
#ifndef CONSYS_H
#define CONSYS_H

#include <cstddef>

bool sysinteractive(); // standard input is a terminal (a console)
bool sysoutterm();     // standard output is a terminal
bool sysscreen();      // standard output is a screen that sysclear can blank
void sysstart();       // once, before the first output or read: stream and terminal set-up
// Reads bytes of standard input into buf, waiting until some come; at a terminal, one typed
// line ending in "\n" (or what Ctrl-D handed over). Returns their count, 0 at the end of the
// input, -1 on an error (errno tells which).
long sysread(char *buf, size_t size);
void sysclear(); // blanks the screen, cursor top left
// One keystroke from the terminal, not shown: its bytes into b (at most size; a longer sequence
// is cut there). Returns their count, -1 at the end of the input, -2 on an error (errno tells).
long syskey(unsigned char *b, size_t size);
// Output to memory: standard output (fd 1) is turned into a capture whose bytes sysdrain hands
// over without waiting (its count, 0 when it holds none), until sysrelease puts fd 1 back.
// syscapture returns false when no capture can be made.
bool syscapture();
long sysdrain(char *buf, size_t size);
void sysrelease();

#endif
