// Which rows of a log are in a full-throttle pull, and the bins of engine speed they fall in.
#ifndef LOG_PULL_H
#define LOG_PULL_H

#include <cstddef>
#include <vector>

namespace pull {

// The rule for the rows of a log, in the order logged: a row is at full throttle when its
// throttle is at least wot (every row is, when there is no throttle column) and the engine is
// turning (speed above 0). A pull is a run of such rows in which the speed rises: a row whose
// speed is more than noise below the highest speed of the run so far ends it, as does a row
// off full throttle; a dip of noise or less is the logger's own and the run goes on. The run
// is cut after its highest row (the last at its highest speed), so that the first rows of a
// fall are left out, and it counts as a pull only when its speed rose by more than noise.
struct Rule {
    bool throttle = false; // the log has a throttle column
    double wot = 95;
    double noise = 100;
};

// Whether each row is in a pull; pulls counts them.
std::vector<bool> select(const Rule &rule, const std::vector<double> &rpm,
                         const std::vector<double> &throttle, int &pulls);

// A bin of engine speed: its centre (a multiple of the bin's width; the bin reaches half a
// width either side, its upper end excluded) and the rows in it, in the order logged.
struct Bin {
    double centre = 0;
    std::vector<size_t> rows;
};

// The bins of the rows selected, in the order of speed; empty bins are not there.
std::vector<Bin> bins(const std::vector<double> &rpm, const std::vector<bool> &selected,
                      double width);

// The median of some values (the mean of the two middle ones for an even count); 0 for none.
double median(std::vector<double> v);

} // namespace pull

#endif
