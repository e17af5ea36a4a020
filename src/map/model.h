// The map's model inside the map room: each speed line put in order along its curve, the grid
// of speed x beta made from them with its index and its nodes' efficiencies, and what the
// islands and the speed lines say of a point where the grid does not reach.
#ifndef TURBOCALC_MAP_MODEL_H
#define TURBOCALC_MAP_MODEL_H

#include <vector>

#include "map/map.h"

namespace map {

// A line's points in order along its curve from its lowest-flow point, exact duplicates
// dropped: by flow where that is the line (its path by flow is no longer than the walk), else
// walked from point to the nearest unvisited one (a line that turns back near choke). The
// distances are each axis divided by its span.
std::vector<Pt> ordered(const std::vector<Pt> &pts, double flowspan, double ratiospan);

// An island's outline that crosses itself put in order along its boundary: walked from its
// first point to the nearest unvisited one.
std::vector<Pt> walked(const std::vector<Pt> &pts, double flowspan, double ratiospan);

// m.grid made from m.speeds (each in order), m.islands and the spans.
void build(Map &m);

// The cell beyond the grid's surge end (b below 0) or choke end (b above 1) at which a point
// lies, extending the first or last cells of each pair of lines along their segments; s is in
// 0..1. False where the point is not between two lines there.
bool beyond(const Map &m, double w, double pr, bool choke, Cell &c);

// The efficiency the islands give at a point: the highest island it is inside, rising to the
// next above by the distances to the two outlines; false outside every island.
bool islandeff(const Map &m, double w, double pr, double &eff);

// The index in m.grid.levels of the highest island a point is inside, -1 for none: from its
// cell's band where no outline runs through the cell (c, when the point is in the grid).
int island(const Map &m, double w, double pr, const Cell *c);

// The map's efficiency at a point in cell c (null outside the grid) inside island k.
bool effat(const Map &m, double w, double pr, const Cell *c, int k, double &eff);

// The islands the point lies between (k from island()), as Figures holds them (lo, hi).
void band(const Map &m, int k, Figures &f);

// Whether the point lies beyond the reach of every speed line at its ratio: some line crosses
// the ratio, and at a lower flow than w wherever it does. wc is then the highest flow at which
// one crosses it (the speed line through the choke side there), for the margin.
bool pastreach(const Map &m, double w, double pr, double &wc);

} // namespace map

#endif
