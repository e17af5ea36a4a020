// What went wrong, as a value every room returns and main prints: one type for the three programs.
#ifndef TURBOCALC_CLI_ERROR_H
#define TURBOCALC_CLI_ERROR_H

#include <string>

namespace cli {

// What went wrong, for main to print as one line ("PROGRAM: message") and return as the
// status (1 bad data, 2 a file, 64 an option). status 0 is no error.
struct Error {
    int status = 0;
    std::string message;
    explicit operator bool() const { return status != 0; }
};

} // namespace cli

#endif
