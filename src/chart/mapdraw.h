// The compressor map under the operating lines: its lines, then their names, and its rows
// of the legend.
#ifndef TURBOCALC_CHART_MAPDRAW_H
#define TURBOCALC_CHART_MAPDRAW_H

#include "chart/plot.h"
#include "map/map.h"

namespace chart {

// The map's lines, clipped to the plot (the clip path "plot").
void maplines(Out &s, const map::Map &m, const Scale &c);

// Their names: the speed lines', the surge and choke lines', the islands'. Each is placed, in
// that order, where it overlaps no label before it and keeps clear of the operating lines;
// failing that over the lines; failing that wherever its line is in the plot.
void mapnames(Out &s, const map::Map &m, const Scale &c, Labels &labels);

// A speed line's name: "126k rpm", "120.4k rpm"; a tip speed's (tip) "315 m/s".
std::string speedname(double value, bool tip = false);

// The stroke of a map's line of a kind, made from the speed lines' ends or the map's own.
std::string style(map::Kind k, bool made);

// The legend's rows of the map: its speed lines (shaft rpm or tip speed), islands (and their
// closing where one was left open), efficiencies at points, surge and choke lines (and whether
// they were made).
void maplegend(Legend &k, const map::Map &m);

} // namespace chart

#endif
