// Drives a program through a pseudo-terminal as a person would: wait for what it shows, then
// type. Everything the program wrote (and the terminal echoed) is kept as the transcript.
#ifndef TESTS_PTY_H
#define TESTS_PTY_H

#include <functional>
#include <string>

#include <sys/types.h>
#include <termios.h>

// How the program is started on its terminal.
struct PtyStart {
    const char *term = "xterm"; // TERM, or nullptr for none
    enum Modes { Line, NoCanon, Raw };
    Modes modes = Line; // the terminal as found: line mode, -icanon, or raw (stty raw)
    std::string in;     // a file for its standard input, or "" for the terminal
    std::string out;    // a file for its standard output, or "" for the terminal
    bool nohup = false; // started with SIGHUP ignored
    std::function<void(struct termios &)> adjust; // changes the modes as found further
    std::function<void()> setup; // run in the child last, before the program starts
};

class Pty {
  public:
    // Starts the program on a new terminal of 80x24 with the kernel's default modes.
    explicit Pty(const PtyStart &start = PtyStart());
    ~Pty();
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;

    // Waits until the output since the last wait holds text and the terminal is in canonical
    // (line) mode, or in non-canonical (one-key) mode; false as soon as the program has ended
    // or sits waiting with no output for two seconds, or after 20 s.
    bool waitline(const std::string &text) { return wait(text, 1); }
    bool waitkey(const std::string &text) { return wait(text, 0); }

    // Waits until the program has read all that was typed and sits waiting, with no output
    // for a while; false as soon as it has ended, or after the timeout.
    bool waitidle();

    // Waits until the program has read count bytes in all (as bytesread() counts them) and sits
    // waiting with nothing typed that it could read now; false as soon as it has ended, or
    // after the timeout. The wait is on the program's state, not on a quiet time.
    bool waitread(long long count);
    // What the program has read in all, from every file, since it started (-1 if unknown).
    long long bytesread() const;

    void type(const std::string &bytes);
    void hangup();       // closes the terminal's other end, as a closed terminal window does
    bool hungup() const; // the hangup is complete: the terminal answers no more
    void resume();       // output flows again after it was stopped (tcflow TCOOFF)

    // Waits for the program to end and returns its wait status; -1 after the timeout.
    int finish();

    const std::string &transcript() const { return out_; }
    struct termios modes() const;                          // the terminal's modes now
    const struct termios &found() const { return found_; } // as the program found them
    void setmodes(const struct termios &t);
    size_t unread() const; // bytes typed that nobody has read
    pid_t pid() const { return pid_; }
    pid_t foreground() const; // the terminal's foreground process group

  private:
    bool wait(const std::string &text, int canonical);
    bool pump(int ms); // reads what is there within ms; false when nothing came
    bool stuck();      // the program has ended, or waits and has written nothing for a while

    int master_ = -1;
    int slave_ = -1; // held open so that the modes can be read after the program ends
    pid_t pid_ = -1;
    int status_ = -1;
    std::string out_;
    size_t mark_ = 0;
    struct termios found_ = {};
    long long lastout_ = 0; // when output last came
};

// The exit status in a wait status, or -1 when the process did not exit (or never ended).
int exitcode(int status);

// Whether two sets of terminal modes are the same.
bool samemodes(const struct termios &a, const struct termios &b);

// The same bytes with the terminal's line ends as "\n" and each screen clearing as the fresh
// line a scripted run starts there, so a terminal transcript reads as a scripted one.
std::string screentext(std::string terminal);

#endif
