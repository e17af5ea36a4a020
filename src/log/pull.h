// Which rows of a log are in a full-throttle pull, and the bins of engine speed they fall in.
#ifndef TURBOCALC_LOG_PULL_H
#define TURBOCALC_LOG_PULL_H

#include <cmath>
#include <cstddef>
#include <map>
#include <utility>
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

// The rule applied to rows as they are read. No row is held here: each is handed to the
// store, which keeps what it needs (the bins' values, not the rows). Store has
//   tail(rpm, sample): a row of the run under way, after its highest row so far;
//   top(): the rows of the tail join the run (the last of them is its highest row now);
//   end(pull): the run ends; its rows (not the tail's) are a pull's when pull, else dropped,
//   and the tail is dropped either way.
template <typename Store> class Filter {
  public:
    Filter(const Rule &rule, Store &store) : rule_(rule), store_(&store) {}
    // The next row, in the order logged.
    template <typename Sample> void add(double rpm, double throttle, const Sample &s)
    {
        const bool wot = !rule_.throttle || throttle >= rule_.wot;
        if (!wot || !(rpm > 0)) {
            end();
            return;
        }
        if (running_ && rpm < peak_ - rule_.noise)
            end();
        if (!running_) {
            running_ = true;
            first_ = peak_ = rpm;
        }
        store_->tail(rpm, s);
        if (rpm >= peak_) {
            peak_ = rpm;
            store_->top();
        }
    }
    // The run under way ends here (at a row off the pull, or at the end of a log).
    void end()
    {
        if (!running_)
            return;
        const bool pull = peak_ - first_ > rule_.noise;
        store_->end(pull);
        pulls_ += pull ? 1 : 0;
        running_ = false;
    }
    int pulls() const { return pulls_; }

  private:
    Rule rule_;
    Store *store_;
    bool running_ = false;
    double first_ = 0, peak_ = 0;
    int pulls_ = 0;
};

// The values of one quantity over many rows, held as few as they allow: each value once with
// its count, so that the memory grows with the values a sensor can give, not with the rows.
class Values {
  public:
    void add(double v)
    {
        sum_ += v;
        ++n_;
        // A sensor often gives the same value row after row: counted as it comes.
        if (same_ > 0 && v == last_) {
            ++same_;
            return;
        }
        flush();
        last_ = v;
        same_ = 1;
    }
    void add(Values &other); // other's values too (other compacted, not changed)
    size_t count() const { return n_; }
    double sum() const { return sum_; }
    // The median (the mean of the two middle values for an even count); 0 for none.
    double median();
    double least();
    double most();

  private:
    void compact();
    void flush();
    std::vector<std::pair<double, size_t>> fresh_; // values not held yet, since the last compaction
    double last_ = 0;                              // the last value added, same_ times over
    size_t same_ = 0;
    std::vector<std::pair<double, size_t>> counted_; // in order, each value with its count
    size_t limit_ = 1024;
    size_t n_ = 0;
    double sum_ = 0;
};

// Whether each row is in a pull; pulls counts them.
std::vector<bool> select(const Rule &rule, const std::vector<double> &rpm,
                         const std::vector<double> &throttle, int &pulls);

// The bin of engine speed a speed falls in: its centre is key * width (a multiple of the
// bin's width; the bin reaches half a width either side, its upper end excluded).
inline double key(double rpm, double width) { return std::floor(rpm / width + 0.5); }

// A bin of engine speed: its centre and the rows in it, in the order logged.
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
