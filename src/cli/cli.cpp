// The command line read against the options' definitions, the help made from them, and the one
// line an error ends as.
#include "cli/cli.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/files.h"
#include "cli/outputs.h"

#ifndef TURBOCALC_VERSION
#define TURBOCALC_VERSION "unknown"
#endif
#ifndef TURBOCALC_YEAR
// A build that sets its own year must give a quoted literal, because version() relies on the
// compiler joining it to the literals on either side.
#define TURBOCALC_YEAR "2026"
#endif

namespace cli {

namespace {

constexpr size_t kWidth = 80;      // of a line of --help
constexpr size_t kHelpColumn = 24; // where an option's help starts

// --help and --version, which every program has.
enum class Builtin { none, help, version };

Builtin builtin(const std::string &name)
{
    if (name == "--help" || name == "-h")
        return Builtin::help;
    return name == "--version" ? Builtin::version : Builtin::none;
}

// text from column `at` of a line that starts at `indent`, broken at spaces to fit kWidth.
std::string wrapped(const std::string &text, size_t at, size_t indent)
{
    std::string out, line;
    // Counts the characters already on the line, including what the caller put before the text, so
    // the first line breaks at the same margin as the later ones.
    size_t column = at;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        // With the help at column 24, a line holds 56 characters of text. The break needs a
        // non-empty line, so a word longer than that goes on a line of its own, uncut, and runs
        // past kWidth.
        if (!line.empty() && column + 1 + word.size() > kWidth) {
            out += line + "\n" + std::string(indent, ' ');
            line.clear();
            column = indent;
        }
        if (!line.empty()) {
            line += ' ';
            ++column;
        }
        line += word;
        column += word.size();
        start = end + 1;
    }
    return out + line + "\n";
}

std::string entry(const std::string &left, const std::string &help)
{
    std::string s = "  " + left;
    // Keeps at least two spaces between the option and its help. A left of 20 characters makes s
    // 22 long and is padded to 24; one of 21 makes it 23, and the help moves to the next line.
    if (s.size() + 1 >= kHelpColumn)
        s += "\n" + std::string(kHelpColumn, ' ');
    else
        s.resize(kHelpColumn, ' ');
    return s + wrapped(help, kHelpColumn, kHelpColumn);
}

} // namespace

Error usage(const std::string &message) { return Error{64, message}; }

namespace {

// One option's argument at argv[i] (i moved on past its value when that is the next one) into
// r; "" or why it is bad.
struct Reader {
    const Program &p;
    const std::vector<Option> &options;
    int argc;
    const char *const *argv;
    Result &r;
    Builtin asked = Builtin::none;

    const Option *find(const std::string &name) const
    {
        for (const Option &c : options)
            if (name == c.name)
                return &c;
        return nullptr;
    }

    std::string option(int &i)
    {
        const std::string arg = argv[i];
        std::string name = arg, value;
        const size_t eq = arg.find('=');
        // An equals sign counts only after two dashes; "-x=1" is looked up whole as a name. The
        // cut is at the first sign, so "--svg=a=b" gives the value "a=b".
        const bool inlined = arg.compare(0, 2, "--") == 0 && eq != std::string::npos;
        if (inlined) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        // Tested after the value is cut off, so "--old=x" and "--old x" get the same message, and
        // before find(), so the message wins over "unknown option".
        for (const Retired &old : p.retired)
            if (name == old.name)
                return old.message;
        const Builtin b = builtin(name);
        // Both spellings share one name in r.given, so "-h --help" is reported as given twice.
        if (b != Builtin::none)
            name = b == Builtin::help ? "--help" : "--version";
        const Option *o = find(name);
        if (o == nullptr && b == Builtin::none)
            return "unknown option " + name + " (see --help)";
        const bool valued = o != nullptr && o->value != nullptr;
        if (!valued && inlined)
            return name + " takes no value";
        if (valued && !inlined && i + 1 >= argc)
            return name + " needs a value";
        if (r.has(name) && (o == nullptr || !o->repeatable))
            return name + " given twice";
        // From here on o is null for a built-in option alone, since an unknown name has returned
        // above.
        r.given.insert(name);
        // Moves the caller's index too, so parse() does not read the value again as an argument.
        // The next argument is taken whatever it looks like: "--svg --help" hands "--help" to set.
        if (valued && !inlined)
            value = argv[++i];
        if (o == nullptr) {
            // The first of --help and --version on the line decides the answer.
            asked = asked == Builtin::none ? b : asked;
            return "";
        }
        return o->set(value);
    }
};

} // namespace

Result parse(const Program &p, const std::vector<Option> &options, int argc,
             const char *const *argv)
{
    Result r;
    // The reader holds r by reference and fills r.given as it goes; operands, error and answer are
    // set here.
    Reader reader{p, options, argc, argv, r};
    bool ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!ended && arg == "--") {
            // Only the first "--" is dropped. A second one finds ended set and becomes an operand.
            ended = true;
        } else if (ended || arg.size() < 2 || arg[0] != '-') {
            r.operands.push_back(arg);
        } else {
            const std::string why = reader.option(i);
            if (!why.empty()) {
                r.error = usage(why);
                return r;
            }
        }
    }
    // Counted after the loop, so a bad option anywhere on the line is reported before a surplus
    // operand. With p.operands at 0, getting here means at least one operand, so operands[0]
    // exists.
    if (r.operands.size() > static_cast<size_t>(p.operands)) {
        r.error =
            usage(p.operands == 0 ? "unexpected argument \"" + r.operands[0] + "\" (see --help)"
                                  : std::string("one ") + p.operand + " at most (see --help)");
        return r;
    }
    if (reader.asked == Builtin::help)
        r.answer = help(p, options);
    else if (reader.asked == Builtin::version)
        r.answer = version(p);
    return r;
}

std::string help(const Program &p, const std::vector<Option> &options)
{
    std::string s = std::string("usage: ") + p.name + " " + p.synopsis + "\n" + p.about + "\n";
    for (const Option &o : options) {
        if (o.section != nullptr)
            s += o.section + std::string("\n");
        s += entry(std::string(o.name) + (o.value ? std::string(" ") + o.value : ""), o.help);
    }
    s += entry("-h, --help", "show this and stop");
    s += entry("--version", "show the version, its copyright and licence, and stop");
    return s + (p.after[0] != '\0' ? "\n" : "") + p.after;
}

std::string version(const Program &p)
{
    return std::string(p.name) + " " + TURBOCALC_VERSION +
           "\nCopyright (C) " TURBOCALC_YEAR " the turbocalc developers.\n"
           "Released under the MIT License (see LICENSE); it comes with no warranty.\n";
}

int fail(const char *program, const Error &e)
{
    fprintf(stderr, "%s: %s\n", program, e.message.c_str());
    fflush(stderr);
    return e.status;
}

int answer(const char *program, const std::string &text)
{
    // putout gives 0 or an errno value, which writeerror turns into the reason shown.
    const int err = putout(text.data(), text.size());
    return err == 0 ? 0 : fail(program, writeerror("standard output", err));
}

} // namespace cli
