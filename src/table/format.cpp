// The one number formatter, on std::to_chars.
#include "format.h"

#include <charconv>
#include <cmath>

namespace format {

void fixed(std::string &out, double v, int decimals)
{
    // The longest: a minus, 309 digits, the point and the decimals.
    char buf[340];
    if (decimals < 0)
        decimals = 0;
    if (decimals > 20)
        decimals = 20;
    if (std::isnan(v)) { // to_chars writes the sign of a NaN as glibc's printf does
        out += std::signbit(v) ? "-nan" : "nan";
        return;
    }
    const std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    out.append(buf, r.ptr);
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

} // namespace format
