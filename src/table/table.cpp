// CSV as spreadsheets write it, read a record at a time.
#include "table.h"

#include <cstdio>
#include <cstdlib>

namespace table {

namespace {

constexpr size_t kHeaderMost = 1 << 20; // a header line longer than this is cut there

bool blank(int c) { return c == ' ' || c == '\t'; }

// A quoted cell's text after its opening quote, up to its closing quote: each line end in it
// is one "\n". Returns what follows the closing quote, or EOF (the record is left open).
template <typename Get, typename Add, typename Lineend>
int quoted(Get get, Add add, Lineend lineend, Record &r)
{
    for (;;) {
        int c = get();
        if (c == EOF) {
            r.open = true;
            return EOF;
        }
        if (c == '"') {
            c = get();
            if (c != '"')
                return c; // the closing quote
        }
        if (c == '\r' || c == '\n') {
            lineend(c);
            add('\n');
            continue;
        }
        add(c);
    }
}

// Text from c up to the separator or the line end, blanks at its end left out. Returns the
// character that ended it.
template <typename Get, typename Add> int plain(int c, Get get, Add add, char sep)
{
    std::string blanks; // held until something other than a blank follows them
    while (c != EOF && c != sep && c != '\n' && c != '\r') {
        if (blank(c) && blanks.size() < kLongest) {
            blanks.push_back(static_cast<char>(c));
        } else {
            for (const char b : blanks)
                add(b);
            blanks.clear();
            add(c);
        }
        c = get();
    }
    return c;
}

// Parses one record from get() (EOF at its end) with sep between cells. lineend is called at
// each line end inside or at the end of the record.
template <typename Get, typename Unget, typename Lineend>
void parse(Get get, Unget unget, Lineend lineend, char sep, Record &r)
{
    r.cells.clear();
    r.toolong = -1;
    r.open = false;
    std::string cell;
    auto add = [&](int c) {
        if (cell.size() + 1 < kLongest)
            cell.push_back(static_cast<char>(c));
        else if (r.toolong < 0)
            r.toolong = static_cast<int>(r.cells.size());
    };
    // A line end: "\n", "\r\n" or a lone "\r", counted.
    auto end = [&](int c) {
        if (c == '\r') {
            const int d = get();
            if (d != '\n' && d != EOF)
                unget(d);
        }
        lineend();
    };
    for (;;) {
        cell.clear();
        int c = get();
        while (blank(c))
            c = get();
        if (c == '"') {
            // Blanks after the closing quote are passed over; anything else is kept.
            c = quoted(get, add, end, r);
            while (blank(c))
                c = get();
        }
        c = plain(c, get, add, sep);
        r.cells.push_back(cell);
        if (c == sep)
            continue;
        if (c != EOF)
            end(c);
        return;
    }
}

} // namespace

int Reader::get()
{
    if (nback_ > 0)
        return back_[--nback_];
    const int c = getc(in_);
    if (started_)
        return c;
    started_ = true;
    // A UTF-8 byte-order mark, as "CSV UTF-8" writes it, is no part of the first cell.
    if (c != 0xef)
        return c;
    const int b = getc(in_);
    const int o = b == 0xbb ? getc(in_) : EOF;
    if (b == 0xbb && o == 0xbf)
        return get();
    // Not a mark after all: the bytes stay, as the cell's own.
    if (o != EOF)
        unget(o);
    if (b != EOF)
        unget(b);
    return c;
}

void Reader::unget(int c) { back_[nback_++] = c; }

// Passes over what is left of a line after c, its line end included.
void Reader::skipline(int c)
{
    while (c != EOF && c != '\n' && c != '\r')
        c = get();
    endline(c);
}

// Counts the line end c ("\n", "\r\n" or a lone "\r"), if it is one.
void Reader::endline(int c)
{
    if (c == '\r') {
        const int d = get();
        if (d != '\n' && d != EOF)
            unget(d);
    }
    if (c == '\n' || c == '\r')
        ++line_;
}

bool Reader::next(Record &r)
{
    for (;;) {
        // Blank lines and comment lines are passed over.
        int c = get();
        while (blank(c))
            c = get();
        if (c == EOF)
            return false;
        if (c == '#' || c == '\n' || c == '\r') {
            if (c == '#')
                skipline(c);
            else
                endline(c);
            continue;
        }
        unget(c);
        r.line = line_;
        if (sep_ != 0) {
            parse([this] { return get(); }, [this](int d) { unget(d); }, [this] { ++line_; }, sep_,
                  r);
            return true;
        }
        // The header: read as written first, to find its separator.
        std::string text;
        bool quoted = false, semicolon = false;
        for (;;) {
            c = get();
            if (c == EOF || (!quoted && (c == '\n' || c == '\r')))
                break;
            if (c == '"')
                quoted = !quoted;
            else if (c == ';' && !quoted)
                semicolon = true;
            else if (c == '\n')
                ++line_;
            if (text.size() < kHeaderMost)
                text.push_back(static_cast<char>(c));
        }
        endline(c);
        sep_ = semicolon ? ';' : ',';
        size_t at = 0;
        parse([&] { return at < text.size() ? static_cast<unsigned char>(text[at++]) : EOF; },
              [&](int) { --at; }, [] {}, sep_, r);
        return true;
    }
}

std::string name(const std::string &cell)
{
    size_t from = 0, to = cell.size();
    while (from < to && blank(cell[from]))
        ++from;
    while (to > from && blank(cell[to - 1]))
        --to;
    std::string s = cell.substr(from, to - from);
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool number(const std::string &cell, char decimal, double &value)
{
    const size_t n = cell.size();
    size_t i = 0;
    auto digits = [&] {
        const size_t from = i;
        while (i < n && cell[i] >= '0' && cell[i] <= '9')
            ++i;
        return i - from;
    };
    if (i < n && (cell[i] == '+' || cell[i] == '-'))
        ++i;
    size_t mantissa = digits();
    if (i < n && cell[i] == decimal) {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < n && (cell[i] == 'e' || cell[i] == 'E')) {
        ++i;
        if (i < n && (cell[i] == '+' || cell[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    if (i != n)
        return false;
    // The program never leaves the C locale, so strtod reads a point whatever the user's is.
    const std::string text = reply(cell, decimal);
    value = strtod(text.c_str(), nullptr);
    return true;
}

std::string reply(const std::string &cell, char decimal)
{
    std::string s = cell;
    if (decimal != '.')
        for (char &c : s)
            if (c == decimal)
                c = '.';
    return s;
}

std::string fixed(double v, int decimals)
{
    char b[400];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    std::string s = b;
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
    return s;
}

} // namespace table
