// CSV as spreadsheets write it, read a record at a time.
#include "table/table.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace table {

namespace {

constexpr size_t kHeaderMost = 1 << 20; // a header line longer than this is cut there

bool blank(int c) { return c == ' ' || c == '\t'; }
// A blank between cells: a tab is none where it is the separator.
bool blank(int c, char sep) { return c == ' ' || (c == '\t' && sep != '\t'); }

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
        if (blank(c, sep) && blanks.size() < kLongest) {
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
        while (blank(c, sep))
            c = get();
        if (c == '"') {
            // Blanks after the closing quote are passed over; anything else is kept.
            c = quoted(get, add, end, r);
            while (blank(c, sep))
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

// A header's character kept, up to the most a header line holds.
void keep(std::string &text, int c)
{
    if (text.size() < kHeaderMost)
        text.push_back(static_cast<char>(c));
}

// Whether text is valid UTF-8: each character in its shortest form, no surrogates, nothing
// above U+10FFFF.
bool valid(const std::string &text)
{
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t more = 0;
        if (c >= 0xc2 && c < 0xe0)
            more = 1;
        else if (c >= 0xe0 && c < 0xf0)
            more = 2;
        else if (c >= 0xf0 && c < 0xf5)
            more = 3;
        if (more == 0 || i + more >= n)
            return false;
        unsigned long u = c & (0x7fu >> (more + 1));
        for (size_t k = 1; k <= more; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xc0) != 0x80)
                return false;
            u = u << 6 | (d & 0x3fu);
        }
        if ((more == 2 && (u < 0x800 || (u >= 0xd800 && u < 0xe000))) ||
            (more == 3 && (u < 0x10000 || u > 0x10ffff)))
            return false;
        i += more + 1;
    }
    return true;
}

// The bytes the stream has read from its file and not yet given, where the C library lets a
// reader see them: glibc's FILE is public (gnulib's freadptr reads it the same way). Elsewhere
// none are seen, and every record takes the byte-at-a-time way.
bool buffered(FILE *in, const char *&from, const char *&to)
{
#ifdef __GLIBC__
    from = in->_IO_read_ptr;
    to = in->_IO_read_end;
    return from != nullptr && from < to;
#else
    (void)in;
    from = to = nullptr;
    return false;
#endif
}

// Gives the first n of those bytes as read.
void consume(FILE *in, size_t n)
{
#ifdef __GLIBC__
    in->_IO_read_ptr += n;
#else
    (void)in;
    (void)n;
#endif
}

} // namespace

// The next byte as the input holds it.
int Reader::raw()
{
    if (atahead_ < ahead_.size())
        return static_cast<unsigned char>(ahead_[atahead_++]);
        // Without taking the stream's lock for each byte: the reader is its only user.
#ifdef _WIN32
    return _getc_nolock(in_);
#else
    return getc_unlocked(in_);
#endif
}

// The next byte of the input, a UTF-16 input's characters given as their UTF-8 bytes.
int Reader::byte()
{
    if (wide_ == 0)
        return raw();
    if (atout_ < nout_)
        return out_[atout_++];
    const int c = utf16();
    if (c == EOF)
        return EOF;
    const auto u = static_cast<unsigned>(c);
    nout_ = 0;
    atout_ = 0;
    if (u < 0x80) {
        out_[nout_++] = static_cast<unsigned char>(u);
    } else if (u < 0x800) {
        out_[nout_++] = static_cast<unsigned char>(0xc0 | (u >> 6));
        out_[nout_++] = static_cast<unsigned char>(0x80 | (u & 0x3f));
    } else if (u < 0x10000) {
        out_[nout_++] = static_cast<unsigned char>(0xe0 | (u >> 12));
        out_[nout_++] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3f));
        out_[nout_++] = static_cast<unsigned char>(0x80 | (u & 0x3f));
    } else {
        out_[nout_++] = static_cast<unsigned char>(0xf0 | (u >> 18));
        out_[nout_++] = static_cast<unsigned char>(0x80 | ((u >> 12) & 0x3f));
        out_[nout_++] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3f));
        out_[nout_++] = static_cast<unsigned char>(0x80 | (u & 0x3f));
    }
    return out_[atout_++];
}

// The next character of a UTF-16 input; a lone half of a surrogate pair, or an odd last
// byte, is U+FFFD.
int Reader::utf16()
{
    // A code unit; -1 at the end, -2 for an odd byte before it.
    auto unit = [this]() -> long {
        const int a = raw();
        if (a == EOF)
            return -1;
        const int b = raw();
        if (b == EOF)
            return -2;
        return wide_ == 1 ? (static_cast<long>(b) << 8 | a) : (static_cast<long>(a) << 8 | b);
    };
    const long u = held_ != kNoUnit ? held_ : unit();
    held_ = kNoUnit;
    if (u == -1)
        return EOF;
    if (u < 0 || (u >= 0xdc00 && u < 0xe000))
        return 0xfffd;
    if (u >= 0xd800 && u < 0xdc00) {
        const long low = unit();
        if (low >= 0xdc00 && low < 0xe000)
            return static_cast<int>(0x10000 + ((u - 0xd800) << 10) + (low - 0xdc00));
        held_ = low; // read again as a character of its own
        return 0xfffd;
    }
    return static_cast<int>(u);
}

