// The reply buffer's state and the steps on it that both the number reads (replies.cpp) and
// the key reads (keys.cpp) take. Used only by those two files: everyone else sees the buffer
// through replies.h.
#ifndef TURBOCALC_CONSOLE_REPLYSTATE_H
#define TURBOCALC_CONSOLE_REPLYSTATE_H

#include <cstddef>

#include "console/replies.h"

namespace replies::state {

enum class Source { Unset, Terminal, Fd, Memory };

// How a file's bytes are read: undecided until its first two bytes are seen, then as bytes
// (UTF-8), or as UTF-16 little- or big-endian (its byte-order mark said so), turned into UTF-8.
enum class Coding { Undecided, Bytes, Utf16le, Utf16be };

constexpr size_t kNowhere = static_cast<size_t>(-1);

// The whole state of the reading (the terminal's modes are the face's, what shows the output is
// output.cpp's), so that a reset (frommemory) cannot miss a part of it.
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
    bool lineopen = false; // a number read ended inside the line at pos
    size_t echoed = 0;     // buf[pos, echoed) is shown already (a file: all; a terminal: ahead)
    bool echoopen = false; // from a file: what was echoed last did not end its line
    bool crlast = false;   // from a file: the last byte read was a carriage return, made a line end
    bool begun = false;    // from a file: its start is read, and a byte-order mark there passed
    // At a terminal: buf[aheadfrom, aheadto) are keys typed while a key was awaited; of them,
    // buf[aheadfrom, raw) are edited into lines, buf[raw, aheadto) are still as typed (raw
    // always stands at the start of a line).
    size_t aheadfrom = 0, raw = 0, aheadto = 0;
    size_t cutend = kNowhere;      // at a terminal: the line end of a line the terminal cut short
    const char *waiting = nullptr; // the prompt of the wait now, for the message at its end

    // From a file or memory: how its bytes are read, and for UTF-16 the bytes read and not yet
    // turned into UTF-8 (wide[wideat, widelen)), the end of the source behind them, and a
    // character's UTF-8 bytes not yet handed over (utf8[utf8at, utf8len)).
    Coding coding = Coding::Undecided;
    unsigned char wide[kCap];
    size_t wideat = 0, widelen = 0;
    bool wideended = false;
    char utf8[4];
    size_t utf8at = 0, utf8len = 0;
};

extern State con;

inline bool terminal() { return con.source == Source::Terminal; }

// The most unused bytes the buffer holds: one byte is kept for the line end that closes a last
// line. Every test of how much the buffer can take is made against it.
constexpr size_t kHold = kCap - 1;

// How many more bytes the buffer can take behind the unused ones it holds.
inline size_t room()
{
    const size_t used = con.len - con.pos;
    return used < kHold ? kHold - used : 0;
}

inline bool full() { return room() == 0; }

// Reads bytes of the source into buf (at most n) once the output so far is written, since what
// comes may answer it: a file or memory as its start tells (UTF-8, or UTF-16 turned into
// UTF-8). Returns their count, 0 at the end of the source, kNone when wait is false and nothing
// is there yet; typedahead tells keys a terminal had typed while a key was awaited. A failed
// read ends the run. (source.cpp)
long fetch(char *buf, size_t n, bool wait, bool &typedahead);
void cut(size_t i, size_t n); // takes bytes [i, i + n) out of the buffer
void compact();               // moves the unused bytes to the front of the buffer
// At a terminal: bytes the terminal handed over at the end of the buffer, n of them from `at`.
void fromterminal(size_t at, size_t n, bool typedahead);
// Reads more of the source behind what the buffer holds. Whether the buffer holds more now:
// false when the buffer is full, when the input has ended (unless that gave a last line its
// line end), or, with wait false, when nothing is there yet (at a terminal: no line typed ahead).
bool readmore(bool wait = true);
// Whether the buffer holds a "\n" from there on; to gets the index past it, or len.
bool lineend(size_t from, size_t &to);
// Moves the read point over the white space at it, as far as its line and buf[0, upto) go.
// Whether there was any.
bool passblanks(size_t upto);

} // namespace replies::state

#endif
