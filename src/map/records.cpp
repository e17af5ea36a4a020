// A map file's bytes into records, as spreadsheets and digitisers write CSV.
#include <string>

#include "map/forms.h"
#include "map/text.h"
#include "table/table.h"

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

// The separator the record from i suggests: ";" when it has one outside quotes before its end,
// a tab when it has tabs there and no comma, else ",".
char separator(const std::string &t, size_t i)
{
    bool quoted = false, tabs = false, commas = false;
    for (; i < t.size(); ++i) {
        if (t[i] == '"')
            quoted = !quoted;
        else if (!quoted && (t[i] == '\n' || t[i] == '\r'))
            break;
        else if (!quoted && t[i] == ';')
            return ';';
        else if (!quoted)
            tabs = tabs || t[i] == '\t', commas = commas || t[i] == ',';
    }
    return tabs && !commas ? '\t' : ',';
}

} // namespace

namespace {

// One record's cells, read from t at j to the end of its line (quoted line ends are the cell's).
struct Cells {
    const std::string &t;
    size_t j;
    long line;
    char sep;
    Record r;
    std::string cell;
    bool quoted = false, wasquoted = false;
    size_t kept = 0; // the cell's length up to its last byte that is no blank outside quotes

    void endcell()
    {
        if (!wasquoted)
            cell.erase(kept);
        size_t from = 0;
        while (!wasquoted && from < cell.size() && blank(cell[from]))
            ++from;
        r.cells.push_back(cell.substr(from));
        cell.clear();
        kept = 0;
        wasquoted = false;
    }
    // A byte inside quotes: a doubled quote is one, a lone one ends them.
    void inquotes(char c)
    {
        if (c == '"' && j + 1 < t.size() && t[j + 1] == '"') {
            cell.push_back('"');
            ++j;
        } else if (c == '"') {
            quoted = false;
        } else {
            if (c == '\n' || (c == '\r' && (j + 1 >= t.size() || t[j + 1] != '\n')))
                ++line;
            cell.push_back(c);
        }
        kept = cell.size();
        ++j;
    }
    // A byte outside quotes; true at the record's end.
    bool outside(char c)
    {
        if (const size_t n = lineend(t, j)) {
            endcell();
            j += n;
            ++line;
            return true;
        }
        ++j;
        if (c == sep) {
            endcell();
        } else if (c == '"' && cell.find_first_not_of(" \t") == std::string::npos) {
            cell.clear();
            quoted = wasquoted = true;
        } else if (!(wasquoted && blank(c))) { // blanks after a quoted cell are passed over
            cell.push_back(c);
            if (!blank(c))
                kept = cell.size();
        }
        return false;
    }
    // The record; false at a cell of table::kLongest bytes or more.
    bool read()
    {
        for (;;) {
            if (j >= t.size()) {
                endcell();
                return true;
            }
            if (quoted)
                inquotes(t[j]);
            else if (outside(t[j]))
                return true;
            if (cell.size() >= table::kLongest)
                return false;
        }
    }
};

// Past the blank lines and comment lines from i; false at the end of the text.
bool skip(const std::string &text, size_t &i, long &line)
{
    while (i < text.size()) {
        size_t j = i;
        while (j < text.size() && blank(text[j]))
            ++j;
        if (j < text.size() && (text[j] == '#' || text[j] == '%'))
            while (j < text.size() && !lineend(text, j))
                ++j;
        const size_t n = lineend(text, j);
        if (n == 0)
            return j < text.size();
        i = j + n;
        ++line;
    }
    return false;
}

} // namespace

bool split(const std::string &path, const std::string &text, Records &out, cli::Error &e)
{
    out.path = path;
    size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    long line = 1;
    char sep = 0;
    while (skip(text, i, line)) {
        if (sep == 0) {
            sep = separator(text, i);
            out.decimal = sep == ';' ? ',' : '.';
        }
        Cells c{text, i, line, sep, Record(), std::string()};
        c.r.line = line;
        if (!c.read())
            return fail(e, 1,
                        at(path, line) + ": a cell of " + std::to_string(table::kLongest) +
                            " characters or more");
        while (!c.r.cells.empty() && c.r.cells.back().empty())
            c.r.cells.pop_back(); // trailing separators
        out.all.push_back(c.r);
        i = c.j;
        line = c.line;
    }
    return true;
}

} // namespace map
