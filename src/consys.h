// What each platform's face of the console provides to the shared part (console.cpp).
#ifndef CONSYS_H
#define CONSYS_H

#include <cstddef>

bool sysinteractive(); // standard input is a terminal (a console)
bool sysscreen();      // standard output is a terminal
void sysstart();       // once, before the first output or read: stream modes
long sysread(char *buf,
             size_t size); // bytes of standard input; a console gives one line; <= 0 ends
void sysclear();           // clears the screen, cursor top left
int syskey(); // one keystroke from the console, shown, its code; -1 at the end of input

// Shared keystroke rules, for the faces: whether the keystroke whose first n bytes are b goes
// on, and how it shows and what code it returns once whole.
bool keymore(const unsigned char *b, size_t n);
int keyecho(const unsigned char *b, size_t n);

#endif
