// Where the reply buffer's bytes come from: the source's reads, and a file's coding (UTF-8, or
// UTF-16 by its byte-order mark, turned into UTF-8) told from its first two bytes.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/consys.h"
#include "console/output.h"
#include "console/replystate.h"

namespace replies::state {

namespace {

// Reads bytes of the source as they come into buf (at most n) once the output so far is
// written, since what comes may answer it. Returns their count, 0 at the end of the source,
// kNone when wait is false and nothing is there yet; typedahead tells keys a terminal had
// typed while a key was awaited. A failed read ends the run.
long sourceread(char *buf, size_t n, bool wait, bool &typedahead)
{
    if (terminal())
        sysline();
    output::flush();
    typedahead = false;
    const long got = con.source == Source::Memory ? static_cast<long>(con.pull(buf, n, con.pullctx))
                                                  : sysread(buf, n, wait, &typedahead);
    if (got < 0 && got != kNone)
        output::fail("cannot read input", errno);
    return got;
}

// Bytes of a file into the bytes held for UTF-16 (behind those there); none at its end.
void readwide()
{
    memmove(con.wide, con.wide + con.wideat, con.widelen - con.wideat);
    con.widelen -= con.wideat;
    con.wideat = 0;
    bool typedahead = false;
    const long got = sourceread(reinterpret_cast<char *>(con.wide) + con.widelen,
                                sizeof con.wide - con.widelen, true, typedahead);
    if (got == 0)
        con.wideended = true;
    else
        con.widelen += static_cast<size_t>(got);
}

// From a file or memory, at its start: its first two bytes tell how it is read. A UTF-16
// byte-order mark (what Notepad's "Unicode" and PowerShell 5's ">" write) makes it UTF-16; one
// NUL byte of the two is UTF-16 without its mark, which no reply holds: the run ends (status 1).
void decide()
{
    while (con.widelen < 2 && !con.wideended)
        readwide();
    const unsigned char *b = con.wide;
    const bool two = con.widelen >= 2;
    con.coding = Coding::Bytes;
    if (two && b[0] == 0xff && b[1] == 0xfe)
        con.coding = Coding::Utf16le;
    else if (two && b[0] == 0xfe && b[1] == 0xff)
        con.coding = Coding::Utf16be;
    if (con.coding != Coding::Bytes) {
        con.wideat = 2;
        con.begun = true; // the mark was the start
    } else if (two && (b[0] == 0) != (b[1] == 0)) {
        output::write("\n");
        output::flush();
        fprintf(stderr, "turbocalc: the replies hold NUL bytes: they look like UTF-16 without a "
                        "byte-order mark; save them as UTF-8, or as UTF-16 with its mark\n");
        output::end(1);
    }
}

// The next character of UTF-16 held, its bytes taken; -1 when the bytes held do not tell it yet.
// A lone half of a surrogate pair, or an odd last byte, is U+FFFD.
long widechar()
{
    const size_t have = con.widelen - con.wideat;
    const unsigned char *b = con.wide + con.wideat;
    auto unit = [](const unsigned char *u, Coding c) -> unsigned long {
        return c == Coding::Utf16le ? (u[1] * 256ul + u[0]) : (u[0] * 256ul + u[1]);
    };
    if (have < 2) {
        if (have == 1 && con.wideended) {
            con.wideat += 1;
            return 0xfffd;
        }
        return -1;
    }
    const unsigned long u = unit(b, con.coding);
    if (u >= 0xd800 && u < 0xdc00) {
        if (have < 4 && !con.wideended)
            return -1;
        const unsigned long low = have >= 4 ? unit(b + 2, con.coding) : 0;
        if (low >= 0xdc00 && low < 0xe000) {
            con.wideat += 4;
            return static_cast<long>(0x10000 + ((u - 0xd800) << 10) + (low - 0xdc00));
        }
        con.wideat += 2; // the unit behind it is read again as a character of its own
        return 0xfffd;
    }
    con.wideat += 2;
    return u >= 0xdc00 && u < 0xe000 ? 0xfffd : static_cast<long>(u);
}

// A character's UTF-8 bytes, to be handed over.
void toutf8(unsigned long u)
{
    char *o = con.utf8;
    size_t n = 0;
    if (u < 0x80) {
        o[n++] = static_cast<char>(u);
    } else if (u < 0x800) {
        o[n++] = static_cast<char>(0xc0 | (u >> 6));
        o[n++] = static_cast<char>(0x80 | (u & 0x3f));
    } else if (u < 0x10000) {
        o[n++] = static_cast<char>(0xe0 | (u >> 12));
        o[n++] = static_cast<char>(0x80 | ((u >> 6) & 0x3f));
        o[n++] = static_cast<char>(0x80 | (u & 0x3f));
    } else {
        o[n++] = static_cast<char>(0xf0 | (u >> 18));
        o[n++] = static_cast<char>(0x80 | ((u >> 12) & 0x3f));
        o[n++] = static_cast<char>(0x80 | ((u >> 6) & 0x3f));
        o[n++] = static_cast<char>(0x80 | (u & 0x3f));
    }
    con.utf8at = 0;
    con.utf8len = n;
}

// UTF-16 as UTF-8 into buf (at most n bytes): as much as the bytes held tell, reading more only
// when they tell nothing, since what is held may answer a prompt. 0 at the end of the source.
long widefetch(char *buf, size_t n)
{
    size_t w = 0;
    for (;;) {
        while (w < n && con.utf8at < con.utf8len)
            buf[w++] = con.utf8[con.utf8at++];
        if (w == n)
            return static_cast<long>(w);
        const long c = widechar();
        if (c >= 0) {
            toutf8(static_cast<unsigned long>(c));
            continue;
        }
        if (w > 0)
            return static_cast<long>(w);
        if (con.wideended)
            return 0;
        readwide();
    }
}

} // namespace

long fetch(char *buf, size_t n, bool wait, bool &typedahead)
{
    if (terminal())
        return sourceread(buf, n, wait, typedahead);
    typedahead = false;
    if (con.coding == Coding::Undecided)
        decide();
    if (con.coding != Coding::Bytes)
        return widefetch(buf, n);
    if (con.wideat < con.widelen) { // the bytes decide() read
        const size_t k = std::min(n, con.widelen - con.wideat);
        memcpy(buf, con.wide + con.wideat, k);
        con.wideat += k;
        return static_cast<long>(k);
    }
    if (con.wideended)
        return 0;
    return sourceread(buf, n, wait, typedahead);
}

} // namespace replies::state
