// The reply buffer: the bytes of standard input that the number and key reads take, in the
// order they came, from one source (the terminal, a file descriptor or memory). Its units
// (replies.cpp, the buffer and the number reads; source.cpp, the source read; keys.cpp, the key
// reads) are the only code that moves the buffer's indices; the reads see it through the calls
// below. Used only inside the console layer.
#ifndef TURBOCALC_CONSOLE_REPLIES_H
#define TURBOCALC_CONSOLE_REPLIES_H

#include <cstddef>

namespace replies {

constexpr size_t kCap = 16384;    // the reply buffer: memory stays flat whatever the input
constexpr size_t kLongest = 4096; // a number reply this long or longer is no number
constexpr size_t kKeyMost = 32;   // the longest keystroke kept whole (a longer one is cut)

// Once, at the first console call: where replies come from (the terminal or the file
// descriptor of standard input), then the face's set-up and the output's (output::start).
void setup();
bool scripted(); // the replies come from a file, a pipe or memory, not a terminal
// From now on the replies come from memory: pull fills buf with at most room bytes and returns
// how many, 0 at the end. Every reading state is reset.
void frommemory(size_t (*pull)(char *buf, size_t room, void *ctx), void *ctx);

void waiting(const char *prompt); // the prompt of the wait now, or nullptr after it
[[noreturn]] void inputended();   // the end of the input at a wait; status 1

// The number reads. The read point is the first byte not yet taken.
// Reads until the buffer holds byte k past the read point, waiting for input as long as it
// takes: false when the input ends first or the buffer is full.
bool reach(size_t k);
const char *ahead(); // the bytes from the read point on; valid until the next reach()
// How many bytes past the read point are there without reading (at least one after reach(0)).
size_t held();
void take(size_t n); // the n bytes at the read point are read
// At a terminal, whether byte k past the read point is the end of a line that filled the
// terminal's line (kLongest - 1 characters): what was typed beyond is lost, so a number that
// runs to there is no number.
bool cutshort(size_t k);
bool lineopen(); // a number read ended inside the line at the read point
void dropline(); // passes over the rest of the line at the read point and its line end
// Shows the line at the read point, as far as not shown: from a file all of it, read on to its
// end (a line longer than the buffer as far as the buffer holds it); at a terminal, the part
// of it typed ahead, once edited, when the output goes to the terminal.
void showline();

// The key reads: the next keystroke after the line a number read is in, its bytes into b (at
// most kKeyMost) and out of the buffer. From a file it is the first keystroke of its own line
// (an empty line gives Enter, "\r") and the rest of that line is dropped; at a terminal it is a
// key typed ahead, or else the next one typed. Returns its length, 0 at the end of the input.
size_t key(unsigned char *b);

} // namespace replies

#endif
