// A map file's bytes into records, as spreadsheets and digitisers write CSV.
#include <string>

#include "forms.h"
#include "table.h"
#include "text.h"

namespace map {

using namespace text;

std::string at(const std::string &path, long line)
{
    return path + ", line " + std::to_string(line);
}

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// The length of the line end at i ("\r\n" 2, "\n" or "\r" 1), or 0.
size_t lineend(const std::string &t, size_t i)
{
    if (i >= t.size())
        return 0;
    if (t[i] == '\r')
        return i + 1 < t.size() && t[i + 1] == '\n' ? 2 : 1;
    return t[i] == '\n' ? 1 : 0;
}

// Whether the record from i has a ";" outside quotes before its end.
bool semicolons(const std::string &t, size_t i)
{
    bool quoted = false;
    for (; i < t.size(); ++i) {
        if (t[i] == '"')
            quoted = !quoted;
        else if (!quoted && (t[i] == '\n' || t[i] == '\r'))
            return false;
        else if (!quoted && t[i] == ';')
            return true;
    }
    return false;
}

} // namespace

bool split(const std::string &path, const std::string &text, Records &out, Error &e)
{
    out.path = path;
    size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    long line = 1;
    char sep = 0;
    while (i < text.size()) {
        size_t j = i;
        while (j < text.size() && blank(text[j]))
            ++j;
        if (const size_t n = lineend(text, j)) { // a blank line
            i = j + n;
            ++line;
            continue;
        }
        if (j < text.size() && text[j] == '#') { // a comment line
            while (j < text.size() && !lineend(text, j))
                ++j;
            i = j + lineend(text, j);
            ++line;
            continue;
        }
        if (j >= text.size())
            break;
        if (sep == 0) {
            sep = semicolons(text, j) ? ';' : ',';
            out.decimal = sep == ';' ? ',' : '.';
        }
        Record r;
        r.line = line;
        std::string cell;
        bool quoted = false, wasquoted = false;
        size_t kept = 0; // the cell's length up to its last byte that is no blank outside quotes
        auto endcell = [&] {
            if (!wasquoted)
                cell.erase(kept);
            size_t from = 0;
            while (!wasquoted && from < cell.size() && blank(cell[from]))
                ++from;
            r.cells.push_back(cell.substr(from));
            cell.clear();
            kept = 0;
            wasquoted = false;
        };
        for (;;) {
            if (j >= text.size()) {
                endcell();
                break;
            }
            const char c = text[j];
            if (quoted) {
                if (c == '"' && j + 1 < text.size() && text[j + 1] == '"') {
                    cell.push_back('"');
                    ++j;
                } else if (c == '"') {
                    quoted = false;
                } else {
                    if (c == '\n' || (c == '\r' && (j + 1 >= text.size() || text[j + 1] != '\n')))
                        ++line;
                    cell.push_back(c);
                }
                kept = cell.size();
                ++j;
            } else if (const size_t n = lineend(text, j)) {
                endcell();
                j += n;
                ++line;
                break;
            } else if (c == sep) {
                endcell();
                ++j;
            } else if (c == '"' && cell.find_first_not_of(" \t") == std::string::npos) {
                cell.clear();
                quoted = wasquoted = true;
                ++j;
            } else if (wasquoted && blank(c)) {
                ++j; // blanks after a quoted cell
            } else {
                cell.push_back(c);
                if (!blank(c))
                    kept = cell.size();
                ++j;
            }
            if (cell.size() >= table::kLongest)
                return fail(e, 1,
                            at(path, r.line) + ": a cell of " + std::to_string(table::kLongest) +
                                " characters or more");
        }
        while (!r.cells.empty() && r.cells.back().empty())
            r.cells.pop_back(); // trailing separators
        out.all.push_back(r);
        i = j;
    }
    return true;
}

} // namespace map
