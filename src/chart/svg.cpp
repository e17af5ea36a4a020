// SVG text, numbers, round ticks and the marks of a verdict.
#include "chart/svg.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace chart {

// A point far beyond the axes is held at a million units out, where the clip path hides it
// still: a flow of 1e308 would otherwise be written as "inf".
std::string px(double v) { return format::fixed(std::isnan(v) ? 0 : std::clamp(v, -1e6, 1e6), 2); }

namespace {

// The UTF-8 sequence at s[i] (from its first byte, below 0x80 is not one): its length and
// code point, or 0 when the bytes are not UTF-8 (overlong, a surrogate, beyond U+10FFFF).
size_t sequence(const std::string &s, size_t i, unsigned &cp)
{
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t n = c >= 0xC2 && c <= 0xDF   ? 2
                     : c >= 0xE0 && c <= 0xEF ? 3
                     : c >= 0xF0 && c <= 0xF4 ? 4
                                              : 0;
    if (n == 0 || i + n > s.size())
        return 0;
    cp = n == 2 ? c & 0x1Fu : n == 3 ? c & 0x0Fu : c & 0x07u;
    for (size_t k = 1; k < n; ++k) {
        const auto d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0u) != 0x80u)
            return 0;
        cp = cp << 6 | (d & 0x3Fu);
    }
    if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return n;
}

} // namespace

std::string escape(const std::string &s)
{
    static const char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD
    std::string t;
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            if (c < 0x20 || c == 0x7F)
                continue;
            switch (c) {
            case '&':
                t += "&amp;";
                break;
            case '<':
                t += "&lt;";
                break;
            case '>':
                t += "&gt;";
                break;
            case '"':
                t += "&quot;";
                break;
            default:
                t.push_back(static_cast<char>(c));
            }
            continue;
        }
        unsigned cp = 0;
        const size_t n = sequence(s, i, cp);
        if (n == 0) { // a byte that is not UTF-8
            t += kReplacement;
            ++i;
            continue;
        }
        if (cp == 0xFFFE || cp == 0xFFFF) // no character of XML
            t += kReplacement;
        else if (cp > 0x9F) // U+0080 to U+009F are controls
            t.append(s, i, n);
        i += n;
    }
    return t;
}

std::string base64(const std::string &in)
{
    static const char *const digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(in[i]) << 16 |
                           static_cast<unsigned char>(in[i + 1]) << 8 |
                           static_cast<unsigned char>(in[i + 2]);
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += digits[v >> 6 & 63];
        out += digits[v & 63];
    }
    if (i < in.size()) {
        const bool two = i + 1 < in.size();
        const unsigned v = static_cast<unsigned char>(in[i]) << 16 |
                           (two ? static_cast<unsigned char>(in[i + 1]) << 8 : 0);
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += two ? digits[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

double nice(double span, double most)
{
    if (!(span > 0) || !std::isfinite(span))
        return 1;
    // The power of ten at or below a fifth of the span, found by comparing: a quotient of
    // logarithms is a hair below a whole number for 1000 and takes the power below.
    const double fifth = span / 5;
    double e = 1;
    if (fifth >= 1) {
        while (e * 10 <= fifth)
            e *= 10;
    } else {
        double p = 1; // 1 / e, exact up to 1e22
        while (1 / p > fifth && 1 / (p * 10) > 0)
            p *= 10;
        e = std::max(1 / p, std::numeric_limits<double>::denorm_min());
    }
    for (;;) {
        if (span / e <= most)
            return e;
        if (span / (2 * e) <= most)
            return 2 * e;
        if (span / (5 * e) <= most)
            return 5 * e;
        e *= 10;
    }
}

// The decimals a step needs: 0 for 5 or 20, 1 for 0.5, 2 for 0.25.
static int decimals(double step)
{
    int d = 0;
    for (double s = step; d < 12; ++d, s *= 10)
        if (std::fabs(s - std::round(s)) <= 1e-6 * s)
            break;
    return d;
}

Ticks ticks(double lo, double hi, bool fixed, bool widenlo, double most)
{
    Ticks t;
    t.lo = lo;
    t.hi = hi > lo ? hi : lo + 1;
    t.step = nice(t.hi - t.lo, most);
    if (!fixed) {
        const double top = std::ceil(t.hi / t.step) * t.step;
        if (std::isfinite(top)) // else the round limit is beyond a double
            t.hi = std::max(top, t.hi);
        const double bottom = std::floor(t.lo / t.step) * t.step;
        if (widenlo && std::isfinite(bottom))
            t.lo = std::min(bottom, t.lo);
    }
    t.decimals = decimals(t.step);
    return t;
}

// The multiples strictly above lo and up to hi (a thousandth of a step over it, for the noise
// of a sum), and none when the steps are too fine for a double to count.
long Ticks::first() const
{
    const double k = std::floor(lo / step * (1 + 1e-12)) + 1;
    return std::fabs(k) < 1e15 ? static_cast<long>(k) : 0;
}

long Ticks::last() const
{
    const double k = std::floor(hi / step + 1e-3);
    const long f = first();
    return std::fabs(k) < 1e15 && k - static_cast<double>(f) < 1000 ? static_cast<long>(k) : f - 1;
}

void text(Out &s, const char *cls, double x, double y, char anchor, const std::string &t,
          const std::string &style)
{
    s << "<text class=\"" << cls << "\" x=\"" << px(x) << "\" y=\"" << px(y) << "\"";
    if (anchor != 's')
        s << " text-anchor=\"" << (anchor == 'm' ? "middle" : "end") << "\"";
    s << " stroke=\"white\" stroke-width=\"3\" stroke-linejoin=\"round\" paint-order=\"stroke\""
      << style << ">" << escape(t) << "</text>\n";
}

std::string mark(Verdict v, const std::string &colour)
{
    const std::string edge = " stroke=\"#222\" stroke-width=\"0.8\"/>";
    switch (v) {
    case Verdict::ok:
        return "<circle r=\"4.5\" fill=\"#1e9b3c\"" + edge;
    case Verdict::surge: // pointing left, into the surge
        return "<polygon points=\"-6,0 4,-5.5 4,5.5\" fill=\"#e0201b\"" + edge;
    case Verdict::choke:
        return "<polygon points=\"0,-6 5.5,0 0,6 -5.5,0\" fill=\"#f08c00\"" + edge;
    case Verdict::overspeed: // pointing up, over the top speed line
        return "<polygon points=\"0,-6.5 5.5,4 -5.5,4\" fill=\"#8e44c0\"" + edge;
    case Verdict::offmap:
        return "<rect x=\"-4\" y=\"-4\" width=\"8\" height=\"8\" fill=\"#999\"" + edge;
    case Verdict::none:
        break;
    }
    return "<circle r=\"4\" fill=\"" + colour + "\"/>";
}

const char *palette(size_t n)
{
    static const char *const kColours[] = {"#c00", "#1f5fbf", "#d98c00", "#6a3d9a", "#008080"};
    return kColours[n % (sizeof kColours / sizeof kColours[0])];
}

} // namespace chart
