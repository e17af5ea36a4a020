// What the programs say of a file they cannot read or write, the standard descriptors checked
// before any file is opened, and a file replaced only when its run succeeds.
#ifndef TURBOCALC_CLI_FILES_H
#define TURBOCALC_CLI_FILES_H

#include <cstdio>
#include <string>

#include "cli/cli.h"

namespace cli {

// "FILE: cannot read: REASON" and "FILE: cannot write: REASON", REASON strerror(err) (EIO when
// err is 0, as a stream's error flag leaves no errno). An empty name is shown as "".
std::string cannotread(const std::string &file, int err);
std::string cannotwrite(const std::string &file, int err);
// The same as an error of status 2.
Error readerror(const std::string &file, int err);
Error writeerror(const std::string &file, int err);

// Descriptors 0 to 2, before any file is opened: one that is closed is opened on the null
// device, so that no file of the run takes its place. A closed standard input the run reads
// from, or a closed standard output it writes to, is the error (status 2).
Error standard(bool readsinput, bool writesoutput);

// A file written beside its place under a name of its own and renamed into place by commit():
// a run that fails leaves the file that was there as it was (the destructor removes the
// unfinished one).
class Replacement {
  public:
    Replacement() = default;
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;
    ~Replacement();
    // Opens the file beside path; the error names path.
    Error open(const std::string &path);
    FILE *file() const { return file_; }
    // Closes it and renames it onto path; the error names path (and the unfinished file goes).
    Error commit();
    // Removes the unfinished file, if any.
    void discard();

  private:
    std::string path_, temp_;
    FILE *file_ = nullptr;
};

} // namespace cli

#endif
