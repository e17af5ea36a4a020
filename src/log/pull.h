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

// The rule applied to rows as they are read: only the rows of the run under way are held, and
// each pull's rows are handed on as it ends. Sample is what a row carries.
template <typename Sample> class Filter {
  public:
    explicit Filter(const Rule &rule) : rule_(rule) {}
    // The next row, in the order logged; take(rpm, sample) is called for each row of a pull the
    // row ends.
    template <typename Take> void add(double rpm, double throttle, const Sample &s, Take take)
    {
        const bool wot = !rule_.throttle || throttle >= rule_.wot;
        if (!wot || !(rpm > 0)) {
            end(take);
            return;
        }
        if (!run_.empty() && rpm < peak_ - rule_.noise)
            end(take);
        if (run_.empty()) {
            first_ = peak_ = rpm;
            top_ = 0;
        } else if (rpm >= peak_) {
            peak_ = rpm;
            top_ = run_.size();
        }
        run_.emplace_back(rpm, s);
    }
    // The run under way ends here (at a row off the pull, or at the end of a log).
    template <typename Take> void end(Take take)
    {
        if (!run_.empty() && peak_ - first_ > rule_.noise) {
            for (size_t k = 0; k <= top_; ++k)
                take(run_[k].first, run_[k].second);
            ++pulls_;
        }
        run_.clear();
    }
    int pulls() const { return pulls_; }

  private:
    Rule rule_;
    std::vector<std::pair<double, Sample>> run_;
    size_t top_ = 0;
    double first_ = 0, peak_ = 0;
    int pulls_ = 0;
};

// Whether each row is in a pull; pulls counts them.
std::vector<bool> select(const Rule &rule, const std::vector<double> &rpm,
                         const std::vector<double> &throttle, int &pulls);

// The bin of engine speed a speed falls in: its centre is key * width (a multiple of the
// bin's width; the bin reaches half a width either side, its upper end excluded).
inline double key(double rpm, double width) { return std::floor(rpm / width + 0.5); }

// The samples of the rows in pulls, by bin, in the order logged within each.
template <typename Sample> using Binned = std::map<double, std::vector<Sample>>;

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
