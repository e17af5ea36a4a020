// What the speed lines alone say of a point: the efficiency of a map that gives one at each
// point of its speed lines, and whether the point lies beyond every line's reach (choke).
#ifndef TURBOCALC_MAP_POINTEFF_H
#define TURBOCALC_MAP_POINTEFF_H

#include "map/map.h"

namespace map {

// The efficiency at flow w and ratio pr, along the two speed lines around the point (by flow)
// and between them (by speed); false where the map gives none a point, or no line is below and
// above the point at its flow.
bool pointeff(const Map &m, double w, double pr, double &eff);

// Whether the point lies beyond the reach of every speed line at its ratio: some line crosses
// the ratio, and at a lower flow than w wherever it does. wc is then the highest flow at which
// one crosses it (the speed line through the choke side there), for the margin.
bool pastreach(const Map &m, double w, double pr, double &wc);

} // namespace map

#endif
