// Checked output and every way out of the run: the console's output side. Used only inside
// the console layer.
#ifndef OUTPUT_H
#define OUTPUT_H

#include <cstddef>

namespace output {

// Where the output goes and how it shows; settled once, by start().
struct State {
    bool screen = false;  // the clear blanks a screen
    bool caret = false;   // echo control characters as ^X (replies from a file to a terminal)
    bool column0 = true;  // the output stands at the start of a line
    bool failed = false;  // a read or write failed and the run is ending: write nothing more
    bool started = false; // start() has run
    // Output to memory (the companions and the tests): each piece written goes to sink.
    void (*sink)(const char *s, size_t n, void *ctx) = nullptr;
    void *sinkctx = nullptr;
    bool captured = false;        // standard output is the face's capture, drained into sink
    void (*endfn)(int) = nullptr; // in place of exit, for tests and the companions
};

extern State out;

// Once, before the first output: buffering, and the exit hook that writes what is left.
// screen and caret tell how the output shows.
void start(bool screen, bool caret);
void write(const char *s, size_t n); // output, with what it leaves at the start of a line noted
void write(const char *s);
void echo(const char *s, size_t n); // a reply's bytes, shown as the terminal would
void flush();                       // the output so far, written; a failure ends the run
[[noreturn]] void fail(const char *what, int err); // says why on stderr; status 2
[[noreturn]] void end(int status);

} // namespace output

#endif
