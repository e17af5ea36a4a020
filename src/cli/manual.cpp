// The manual page's SYNOPSIS and OPTIONS made from the definitions --help is made from.
#include "cli/manual.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cli {

namespace {

// Compared as plain ASCII ranges, so the page does not change with the locale of the machine that
// makes it.
bool upper(char c) { return c >= 'A' && c <= 'Z'; }
bool lower(char c) { return c >= 'a' && c <= 'z'; }
bool wordchar(char c) { return upper(c) || lower(c) || (c >= '0' && c <= '9') || c == '_'; }

// Text as roff shows it literally: a minus as a minus, a backslash as itself.
std::string escaped(const std::string &text)
{
    std::string out;
    for (const char c : text)
        out += c == '-' ? "\\-" : c == '\\' ? "\\e" : std::string(1, c);
    return out;
}

// One word of a usage line or a tag in roff: an option bold, a value (a word in capitals)
// italic in small letters, another word bold, the signs between roman.
std::string roff(const std::string &word)
{
    std::string out;
    size_t i = 0;
    // Each turn takes the longest run of one kind and so moves on by at least one character.
    // "[--svg" gives "[" as it is, then "\fB\-\-svg\fR".
    while (i < word.size()) {
        size_t j = i;
        // A dash starts an option only when a dash or a word character follows. One that stands
        // alone falls to the last branch, with the brackets and dots.
        if (word[i] == '-' && i + 1 < word.size() &&
            (word[i + 1] == '-' || wordchar(word[i + 1]))) {
            while (j < word.size() && (word[j] == '-' || wordchar(word[j])))
                ++j;
            out += "\\fB" + escaped(word.substr(i, j - i)) + "\\fR";
        } else if (wordchar(word[i])) {
            bool capitals = false, small = false;
            while (j < word.size() && wordchar(word[j])) {
                capitals = capitals || upper(word[j]);
                small = small || lower(word[j]);
                ++j;
            }
            std::string w = word.substr(i, j - i);
            // "FILE" becomes "\fIfile\fR". A word of mixed case, or one of digits alone, fails
            // this test and stays bold as written.
            if (capitals && !small) {
                for (char &c : w)
                    c = upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
                out += "\\fI" + escaped(w) + "\\fR";
            } else {
                out += "\\fB" + escaped(w) + "\\fR";
            }
        } else {
            // Stops before a dash that would start an option, by the same test as the first
            // branch. The two must agree, or an option after a bracket would lose its bold.
            while (j < word.size() && !wordchar(word[j]) &&
                   !(word[j] == '-' && j + 1 < word.size() &&
                     (word[j + 1] == '-' || wordchar(word[j + 1]))))
                ++j;
            out += escaped(word.substr(i, j - i));
        }
        i = j;
    }
    return out;
}

std::vector<std::string> words(const std::string &text)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t start = text.find_first_not_of(" \n", i);
        if (start == std::string::npos)
            break;
        size_t end = text.find_first_of(" \n", start);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(start, end - start));
        i = end;
    }
    return out;
}

// An option as a usage line names it: "[--svg FILE]", "[--map FILE]..." (repeatable).
std::string listed(const Option &o)
{
    std::string s = "[" + roff(o.name);
    // An unbreakable space in roff, which keeps an option and its value on one line of the page.
    if (o.value != nullptr)
        s += "\\~" + roff(o.value);
    return s + "]" + (o.repeatable ? "..." : "");
}

// An option as its entry's tag: "--svg FILE".
std::string tag(const Option &o)
{
    return roff(o.name) + (o.value != nullptr ? " " + roff(o.value) : "") + "\n";
}

// One usage: the program's name, then its words, "[OPTION]..." the options where it names none.
std::string usage(const Program &p, const std::vector<Option> &options,
                  const std::vector<std::string> &line)
{
    // A usage that spells out an option itself keeps a literal "[OPTION]...", so that its options
    // are not listed a second time.
    bool names = false;
    for (const std::string &w : line)
        names = names || w.find("--") != std::string::npos;
    std::vector<std::string> parts;
    for (const std::string &w : line) {
        if (w == "[OPTION]..." && !names)
            for (const Option &o : options)
                parts.push_back(listed(o));
        else
            parts.push_back(roff(w));
    }
    // Lines of the source kept short; the page fills them as it will.
    std::string out = std::string(".B ") + p.name + "\n", text;
    for (const std::string &part : parts) {
        // A part is not split, so one longer than 90 characters gets a source line to itself.
        if (!text.empty() && text.size() + 1 + part.size() > 90) {
            out += text + "\n";
            text.clear();
        }
        text += (text.empty() ? "" : " ") + part;
    }
    return out + text + "\n";
}

} // namespace

std::string synopsis(const Program &p, const std::vector<Option> &options)
{
    // Starts with one empty usage, because the synopsis leaves out the first program name. Each
    // later occurrence of the name opens another: "A NAME B" gives two usages, A and B.
    std::vector<std::vector<std::string>> usages(1);
    for (const std::string &w : words(p.synopsis)) {
        if (w == p.name)
            usages.emplace_back();
        else
            usages.back().push_back(w);
    }
    // These words contain "--help", so usage() finds a named option and expands nothing in this
    // line.
    if (std::string(p.synopsis).find("--help") == std::string::npos)
        usages.push_back({"-h", "|", "--help", "|", "--version"});
    std::string out;
    for (const std::vector<std::string> &line : usages)
        out += (out.empty() ? "" : ".br\n") + usage(p, options, line);
    return out;
}

