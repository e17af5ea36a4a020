// The reply buffer and where its bytes come from: the terminal, a file descriptor (a file or
// a pipe) or memory. Used only inside the console layer.
#ifndef REPLIES_H
#define REPLIES_H

#include <cstddef>

namespace replies {

enum class Source { Unset, Terminal, Fd, Memory }; // where the replies come from

constexpr size_t kCap = 16384;    // the reply buffer: memory stays flat whatever the input
constexpr size_t kLongest = 4096; // a number reply this long or longer is no number

// The reading state of the console, so that a reset (coninput) cannot miss a part of it.
struct State {
    Source source = Source::Unset;
    // A source in memory: fills buf with at most room bytes, returns how many, 0 at its end.
    size_t (*pull)(char *buf, size_t room, void *ctx) = nullptr;
    void *pullctx = nullptr;
    bool ended = false; // the source has ended

    // Bytes read and not yet used are buf[pos, len). The number reads take them in order. A key
    // is the first keystroke (a file: the first line) after the line a number read is in.
    char buf[kCap];
    size_t pos = 0, len = 0;
    bool lineopen = false;         // a number read ended inside the line at pos
    size_t echoed = 0;             // from a file: buf[pos, echoed) is shown already
    bool echoopen = false;         // what was echoed last did not end its line
    const char *waiting = nullptr; // the prompt of the wait now, for the message at its end
};

extern State con;

bool scripted(); // the replies come from a file, a pipe or memory, not a terminal

void setup(); // once, at the first console call: where replies come from and output goes
[[noreturn]] void inputended(); // the end of the input at a wait; status 1

bool more();         // reads on behind the buffer; false at the end of the input
bool have(size_t k); // the byte k past pos is in the buffer, read for if need be
// Whether the buffer holds a "\n" from there on; to gets the index past it, or len.
bool lineend(size_t from, size_t &to);
void touch();                 // from a file: shows the line at pos, as far as not shown
void dropline();              // passes over the rest of the line at pos and its line end
void cut(size_t k, size_t n); // takes bytes [k, k + n) past pos out of the buffer

} // namespace replies

#endif
