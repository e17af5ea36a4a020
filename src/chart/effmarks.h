// The efficiencies a map gives at the points of its speed lines, in place of islands.
#ifndef TURBOCALC_CHART_EFFMARKS_H
#define TURBOCALC_CHART_EFFMARKS_H

#include "chart/plot.h"
#include "map/map.h"

namespace chart {

// The attributes of a point's dot (for the legend's sample too).
extern const char *const effdot;

// A dot at each point that is in the plot, its exact figure under the pointer, and its whole
// percent beside it where that overlaps no label placed before (over the operating lines if
// it must; left out where it fits nowhere near, since the dot still shows the point).
void effmarks(Out &s, const map::Map &m, const Scale &c, Labels &labels);

} // namespace chart

#endif
