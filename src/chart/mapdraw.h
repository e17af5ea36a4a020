// The compressor map under the operating lines: its lines, then their names.
#ifndef CHART_MAPDRAW_H
#define CHART_MAPDRAW_H

#include "map.h"
#include "plot.h"

namespace chart {

// The map's lines, clipped to the plot (the clip path "plot").
void maplines(Out &s, const map::Map &m, const Scale &c);

// Their names: the speed lines', the surge and choke lines', the islands'. Each is placed, in
// that order, where it overlaps no label before it and keeps clear of the operating lines;
// failing that over the lines; failing that wherever its line is in the plot.
void mapnames(Out &s, const map::Map &m, const Scale &c, Labels &labels);

// A speed line's name: "126k rpm", "120.4k rpm".
std::string speedname(double rpm);

} // namespace chart

#endif