std::string entries(const std::vector<Option> &options, Error &error)
{
    std::string out;
    bool joined = false; // the entry before gave its tag only
    for (const Option &o : options) {
        if (o.doc == nullptr) {
            error = Error{1, std::string(o.name) + " has no doc for the manual page"};
            return "";
        }
        if (o.section != nullptr) {
            const std::string heading = o.section;
            out += ".SS " + heading.substr(0, heading.find_first_of(",:")) + "\n";
        }
        // .TQ adds a further tag to the paragraph .TP began. An option with an empty doc followed
        // by one with text gives .TP, the first tag, .TQ, the second tag, then the text they
        // share.
        out += (joined ? ".TQ\n" : ".TP\n") + tag(o);
        joined = o.doc[0] == '\0';
        if (joined)
            continue;
        const std::string doc = o.doc;
        // The next request must start a line to be read as one, hence the newline. back() is valid
        // because an empty doc has already gone on to the next option.
        out += doc + (doc.back() == '\n' ? "" : "\n");
    }
    // Tags still waiting for a text would otherwise run into the --help entry below and take its
    // description. joined is true only after an option was read, so back() exists.
    if (joined) {
        error = Error{1, std::string(options.back().name) +
                             " has an empty doc, and no option after it"};
        return "";
    }
    return out + ".TP\n" + roff("-h,") + " " + roff("--help") + "\nShow the usage line" +
           (options.empty() ? " and what the program does"
                            : ", what the program does and its options") +
           ", on standard output, and stop.\n"
           ".TP\n" +
           roff("--version") +
           "\nShow the program's name and version, its copyright and its licence on standard "
           "output, and stop.\n";
}

std::string page(const Program &p, const std::vector<Option> &options, const std::string &in,
                 std::string &out)
{
    Error error;
    // Both parts are made before out is touched; the elements are evaluated in order, and error is
    // looked at once entries() has run.
    const std::string parts[2] = {synopsis(p, options), entries(options, error)};
    if (error)
        return error.message;
    const char *const marks[2] = {kSynopsisMark, kOptionsMark};
    int seen[2] = {0, 0};
    out.clear();
    size_t at = 0;
    while (at < in.size()) {
        size_t end = in.find('\n', at);
        // The newline stays with its line, so the template is copied byte for byte. A mark on a
        // last line that lacks a newline does not match and counts as absent.
        end = end == std::string::npos ? in.size() : end + 1;
        const std::string line = in.substr(at, end - at);
        at = end;
        bool marked = false;
        for (int k = 0; k < 2; ++k)
            if (line == std::string(marks[k]) + "\n") {
                out += parts[k];
                ++seen[k];
                marked = true;
            }
        if (!marked)
            out += line;
    }
    // Each mark must occur exactly once. By now out is already filled, so a caller must look at
    // the returned message before using it.
    for (int k = 0; k < 2; ++k)
        if (seen[k] != 1)
            return std::string("the template has ") + (seen[k] == 0 ? "no" : "more than one") +
                   " line \"" + marks[k] + "\"";
    return "";
}

namespace {

bool slurp(const char *path, std::string &text)
{
    FILE *f = fopen(path, "rb");
    if (f == nullptr)
        return false;
    char buf[8192];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    // Read before fclose, after which f may not be used. fclose stands first in the return, so the
    // file is closed even when reading failed.
    const bool ok = ferror(f) == 0;
    return fclose(f) == 0 && ok;
}

bool spill(const char *path, const std::string &text)
{
    FILE *f = fopen(path, "wb");
    if (f == nullptr)
        return false;
    const bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    // Buffered bytes may reach the disk only at fclose, so its result counts as part of the write.
    return fclose(f) == 0 && ok;
}

} // namespace

int manualmain(const Program &p, const std::vector<Option> &options, int argc,
               const char *const *argv)
{
    const std::string me = std::string(p.name) + "-manual";
    if (argc != 3) {
        fprintf(stderr, "%s: usage: %s TEMPLATE PAGE\n", me.c_str(), me.c_str());
        return 64;
    }
    std::string in, out;
    if (!slurp(argv[1], in)) {
        fprintf(stderr, "%s: %s: %s\n", me.c_str(), argv[1], strerror(errno));
        return 2;
    }
    const std::string why = page(p, options, in, out);
    if (!why.empty()) {
        fprintf(stderr, "%s: %s: %s\n", me.c_str(), argv[1], why.c_str());
        return 1;
    }
    if (!spill(argv[2], out)) {
        fprintf(stderr, "%s: %s: %s\n", me.c_str(), argv[2], strerror(errno));
        // A failed write can leave part of a page behind, which a later build step could take for
        // a finished one. The message comes first, since remove may change errno.
        remove(argv[2]);
        return 2;
    }
    return 0;
}

} // namespace cli
