// The one number formatter, on std::to_chars.
#include "table/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace format {

namespace {

// The longest: a minus, 309 digits, the point and 20 decimals.
constexpr size_t kLongest = 340;

// to_chars writes the sign of a NaN as glibc's printf does, but not every library does it.
bool nan(std::string &out, double v)
{
    if (!std::isnan(v))
        return false;
    out += std::signbit(v) ? "-nan" : "nan";
    return true;
}

template <typename T> void least(std::string &out, T v)
{
    const auto d = static_cast<double>(v);
    if (nan(out, d))
        return;
    char buf[kLongest];
    std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    // Plain notation where the digits, as %g would round them, begin at 0.0001 or above (a float
    // just below 1e-4 can be "1e-04"), and below 1e12.
    const char *e = std::find(buf, r.ptr, 'e');
    int exponent = 0;
    if (e != r.ptr)
        std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exponent);
    if (std::isfinite(d) && (d == 0 || (std::fabs(d) < 1e12 && exponent >= -4)))
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    out.append(buf, static_cast<size_t>(r.ptr - buf));
}

} // namespace

void fixed(std::string &out, double v, int decimals)
{
    char buf[kLongest];
    if (decimals < 0)
        decimals = 0;
    if (decimals > 20)
        decimals = 20;
    if (nan(out, v))
        return;
    const std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    out.append(buf, static_cast<size_t>(r.ptr - buf));
}

std::string fixed(double v, int decimals)
{
    std::string s;
    fixed(s, v, decimals);
    return s;
}

void figure(std::string &out, double v, int decimals)
{
    const size_t from = out.size();
    fixed(out, v, decimals);
    if (out[from] != '-')
        return;
    for (size_t i = from + 1; i < out.size(); ++i)
        if (out[i] != '0' && out[i] != '.')
            return;
    out.erase(from, 1);
}

std::string figure(double v, int decimals)
{
    std::string s;
    figure(s, v, decimals);
    return s;
}

void shortest(std::string &out, double v) { least(out, v); }

std::string shortest(double v)
{
    std::string s;
    shortest(s, v);
    return s;
}

void shortest(std::string &out, float v) { least(out, v); }

std::string shortest(float v)
{
    std::string s;
    shortest(s, v);
    return s;
}

void general(std::string &out, double v, int digits)
{
    if (digits < 1)
        digits = 1;
    if (digits > 17)
        digits = 17;
    if (nan(out, v))
        return;
    char buf[64];
    const std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
    out.append(buf, static_cast<size_t>(r.ptr - buf));
}

std::string general(double v, int digits)
{
    std::string s;
    general(s, v, digits);
    return s;
}

} // namespace format
