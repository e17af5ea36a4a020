// The table's figures as the calculator reads them, and the site's frame.
#include "frame.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "turbocalc.h"

namespace frame {

Gauges tocalc(double b, const Gauges &gauges) { return site::frame(b, gauges); }

std::string digits(double x)
{
    const float f = tofloat(x);
    const double v = widen(f);
    char text[64];
    // As few decimals as will do, in plain notation for the magnitudes a table holds.
    if (std::fabs(v) < 1e12 && (v == 0 || std::fabs(v) >= 1e-4))
        for (int decimals = 0; decimals <= 14; ++decimals) {
            snprintf(text, sizeof text, "%.*f", decimals, v);
            if (strtof(text, nullptr) == f)
                return text;
        }
    for (int precision = 1; precision <= 9; ++precision) {
        snprintf(text, sizeof text, "%.*g", precision, v);
        if (strtof(text, nullptr) == f)
            break;
    }
    return text;
}

float stored(const std::string &reply) { return strtof(reply.c_str(), nullptr); }

} // namespace frame