int Reader::get()
{
    if (nback_ > 0)
        return back_[--nback_];
    // The usual byte, straight from the stream: nothing read ahead, put back or wide.
    if (started_ && wide_ == 0 && atahead_ >= ahead_.size())
#ifdef _WIN32
        return _getc_nolock(in_);
#else
        return getc_unlocked(in_);
#endif
    if (started_)
        return byte();
    started_ = true;
    const int c = raw();
    // A UTF-16 byte-order mark: the text is read as UTF-8.
    if (c == 0xff || c == 0xfe) {
        const int d = raw();
        if ((c == 0xff && d == 0xfe) || (c == 0xfe && d == 0xff)) {
            wide_ = c == 0xff ? 1 : 2;
            return get();
        }
        if (d != EOF)
            unget(d);
        return c;
    }
    // A UTF-8 byte-order mark, as "CSV UTF-8" writes it, is no part of the first cell.
    if (c != 0xef)
        return c;
    const int b = raw();
    const int o = b == 0xbb ? raw() : EOF;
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

// A header's quoted cell after its opening quote, kept in text as written, up to and with its
// closing quote; false when the input ends first.
bool Reader::headerquote(std::string &text)
{
    for (;;) {
        const int c = get();
        if (c == EOF)
            return false;
        keep(text, c);
        if (c == '\n') {
            ++line_;
        } else if (c == '"') {
            const int d = get();
            if (d != '"') { // the closing quote, not a quote inside the cell
                if (d != EOF)
                    unget(d);
                return true;
            }
            keep(text, d);
        }
    }
}

// A header, or a header candidate: read as written first, to find its separator.
void Reader::header(Record &r)
{
    std::string text;
    // At a cell's start (the line's, or a separator's, blanks after it): only there does a
    // quote open a quoted cell, so that the 3" of a preamble's free text opens none.
    bool start = true;
    long semicolons = 0, tabs = 0, commas = 0;
    int c = 0;
    for (;;) {
        c = get();
        if (c == EOF || c == '\n' || c == '\r')
            break;
        keep(text, c);
        if (c == '"' && start) {
            if (!headerquote(text)) {
                c = EOF;
                break;
            }
            start = false;
            continue;
        }
        semicolons += c == ';' ? 1 : 0;
        tabs += c == '\t' ? 1 : 0;
        commas += c == ',' ? 1 : 0;
        start = c == ',' || c == ';' || c == '\t' || (start && c == ' ');
    }
    endline(c);
    const char found = semicolons > 0 ? ';' : tabs > 0 && commas == 0 ? '\t' : ',';
    split(text, found, r);
    if (search_) {
        r.raw = std::move(text);
        r.sep = found;
    } else if (!empty(r)) {
        sep_ = found;
    }
}

// A record read straight from the stream's buffer, as parse() would read it, where it can be:
// the table's separator known, nothing read ahead, put back or wide, and the whole line in the
// buffer with no quote, no lone "\r" and no cell that could be too long. Blank, comment and
// empty lines there are passed over. False, with nothing taken, where the byte-at-a-time way
// must read the line.
bool Reader::quick(Record &r)
{
    const char *from = nullptr, *to = nullptr;
    while (buffered(in_, from, to)) {
        const auto *nl =
            static_cast<const char *>(memchr(from, '\n', static_cast<size_t>(to - from)));
        if (nl == nullptr)
            return false;
        const char *end = nl > from && nl[-1] == '\r' ? nl - 1 : nl;
        const auto n = static_cast<size_t>(end - from);
        if (n >= kLongest || memchr(from, '"', n) != nullptr || memchr(from, '\r', n) != nullptr)
            return false;
        const char sep = sep_;
        const char *p = from;
        while (p < end && blank(static_cast<unsigned char>(*p), sep))
            ++p;
        const long line = line_++;
        consume(in_, static_cast<size_t>(nl + 1 - from));
        if (p == end || *p == '#')
            continue;
        size_t count = 0;
        bool any = false;
        for (const char *cell = from;; ++count) {
            const char *stop =
                static_cast<const char *>(memchr(cell, sep, static_cast<size_t>(end - cell)));
            if (stop == nullptr)
                stop = end;
            const char *a = cell, *b = stop;
            while (a < b && blank(static_cast<unsigned char>(*a), sep))
                ++a;
            while (b > a && blank(static_cast<unsigned char>(b[-1]), sep))
                --b;
            const auto length = static_cast<size_t>(b - a);
            if (count < r.cells.size())
                r.cells[count].assign(a, length);
            else
                r.cells.emplace_back(a, length);
            any = any || a < b;
            if (stop == end)
                break;
            cell = stop + 1;
        }
        r.cells.resize(count + 1);
        if (!any)
            continue; // a record of empty cells only, as a blank line
        r.line = line;
        r.toolong = -1;
        r.open = false;
        r.raw.clear();
        r.sep = 0;
        return true;
    }
    return false;
}

bool Reader::next(Record &r)
{
    if (started_ && sep_ != 0 && !search_ && wide_ == 0 && nback_ == 0 &&
        atahead_ >= ahead_.size() && quick(r))
        return true;
    for (;;) {
        // Blank lines and comment lines are passed over (a tab that separates cells is a cell's
        // end, not a blank; before the header it is not known to be one).
        const char sep = sep_ == 0 || search_ ? '\t' : sep_;
        int c = get();
        while (blank(c, sep))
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
        r.raw.clear();
        r.sep = 0;
        if (sep_ != 0 && !search_) {
            parse([this] { return get(); }, [this](int d) { unget(d); }, [this] { ++line_; }, sep_,
                  r);
        } else {
            header(r);
        }
        // A record of empty cells only (a spreadsheet's row whose cells were cleared) is passed
        // over as a blank line is.
        if (!empty(r))
            return true;
    }
}

bool empty(const Record &r)
{
    if (r.open || r.toolong >= 0)
        return false;
    for (const std::string &cell : r.cells)
        if (!cell.empty())
            return false;
    return true;
}

void Reader::split(const std::string &raw, char sep, Record &r)
{
    size_t at = 0;
    parse([&] { return at < raw.size() ? static_cast<unsigned char>(raw[at++]) : EOF; },
          [&](int) { --at; }, [] {}, sep, r);
}

std::string utf8(const std::string &text)
{
    if (valid(text))
        return text;
    // Windows-1252: Latin-1 but for 0x80 to 0x9f (five of them undefined, kept as U+FFFD).
    static const unsigned short k80[32] = {
        0x20ac, 0xfffd, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xfffd, 0x017d, 0xfffd, 0xfffd, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
        0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0xfffd, 0x017e, 0x0178};
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const unsigned u = c >= 0x80 && c < 0xa0 ? k80[c - 0x80] : c;
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            out.push_back(static_cast<char>(0xc0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3f)));
        } else {
            out.push_back(static_cast<char>(0xe0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3f)));
        }
    }
    return out;
}

