// Every file a companion writes, through one writer: the run's outputs checked against its
// inputs and one another before anything is read, a regular file replaced only when the run
// succeeds, anything else written into as `cat > path` would, standard output waited for.
//
// One more output for a program (say --html FILE) takes four steps:
//   1. name it among the run's outputs given to cli::distinct, with its option:
//        {"--html", s.html}
//      ("-" is standard output, which the program's options let one output take at most);
//   2. hold a cli::Output for the whole run and open(path) it before the work, so that a path
//      that cannot be written fails at once;
//   3. write into file(), a FILE * like any other (fprintf, fwrite, a writer taking one);
//   4. when every other step of the run has gone through, finish() every output (standard
//      output last), then commit() each, and tell the first error. A run that fails just lets its
//      Outputs go: the destructor leaves each path as it was.
#ifndef TURBOCALC_CLI_OUTPUTS_H
#define TURBOCALC_CLI_OUTPUTS_H

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/error.h"

namespace cli {

// A file of the run, as its messages name it: the option or what it is ("--svg", "the
// table"), and its path ("-": standard input or output).
struct Named {
    std::string what;
    std::string path;
};

// Status 64 when an output is the same file as an input or as another output, by device and
// inode, so that a second path to one file (a symlink, a hard link, "./x") is caught too. An
// input that is a folder stands for the map files in it (its .csv and .txt files, not hidden
// ones); standard input ("-") for the file it is. Only regular files are compared, and paths
// not there yet among the outputs: writing twice into a device or a FIFO harms no input.
Error distinct(const std::vector<Named> &inputs, const std::vector<Named> &outputs);

// One output of the run.
//   - "-": standard output. What is written is held until commit(), so that a run that fails
//     writes nothing there; then written out, waiting for a descriptor that does not wait for
//     its reader (O_NONBLOCK) for as long as it takes.
//   - A regular file, or a path not there yet (after following symlinks: the link's target):
//     written beside it under a name of its own (PATH.tmp-PID-N) and renamed onto it by
//     commit(), with the old file's mode and, where the process may, its owner and group. A
//     file of more than one name (a hard link), or one in a folder where no file can be made
//     beside it, is held elsewhere and copied into it by commit(), so that every name keeps
//     it. A terminating signal (HUP, INT, QUIT, TERM, PIPE,
//     XFSZ) removes the unfinished file before the process dies by it.
//   - Anything else (a character device, a FIFO, a socket, Windows' NUL): opened and written
//     into straight away, as `cat > path` would.
// A write that fails keeps its errno for the message ("No space left on device").
class Output {
  public:
    Output();
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;
    ~Output();
    // Opens the output; the error (status 2) names path as given.
    Error open(const std::string &path);
    bool isopen() const { return file_ != nullptr || finished_; }
    FILE *file() const { return file_; }
    bool standard() const { return path_ == "-"; } // standard output
    // What a failed write gives: "PATH: cannot write: REASON", status 2.
    Error failure() const;
    // Writes everything out: a scratch file or a device closed, standard output written. After
    // this only commit() is left, which seldom fails: a run with several outputs finishes
    // them all before it commits any, so that a full disk or standard output fails the run
    // before any file is replaced.
    Error finish();
    // finish() if not yet done, then puts the file in place; the error names the path.
    Error commit();
    // Lets the unfinished output go: a scratch file is removed, the path left as it was.
    void discard();

    struct Sink; // the descriptor under file() and the errno of its first failed write

  private:
    std::string path_;      // as given, for the messages
    std::string target_;    // the file written: path_ with its symlinks followed
    std::string temp_;      // the scratch file renamed onto target_, or ""
    bool copyin_ = false;   // commit() copies the held bytes into target_ (a hard link's file)
    bool finished_ = false; // finish() went through
    FILE *file_ = nullptr;
    std::unique_ptr<Sink> sink_;
    int slot_ = -1; // in the table of files a signal removes
};

// Standard input as a stream that waits for a descriptor that does not wait for its writer
// (O_NONBLOCK), where stdio would take "no data yet" for an error. Closing it leaves
// descriptor 0 open.
FILE *standardinput();

// A file for this run alone, without a name, gone when it is closed or the run ends.
FILE *scratch();

// Writes the bytes to standard output, waiting for it as Output does: 0, or the errno.
int putout(const char *s, size_t n);

} // namespace cli

#endif
