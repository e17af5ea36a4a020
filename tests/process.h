// Starts the program as the tests do: in a child whose standard streams the test sets up, with
// what it wrote to stderr, how it ended and how much it took, as seen from outside.
#ifndef TESTS_PROCESS_H
#define TESTS_PROCESS_H

#include <cstdio>
#include <functional>
#include <string>

#include <sys/types.h>

// In a child: runs the program in place of the child (TURBOCALC_BIN, no arguments).
[[noreturn]] void execprogram();

struct Ran {
    int status = -1;      // the wait status
    std::string err;      // what it wrote to stderr
    long maxrsskb = 0;    // its peak resident memory
    double cpu = 0;       // its processor time, in seconds
    int exitcode() const; // its exit status, or -1 when it did not exit
};

// The program running, with its stderr to a file: setup (in the child) arranges stdin and
// stdout, and whatever else the test needs, before the program starts.
class Program {
  public:
    explicit Program(const std::function<void()> &setup);
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;
    pid_t pid() const { return pid_; }
    Ran wait(); // waits for it to end

  private:
    pid_t pid_ = -1;
    FILE *err_ = nullptr;
    bool done_ = false;
};

Ran runprogram(const std::function<void()> &setup);

// A full device of the tests' own (character device 1,7, made with mknod in a scratch folder),
// never the machine's /dev/full: a faulty run as root could replace that for every program.
// Null where none can be made (mknod needs root): the test is skipped then.
const char *fulldevice();
// A descriptor open for writing on a scratch file of its own, already unlinked: where output
// goes that the test does not read.
int sinkfd();

// Runs the program with input as its standard input (a file) and its standard output to a
// file: what it wrote there, and how it ended.
std::string runscript(const std::string &input, Ran &ran);

// A file holding text, open for reading at its start.
int textfile(const std::string &text);
std::string readall(int fd); // from its start

// The state letter of a process in /proc (R running, S sleeping, T stopped, Z ended), or '?'.
char procstate(pid_t pid);

#endif
