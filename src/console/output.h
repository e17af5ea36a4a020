// Checked output and every way out of the run: the console's output side. printf's text and
// the console's own go through stdout's buffer, which is written out at each wait to one sink:
// standard output itself, standard output through a relay that waits for it when it does not
// wait for its reader, or memory. Used only inside the console layer.
#ifndef TURBOCALC_CONSOLE_OUTPUT_H
#define TURBOCALC_CONSOLE_OUTPUT_H

#include <cstddef>

namespace output {

// Once, before the first output (after the face's sysstart): buffering, the exit hook that
// writes what is left, and what shows the output (a screen, a terminal, or a file).
void start();
void plain(); // a fresh run that shows as in a file, with no screen to clear (replies from memory)
bool onterminal();                   // the output shows on a terminal
void write(const char *s, size_t n); // output, with whether it leaves a line open noted
void write(const char *s);
// A reply's bytes as the output shows them: on a terminal, control characters but tab and line
// end as ^X (a carriage return too, unless a line feed follows it in s); in a file, as they are.
void echo(const char *s, size_t n);
void clear();       // blanks the screen, or else ends the line if one is open
void atlinestart(); // the terminal has put the cursor at the start of a line
void flush();       // the output so far, written; a failure ends the run

// Output to memory: from now on what is written to standard output goes to fn at each flush;
// nullptr puts standard output back. False when standard output cannot be captured.
bool tomemory(void (*fn)(const char *s, size_t n, void *ctx), void *ctx);

void onend(void (*endfn)(int status));             // called in place of exit when the run must end
[[noreturn]] void fail(const char *what, int err); // says why on stderr; status 2
[[noreturn]] void end(int status);

} // namespace output

#endif
