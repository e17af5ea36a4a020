// The calculator's frame and gas law, for turning a log's figures into the table's.
#include "frame.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "turbocalc.h"

namespace frame {

Gauges tocalc(double b, const Gauges &gauges) { return site::frame(b, gauges); }

double inlet(double sucvac) { return kAir + widen(tofloat(sucvac * -14.696 / 29.921)); }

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

float density(float presman, float tempman)
{
    return tofloat((widen(presman) + 14.7) * 29 / ((widen(tempman) + 459.6) * 10.73));
}

double voleff(double lbmin, float cid, float rpm, float density)
{
    return lbmin * 100 / (widen(cid) / 2 / 1728 * widen(density) * widen(rpm));
}

} // namespace frame
