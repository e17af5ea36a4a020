// The pull filter over a whole list of rows, the binning of engine speed, and the medians of
// each bin.
#include "log/pull.h"

#include <algorithm>

namespace pull {

std::vector<bool> select(const Rule &rule, const std::vector<double> &rpm,
                         const std::vector<double> &throttle, int &pulls)
{
    std::vector<bool> in(rpm.size(), false);
    Filter<size_t> filter(rule);
    auto take = [&](double, size_t row) { in[row] = true; };
    for (size_t i = 0; i < rpm.size(); ++i)
        filter.add(rpm[i], rule.throttle ? throttle[i] : 0, i, take);
    filter.end(take);
    pulls = filter.pulls();
    return in;
}

std::vector<Bin> bins(const std::vector<double> &rpm, const std::vector<bool> &selected,
                      double width)
{
    Binned<size_t> by;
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
