// What the map's files and names share: matching names, numbers in cells, messages.
#include "map/text.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "table/table.h"

namespace map {
namespace text {

// Only the ASCII letters change and other bytes pass through, so UTF-8 stays whole; "Surge Line"
// becomes the "surgeline" that saetext looks for.
std::string squeeze(const std::string &s)
{
    std::string t;
    for (char c : s) {
        if (c == ' ' || c == '\t')
            continue;
        t.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return t;
}

std::string trim(const std::string &s)
{
    size_t from = 0, to = s.size();
    while (from < to && (s[from] == ' ' || s[from] == '\t'))
        ++from;
    // Stopping at from leaves an all-blank text empty, which is how textlines drops blank lines.
    while (to > from && (s[to - 1] == ' ' || s[to - 1] == '\t' || s[to - 1] == '\r'))
        --to;
    return s.substr(from, to - from);
}

bool endswith(const std::string &s, const char *tail, std::string &rest)
{
    const size_t n = std::strlen(tail);
    // The length is tested first, since s.size() - n would wrap round for an s shorter than tail.
    if (s.size() < n || s.compare(s.size() - n, n, tail) != 0)
        return false;
    rest = s.substr(0, s.size() - n);
    return true;
}

bool startswith(const std::string &s, const char *head, std::string &rest)
{
    const size_t n = std::strlen(head);
    // No length test is needed here: compare stops at the end of s, and a shorter s is unequal.
    if (s.compare(0, n, head) != 0)
        return false;
    rest = s.substr(n);
    return true;
}

bool cellnumber(const std::string &cell, char decimal, double &v)
{
    return table::number(cell, decimal, v) && std::isfinite(v);
}

bool plain(const std::string &s, double &v) { return cellnumber(s, '.', v); }

// Rounding at the ninth decimal drops the product's binary error: 0.07 * 100 gives
// 7.000000000000001, which comes out as 7.
double percent(double fraction) { return std::round(fraction * 100 * 1e9) / 1e9; }

const char *kindname(Kind k)
{
    switch (k) {
    case Kind::surge:
        return "surge";
    case Kind::choke:
        return "choke";
    case Kind::speed:
        return "speed";
    case Kind::island:
        return "island";
    }
    return "";
}

namespace {

// The lead byte's high bits tell the length and each later byte carries six bits: 0xfffd becomes
// ef bf bd. The caller passes no surrogates.
void utf8(unsigned long u, std::string &out)
{
    if (u < 0x80) {
        out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
        out.push_back(static_cast<char>(0xc0 | (u >> 6)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3f)));
    } else if (u < 0x10000) {
        out.push_back(static_cast<char>(0xe0 | (u >> 12)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3f)));
    } else {
        out.push_back(static_cast<char>(0xf0 | (u >> 18)));
        out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3f)));
    }
}

} // namespace

bool fromutf16(const std::string &in, std::string &out)
{
    if (in.size() < 2)
        return false;
    // Unsigned, because a plain char may be signed and 0xff would then never match.
    const auto b0 = static_cast<unsigned char>(in[0]), b1 = static_cast<unsigned char>(in[1]);
    const bool little = b0 == 0xff && b1 == 0xfe;
    if (!little && !(b0 == 0xfe && b1 == 0xff))
        return false;
    std::string t;
    // A unit makes at most three bytes; the mark's own share leaves room for an odd last byte.
    t.reserve(in.size() / 2 * 3);
    auto unit = [&](size_t i) -> unsigned long {
        const auto a = static_cast<unsigned char>(in[i]), b = static_cast<unsigned char>(in[i + 1]);
        return little ? (static_cast<unsigned long>(b) << 8 | a)
                      : (static_cast<unsigned long>(a) << 8 | b);
    };
    size_t i = 2;
    for (; i + 1 < in.size(); i += 2) {
        const unsigned long u = unit(i);
        // A high half with no low half after it falls through to be replaced alone, and the next
        // unit is read afresh.
        if (u >= 0xd800 && u < 0xdc00 && i + 3 < in.size()) {
            const unsigned long low = unit(i + 2);
            if (low >= 0xdc00 && low < 0xe000) {
                // Each half gives ten bits: d83d de00 is 0x10000 + 0xf400 + 0x200 = 0x1f600.
                utf8(0x10000 + ((u - 0xd800) << 10) + (low - 0xdc00), t);
                i += 2;
                continue;
            }
        }
        utf8(u >= 0xd800 && u < 0xe000 ? 0xfffd : u, t);
    }
    if (i < in.size())
        utf8(0xfffd, t); // an odd last byte
    // Set only now, so in and out may be the same string.
    out = t;
    return true;
}

bool fail(cli::Error &e, int status, const std::string &message)
{
    e.status = status;
    e.message = message;
    return false;
}

std::string quoted(const std::string &s) { return "\"" + s + "\""; }

} // namespace text
} // namespace map
