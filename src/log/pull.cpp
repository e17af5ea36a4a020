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
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace pull

namespace pull {

void Values::compact()
{
    std::sort(fresh_.begin(), fresh_.end());
    std::vector<std::pair<double, size_t>> all;
    all.reserve(counted_.size() + fresh_.size());
    size_t a = 0, b = 0;
    auto put = [&all](double v, size_t n) {
        if (!all.empty() && all.back().first == v)
            all.back().second += n;
        else
            all.emplace_back(v, n);
    };
    while (a < counted_.size() || b < fresh_.size()) {
        if (b == fresh_.size() || (a < counted_.size() && counted_[a].first <= fresh_[b])) {
            put(counted_[a].first, counted_[a].second);
            ++a;
        } else {
            put(fresh_[b], 1);
            ++b;
        }
    }
    counted_ = std::move(all);
    fresh_.clear();
    // Compacting again only after as many values as are held keeps each value's share of the
    // work to a logarithm.
    limit_ = std::max<size_t>(64, counted_.size());
}

void Values::add(const Values &other)
{
    for (const auto &c : other.counted_)
        for (size_t k = 0; k < c.second; ++k)
            add(c.first);
    for (const double v : other.fresh_)
        add(v);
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
