// The table's figures as the calculator reads them, and the site's frame.
#include "frame.h"

#include <cstdlib>

namespace frame {

Gauges tocalc(double b, const Gauges &gauges) { return site::frame(b, gauges); }

float stored(const std::string &reply) { return strtof(reply.c_str(), nullptr); }

} // namespace frame
