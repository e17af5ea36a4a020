// The operating line as an SVG chart: corrected flow across, pressure ratio up, and under it
// the compressor map and a scan of it when given.
#ifndef SWEEP_CHART_H
#define SWEEP_CHART_H

#include "map.h"

#include <cstdio>
#include <string>
#include <vector>

namespace chart {

// A point as computed: its corrected flow (with a map: on the map's axis, the mapflow figure),
// compression ratio and engine speed. A flow or ratio that is no finite number is not drawn;
// the marks' data-flow and data-ratio attributes carry the figures as the output writes them.
struct Point {
    double flow = 0, ratio = 0, rpm = 0;
};

// An image to lay under the plot: its type and its bytes.
struct Image {
    std::string mime; // "image/png" or "image/jpeg"
    std::string bytes;
};

// Reads a PNG or JPEG file (told by its first bytes). False with why when it cannot be read or
// is neither.
bool load(const std::string &path, Image &image, std::string &why);

struct Options {
    double flowmax = 0;  // where the flow axis ends; 0: a round limit that holds everything
    double ratiomax = 0; // where the ratio axis ends; 0: the same
    const map::Map *map = nullptr;         // drawn under the operating line, on its own axis
    std::string flowname;                  // the flow axis' name; empty: the calculator's
    std::string title;                     // a line over the plot; empty: none
    bool transparent = false;              // no background
    const Image *underlay = nullptr;       // laid so that its edges land on these flows and ratios:
    double box[4] = {0, 0, 0, 0};          // left, right, bottom, top
    std::vector<size_t> *beyond = nullptr; // gets the points drawn at the edge, by index
};

// Writes the chart to out; false when it could not be written.
bool write(FILE *out, const std::vector<Point> &pts, const Options &o);

} // namespace chart

#endif
