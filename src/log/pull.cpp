// The pull filter over a whole list of rows, the binning of engine speed, and the medians of
// each bin.
#include "log/pull.h"

#include <algorithm>

namespace pull {

namespace {

// The rows of runs as indices: those of the run's highest row so far, and of the tail after it.
struct Indices {
    std::vector<bool> *in;
    std::vector<size_t> run, after;
    void tail(double, size_t row) { after.push_back(row); }
    void top()
    {
        run.insert(run.end(), after.begin(), after.end());
        after.clear();
    }
    void end(bool pull)
    {
        if (pull)
            for (size_t row : run)
                (*in)[row] = true;
        run.clear();
        after.clear();
    }
};

} // namespace

std::vector<bool> select(const Rule &rule, const std::vector<double> &rpm,
                         const std::vector<double> &throttle, int &pulls)
{
    std::vector<bool> in(rpm.size(), false);
    Indices store{&in, {}, {}};
    Filter<Indices> filter(rule, store);
    for (size_t i = 0; i < rpm.size(); ++i)
        filter.add(rpm[i], rule.throttle ? throttle[i] : 0, i);
    filter.end();
    pulls = filter.pulls();
    return in;
}

std::vector<Bin> bins(const std::vector<double> &rpm, const std::vector<bool> &selected,
                      double width)
{
    std::map<double, std::vector<size_t>> by;
    for (size_t i = 0; i < rpm.size(); ++i)
        if (selected[i])
            by[key(rpm[i], width)].push_back(i);
    std::vector<Bin> all;
    for (auto &b : by) {
        Bin bin;
        bin.centre = b.first * width;
        bin.rows = std::move(b.second);
        all.push_back(std::move(bin));
    }
    return all;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    // v is a copy, so the caller's order is untouched.
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace pull

namespace pull {

namespace {

// Two lists of values with counts, each in order, as one.
std::vector<std::pair<double, size_t>> merged(const std::vector<std::pair<double, size_t>> &a,
                                              const std::vector<std::pair<double, size_t>> &b)
{
    std::vector<std::pair<double, size_t>> all;
    all.reserve(a.size() + b.size());
    auto put = [&all](const std::pair<double, size_t> &v) {
        if (!all.empty() && all.back().first == v.first)
            all.back().second += v.second;
        else
            all.push_back(v);
    };
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size())
        put(j == b.size() || (i < a.size() && a[i].first <= b[j].first) ? a[i++] : b[j++]);
    return all;
}

} // namespace

// The value last added, with its count, held for the next compaction.
void Values::flush()
{
    if (same_ == 0)
        return;
    fresh_.emplace_back(last_, same_);
    same_ = 0;
    if (fresh_.size() >= limit_)
        compact();
}

void Values::compact()
{
    if (same_ > 0) {
        fresh_.emplace_back(last_, same_);
        same_ = 0;
    }
    if (fresh_.empty())
        return;
    std::sort(fresh_.begin(), fresh_.end(),
              [](const std::pair<double, size_t> &a, const std::pair<double, size_t> &b) {
                  return a.first < b.first;
              });
    std::vector<std::pair<double, size_t>> runs;
    for (const auto &v : fresh_)
        if (!runs.empty() && runs.back().first == v.first)
            runs.back().second += v.second;
        else
            runs.push_back(v);
    counted_ = merged(counted_, runs);
    fresh_.clear();
    // Compacting again only after as many values as are held keeps each value's share of the
    // work to a logarithm.
    limit_ = std::max<size_t>(1024, counted_.size());
}

void Values::add(Values &other)
{
    compact();
    other.compact();
    counted_ = merged(counted_, other.counted_);
    n_ += other.n_;
    sum_ += other.sum_;
    limit_ = std::max<size_t>(1024, counted_.size());
}

double Values::median()
{
    if (n_ == 0)
        return 0;
    compact();
    const size_t lo = (n_ - 1) / 2, hi = n_ / 2;
    double a = 0, b = 0;
    size_t seen = 0;
    for (const auto &c : counted_) {
        if (seen <= lo && lo < seen + c.second)
            a = c.first;
        if (seen <= hi && hi < seen + c.second) {
            b = c.first;
            break;
        }
        seen += c.second;
    }
    return lo == hi ? a : (a + b) / 2;
}

double Values::least()
{
    compact();
    return counted_.empty() ? 0 : counted_.front().first;
}

double Values::most()
{
    compact();
    return counted_.empty() ? 0 : counted_.back().first;
}

} // namespace pull