std::string trim(const std::string &cell)
{
    size_t from = 0, to = cell.size();
    while (from < to && blank(cell[from]))
        ++from;
    while (to > from && blank(cell[to - 1]))
        --to;
    return cell.substr(from, to - from);
}

std::string name(const std::string &cell)
{
    std::string s = trim(cell);
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

namespace {

// The value of a cell that is a plain decimal number, read once: its nearest double, and where
// single is given, the float nearest the decimal itself (what strtof reads from it). The double
// rounds to that float unless it lies exactly halfway between two floats (the decimal may lie on
// either side then) or beyond the range: only then are the digits read again as a float.
double parse(const std::string &cell, char decimal, float *single)
{
    // Validated: digits, signs, the mark and an e; most cells fit the small buffer.
    char small[64];
    std::string large;
    char *buf = small;
    if (cell.size() >= sizeof small) {
        large.resize(cell.size() + 1);
        buf = &large[0];
    }
    size_t n = 0;
    for (const char c : cell)
        buf[n++] = c == decimal ? '.' : c;
    buf[n] = '\0';
    const char *from = buf[0] == '+' ? buf + 1 : buf;
    double d = 0;
    const auto r = std::from_chars(from, buf + n, d);
    if (r.ec != std::errc() || r.ptr != buf + n) {
        // Beyond the double's range: strtod's infinity or zero (the C locale reads a point).
        d = strtod(buf, nullptr);
        if (single != nullptr)
            *single = strtof(buf, nullptr);
        return d;
    }
    if (single == nullptr)
        return d;
    const double top = static_cast<double>(FLT_MAX);
    const float f = std::fabs(d) <= top ? static_cast<float>(d) : 0;
    const double fd = static_cast<double>(f);
    if (std::fabs(d) <= top && fd != d) {
        const float other = std::nextafter(f, d > fd ? HUGE_VALF : -HUGE_VALF);
        const double mid = (fd + static_cast<double>(other)) / 2; // exact: a float has 24 bits
        if (d != mid) {
            *single = f;
            return d;
        }
    } else if (fd == d) {
        *single = f;
        return d;
    }
    *single = strtof(buf, nullptr);
    return d;
}

} // namespace

bool number(const std::string &cell, char decimal, double &value, float *single)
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
    value = parse(cell, decimal, single);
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

} // namespace table
