// The console on Windows (the Console API), for the Windows console and wine's.
//
// No escape sequences are written: the screen is cleared by filling the console's buffer with
// blanks and putting the cursor at 0,0, which works on every Windows console (wine prints VT
// sequences literally). The console's input mode is changed only while one key is awaited and
// is put back right after, and by the handler below if the console is closed meanwhile.
#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "console/consys.h"
#include "console/numbers.h"

namespace {

// Standard output and standard error carry bytes as they are, from before main on, in every
// program the console is part of: a line ends in "\n" alone, as on POSIX. The C library's text
// mode would end each in CR LF, so a run's messages and its output, sent to one file (2>&1),
// had two kinds of line end, and a script that reads them got other bytes than on POSIX. A
// Windows console shows a lone "\n" as a new line all the same, and the scripting tools of
// Windows read it as one.
const bool kBytesAsTheyAre = [] {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return true;
}();

HANDLE input = INVALID_HANDLE_VALUE;
DWORD cooked = 0;        // the input mode as found
UINT foundcp = 0;        // the console's output code page as found (0: not changed)
volatile LONG rawon = 0; // a key is being awaited in the one-key mode
bool hooked = false;

void restore()
{
    if (InterlockedExchange(&rawon, 0))
        SetConsoleMode(input, cooked);
}

BOOL WINAPI onevent(DWORD)
{
    restore();
    return FALSE; // then what Windows does by default
}

bool isconsole(DWORD which)
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

} // namespace

bool sysinteractive() { return isconsole(STD_INPUT_HANDLE); }

bool sysoutterm() { return isconsole(STD_OUTPUT_HANDLE); }

// The console is cleared through its own API, whatever TERM says.
bool sysscreen() { return isconsole(STD_OUTPUT_HANDLE); }

void sysstart()
{
    // Bytes as they are, both ways: a "\n" written is a "\n" in a file too, as on POSIX; a
    // console takes it as a new line all the same. (Standard output is so from the start.)
    static_cast<void>(kBytesAsTheyAre);
    _setmode(_fileno(stdin), _O_BINARY);
    input = GetStdHandle(STD_INPUT_HANDLE);
    // A key beyond ASCII is echoed as the UTF-8 bytes it is read as.
    if (isconsole(STD_OUTPUT_HANDLE)) {
        foundcp = GetConsoleOutputCP();
        if (foundcp == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8))
            foundcp = 0;
    }
}

void sysline() {} // the console's line mode is its mode as found, set back after each key

long sysread(char *buf, size_t size, bool wait, bool *typedahead)
{
    *typedahead = false; // the console edits and shows keys typed ahead itself
    if (!wait)
        return kNone;
    DWORD got = 0;
    const DWORD want = size > 0x10000 ? 0x10000 : static_cast<DWORD>(size);
    if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), buf, want, &got, nullptr)) {
        const DWORD err = GetLastError();
        if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF) // a pipe closed: its end
            return 0;
        errno = err == ERROR_INVALID_HANDLE ? EBADF : EIO;
        return -1;
    }
    // At a console Ctrl-Z and Enter at the start of a line end the input.
    if (got > 0 && buf[0] == 0x1a && sysinteractive())
        return 0;
    return static_cast<long>(got);
}

LineChar syslinechar(unsigned char) { return LineChar::Plain; }

void sysrestore()
{
    restore();
    if (foundcp)
        SetConsoleOutputCP(foundcp);
    foundcp = 0;
}

void sysclear()
{
    fflush(stdout); // what was written before, then the clearing
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out, &info))
        return;
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    const COORD home = {0, 0};
    DWORD done = 0;
    FillConsoleOutputCharacterA(out, ' ', cells, home, &done);
    FillConsoleOutputAttribute(out, info.wAttributes, cells, home, &done);
    SetConsoleCursorPosition(out, home);
}

