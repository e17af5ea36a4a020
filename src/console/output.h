// Checked output and every way out of the run: the console's output side. printf's text and
// the console's own go through stdout's buffer, which is written out at each wait. Used only
// inside the console layer.
#ifndef OUTPUT_H
#define OUTPUT_H

#include <cstddef>

namespace output {

// Once, before the first output: buffering, and the exit hook that writes what is left.
// screen: the clear blanks a screen.
void start(bool screen);
void plain();                        // a fresh run with no screen to clear (replies from memory)
void write(const char *s, size_t n); // output, with whether it leaves a line open noted
void write(const char *s);
// A reply's bytes as the terminal would show them: with caret, control characters but tab and
// line end as ^X (a carriage return too, unless a line feed follows it in s).
void echo(const char *s, size_t n, bool caret);
void clear();       // blanks the screen, or else ends the line if one is open
void atlinestart(); // the terminal has put the cursor at the start of a line
void flush();       // the output so far, written; a failure ends the run

// Output to memory: from now on what is written to standard output goes to sink at each flush;
// nullptr puts standard output back. False when standard output cannot be captured.
bool capture(void (*sink)(const char *s, size_t n, void *ctx), void *ctx);

void onend(void (*endfn)(int status));             // called in place of exit when the run must end
[[noreturn]] void fail(const char *what, int err); // says why on stderr; status 2
[[noreturn]] void end(int status);

} // namespace output

#endif
