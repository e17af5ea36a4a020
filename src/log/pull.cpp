// The pull filter and the binning of engine speed, with the medians of each bin.
#include "pull.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace pull {

std::vector<bool> select(const Rule &rule, const std::vector<double> &rpm,
                         const std::vector<double> &throttle, int &pulls)
{
    const size_t none = rpm.size();
    std::vector<bool> in(rpm.size(), false);
    pulls = 0;
    size_t start = none, top = none;
    double first = 0, peak = 0;
    auto close = [&] {
        if (start != none && peak - first > rule.noise) {
            for (size_t k = start; k <= top; ++k)
                in[k] = true;
            ++pulls;
        }
        start = none;
    };
    for (size_t i = 0; i < rpm.size(); ++i) {
        const bool wot = !rule.throttle || throttle[i] >= rule.wot;
        if (!wot || !(rpm[i] > 0)) {
            close();
            continue;
        }
        if (start != none && rpm[i] < peak - rule.noise)
            close();
        if (start == none) {
            start = top = i;
            first = peak = rpm[i];
        } else if (rpm[i] >= peak) {
            peak = rpm[i];
            top = i;
        }
    }
    close();
    return in;
}

std::vector<Bin> bins(const std::vector<double> &rpm, const std::vector<bool> &selected,
                      double width)
{
    std::map<double, std::vector<size_t>> by;
    for (size_t i = 0; i < rpm.size(); ++i)
        if (selected[i])
            by[std::floor(rpm[i] / width + 0.5)].push_back(i);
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