long syskey(unsigned char *b, size_t size)
{
    if (!hooked) {
        hooked = true;
        SetConsoleCtrlHandler(onevent, TRUE);
    }
    if (size < 4 || !GetConsoleMode(input, &cooked)) {
        errno = EIO;
        return -2;
    }
    InterlockedExchange(&rawon, 1);
    // One key at a time, no echo, and Ctrl-C as a key, handled below.
    SetConsoleMode(input, cooked & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                       ENABLE_PROCESSED_INPUT));
    long n = -1;
    WCHAR high = 0; // the first half of a surrogate pair
    for (;;) {
        INPUT_RECORD rec;
        DWORD got = 0;
        if (!ReadConsoleInputW(input, &rec, 1, &got)) {
            errno = GetLastError() == ERROR_INVALID_HANDLE ? EBADF : EIO;
            n = -2;
            break;
        }
        if (got == 0)
            break; // the console is gone: the end of the input
        if (rec.EventType != KEY_EVENT || !rec.Event.KeyEvent.bKeyDown)
            continue;
        const KEY_EVENT_RECORD &k = rec.Event.KeyEvent;
        const WCHAR ch = k.uChar.UnicodeChar;
        if (ch == 0) {
            const WORD vk = k.wVirtualKeyCode;
            if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_CAPITAL ||
                vk == VK_NUMLOCK || vk == VK_SCROLL || vk == VK_LWIN || vk == VK_RWIN)
                continue; // a modifier on its own is no keystroke
            b[0] = 0x1b;  // arrows and function keys: a sequence, with no character
            b[1] = '[';
            b[2] = '~';
            n = 3;
            break;
        }
        if (ch == 0x03) { // Ctrl-C: as the console would have it, once the mode is back
            restore();
            raise(SIGINT);
            break;
        }
        if (ch == 0x1a) // Ctrl-Z: the end of the input, as at a number prompt
            break;
        if (ch >= 0xd800 && ch < 0xdc00) { // a character beyond the first plane comes in two
            high = ch;
            continue;
        }
        WCHAR text[2] = {ch, 0};
        int units = 1;
        if (high && ch >= 0xdc00 && ch < 0xe000) {
            text[0] = high;
            text[1] = ch;
            units = 2;
        }
        // The keystroke's bytes are UTF-8, as on a POSIX terminal.
        const int len = WideCharToMultiByte(CP_UTF8, 0, text, units, reinterpret_cast<char *>(b),
                                            static_cast<int>(size), nullptr, nullptr);
        n = len > 0 ? len : 0;
        break;
    }
    restore();
    return n;
}

namespace {

struct Capture {
    int read = -1;  // the pipe's end that sysdrain reads
    int saved = -1; // standard output as it was
} capture;

} // namespace

bool syscapture()
{
    int fds[2];
    // A flush between two drains is one screen at most; room for many of them all the same.
    if (_pipe(fds, 1 << 20, _O_BINARY | _O_NOINHERIT) < 0)
        return false;
    capture.saved = _dup(1);
    if (capture.saved < 0 || _dup2(fds[1], 1) < 0) {
        _close(fds[0]);
        _close(fds[1]);
        if (capture.saved >= 0)
            _close(capture.saved);
        capture.saved = -1;
        return false;
    }
    _close(fds[1]);
    capture.read = fds[0];
    return true;
}

long sysdrain(char *buf, size_t size)
{
    // An anonymous pipe cannot be read without waiting: read only what it holds.
    DWORD avail = 0;
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(capture.read));
    if (!PeekNamedPipe(h, nullptr, 0, nullptr, &avail, nullptr) || avail == 0)
        return 0;
    const unsigned want = avail < size ? static_cast<unsigned>(avail) : static_cast<unsigned>(size);
    const int n = _read(capture.read, buf, want);
    return n > 0 ? n : 0;
}

void sysrelease()
{
    if (capture.saved < 0)
        return;
    _dup2(capture.saved, 1);
    _close(capture.saved);
    _close(capture.read);
    capture = Capture();
}

bool sysnowait() { return false; } // a Windows handle has no such mode

int sysput(const char *s, size_t n)
{
    const int fd = capture.saved >= 0 ? capture.saved : 1;
    while (n > 0) {
        const unsigned part = n > 0x10000 ? 0x10000u : static_cast<unsigned>(n);
        const int w = _write(fd, s, part);
        if (w < 0)
            return -1;
        s += w;
        n -= static_cast<size_t>(w);
    }
    return 0;
}
