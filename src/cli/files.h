// What the programs say of a file they cannot read or write, and the standard descriptors
// checked before any file is opened. The outputs themselves: cli/outputs.h.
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

} // namespace cli

#endif
