// A program's manual page made from its definitions: the SYNOPSIS from its usage line and the
// OPTIONS from each option's doc, put into the page's template at build time, so that --help
// and the manual say the same of every option.
#ifndef TURBOCALC_CLI_MANUAL_H
#define TURBOCALC_CLI_MANUAL_H

#include <string>
#include <vector>

#include "cli/cli.h"

namespace cli {

// The template's lines that the generated parts replace, each a roff comment on a line alone.
constexpr const char *kSynopsisMark = ".\\\" generated: synopsis";
constexpr const char *kOptionsMark = ".\\\" generated: options";

// The SYNOPSIS lines, in roff: each usage of p.synopsis (a new one where the program's name
// starts it again), then the one of --help and --version unless the usage names them. On a
// usage that names no option itself, "[OPTION]..." is the options themselves, one by one.
// In a usage: an option is bold, a word in capitals is a value (italic, in small letters),
// another word is literal (bold), and the signs between are roman.
std::string synopsis(const Program &p, const std::vector<Option> &options);

// The OPTIONS entries, in roff: for each option a tagged paragraph, its name and value as the
// tag and its doc below (a subsection before it where --help prints a heading), then -h,
// --help and --version. Fails (status 1) when an option has no doc, or the last has "".
std::string entries(const std::vector<Option> &options, Error &error);

// The manual page from its template: in = the template, out = the page; each mark replaced by
// its part. Returns "" or why it could not.
std::string page(const Program &p, const std::vector<Option> &options, const std::string &in,
                 std::string &out);

// A generator's main: "PROGRAM-manual TEMPLATE PAGE" writes PAGE from TEMPLATE; 0, or 1 with
// a line on standard error.
int manualmain(const Program &p, const std::vector<Option> &options, int argc,
               const char *const *argv);

} // namespace cli

#endif
