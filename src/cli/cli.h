// The command line of the three programs: options defined once, read the GNU way, errors as
// values that main prints.
#ifndef TURBOCALC_CLI_CLI_H
#define TURBOCALC_CLI_CLI_H

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "cli/error.h"

namespace cli {

// A bad command line: status 64.
Error usage(const std::string &message);

// One option: everything --help and the manual page say of it and what it does with its value.
struct Option {
    const char *name;  // "--svg"
    const char *value; // what it takes, as --help names it ("FILE"); nullptr: a switch
    std::string help;  // one line, or more when long (--help wraps it)
    // The manual page's paragraphs on it, in roff (cli/manual.h): what follows its tag in
    // OPTIONS. "": it is told of with the next option (its tag over the next one's).
    const char *doc;
    // Takes the value ("" for a switch); returns "" when it is good, else why not (status 64).
    std::function<std::string(const std::string &value)> set;
    bool repeatable = false; // may be given more than once (each value is taken)
    // A heading --help prints before this option, if any; the manual's subsection title is its
    // text up to the first comma or colon.
    const char *section = nullptr;
};

// An option that no longer exists: its use is status 64 with the message, which names the
// new spelling. Not shown by --help.
struct Retired {
    const char *name;
    const char *message;
};

// The program as its --help and --version show it.
struct Program {
    const char *name;     // "turbocalc-sweep"
    const char *synopsis; // what follows the name on the usage line: "[OPTION]... [TABLE]"
    const char *about;    // what it does, before the options (lines end in \n)
    const char *after;    // after the options: the exit statuses and the like (lines end in \n)
    int operands;         // how many arguments that are not options it takes at most
    const char *operand;  // what one is called: "table" gives "one table at most"
    std::vector<Retired> retired;
};

// A command line read.
struct Result {
    Error error;
    std::string answer;                // --help's or --version's text: print it and stop
    std::vector<std::string> operands; // the arguments that are not options, in order
    std::set<std::string> given;       // the options given, by name
    bool has(const std::string &name) const { return given.count(name) != 0; }
};

// Reads argv against the options, which -h/--help and --version join. "--opt value" and
// "--opt=value"; "--" ends the options, and "-" alone is an operand. The whole line is read
// before --help or --version answers, so that a bad one is the error whatever comes after.
Result parse(const Program &p, const std::vector<Option> &options, int argc,
             const char *const *argv);

// The help, from the definitions; and the version with its copyright and licence.
std::string help(const Program &p, const std::vector<Option> &options);
std::string version(const Program &p);

// Prints "PROGRAM: message" on standard error and gives the status.
int fail(const char *program, const Error &e);

// Writes an answer on standard output (waited for when it does not wait, as cli::Output does):
// 0, or 2 (told on standard error) when it cannot.
int answer(const char *program, const std::string &text);

} // namespace cli

#endif
