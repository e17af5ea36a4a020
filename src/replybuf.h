// The reply buffer of the console and its checked output: what console.cpp builds the number
// and key reads on. Used only inside the console layer.
#ifndef REPLYBUF_H
#define REPLYBUF_H

#include <cstddef>

namespace replybuf {

enum class Input { Unset, Terminal, Script }; // where the replies come from

constexpr size_t kCap = 16384;    // the reply buffer: memory stays flat whatever the input
constexpr size_t kLongest = 4096; // a number reply this long or longer is no number

// The whole state of the console, so that a reset (coninput) cannot miss a part of it.
struct State {
    Input input = Input::Unset;
    bool screen = false; // the clear blanks a screen
    bool caret = false;  // echo control characters as ^X (replies from a file to a terminal)
    bool column0 = true; // the output stands at the start of a line
    bool failed = false; // a read or write failed and the run is ending: write nothing more

    bool memory = false; // the replies come from memory (tests and fuzzing)
    const char *memdata = nullptr;
    size_t memsize = 0;
    bool ended = false; // standard input has ended

    // Bytes read and not yet used are buf[pos, len). The number reads take them in order. A key
    // is the first keystroke (a file: the first line) after the line a number read is in.
    char buf[kCap];
    size_t pos = 0, len = 0;
    bool lineopen = false;         // a number read ended inside the line at pos
    size_t echoed = 0;             // from a file: buf[pos, echoed) is shown already
    bool echoopen = false;         // what was echoed last did not end its line
    const char *waiting = nullptr; // the prompt of the wait now, for the message at its end
    void (*endfn)(int) = nullptr;  // in place of exit, for tests
};

extern State con;

void setup();                      // once, at the first console call: where replies come from
void out(const char *s, size_t n); // output, with what it leaves at the start of a line noted
void out(const char *s);
void echo(const char *s, size_t n); // a reply's bytes, shown as the terminal would
void flush();                       // the output so far, written; a failure ends the run
[[noreturn]] void fail(const char *what, int err); // says why on stderr; status 2
[[noreturn]] void inputended();                    // the end of the input at a wait; status 1
[[noreturn]] void end(int status);

bool more();         // reads on behind the buffer; false at the end of the input
bool have(size_t k); // the byte k past pos is in the buffer, read for if need be
// Whether the buffer holds a "\n" from there on; to gets the index past it, or len.
bool lineend(size_t from, size_t &to);
void touch();                 // from a file: shows the line at pos, as far as not shown
void dropline();              // passes over the rest of the line at pos and its line end
void cut(size_t k, size_t n); // takes bytes [k, k + n) past pos out of the buffer

} // namespace replybuf

#endif
