// The operating line as an SVG chart: corrected flow across, pressure ratio up.
#ifndef SWEEP_CHART_H
#define SWEEP_CHART_H

#include <cstdio>
#include <string>
#include <vector>

namespace chart {

// A point as the output CSV shows it: its flow and ratio cells, and its rpm cell for the label.
struct Point {
    std::string flow, ratio, rpm;
};

struct Options {
    double flowmax = 0;  // where the flow axis ends; 0: a round limit that holds every point
    double ratiomax = 0; // where the ratio axis ends; 0: the same
};

// Writes the chart to out; false when it could not be written.
bool write(FILE *out, const std::vector<Point> &points, const Options &o);

} // namespace chart

#endif
