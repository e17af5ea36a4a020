// The power target's and the fuel's columns of a table.
#include "plan/goals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "table/table.h"
#include "units/factors.h"

namespace plan {

namespace {

// Pulls the power target and fuel cells out of a table whose other columns are read elsewhere.
// read() goes first: it matches the header's names against a list of Column entries and records,
// for each goal, its position, whether it is metric and its name as written. next() then takes the
// records in table order, since an empty cell repeats the text last kept for its goal. Positions
// count from the full header, so a record must arrive with its cells still in place.
struct Column {
    const char *name;
    int goal; // kHp, kAfr or kBsfc of Goals
    bool metric;
};

using table::trim;

// A cell's text on one line, as a message shows it.
std::string shown(const std::string &s)
{
    std::string out;
    for (const char c : s) {
        // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, are not negative and taken for
        // control characters; a tab comes out as \x09.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

bool Goals::read(std::vector<std::string> &header, std::string &why)
{
    static const Column kColumns[] = {
        {"hp", kHp, false},     {"kw", kHp, true},          {"afr", kAfr, false},
        {"bsfc", kBsfc, false}, {"bsfc_gkwh", kBsfc, true},
    };
    cells_ = header.size();
    std::vector<size_t> taken;
    for (size_t i = 0; i < header.size(); ++i) {
        const std::string name = table::name(header[i]);
        for (const Column &c : kColumns) {
            if (name != c.name)
                continue;
            // hp and kw share one slot, as do bsfc and bsfc_gkwh, so this catches a repeated name
            // and a clashing pair alike.
            if (cell_[c.goal] >= 0) {
                why = name_[c.goal] == trim(header[i])
                          ? "column " + name_[c.goal] + " named twice"
                          : "columns " + name_[c.goal] + " and " + trim(header[i]) + " both give " +
                                (c.goal == kHp    ? "the power target"
                                 : c.goal == kAfr ? "the air-fuel ratio"
                                                  : "the fuel consumption");
                return false;
            }
            cell_[c.goal] = static_cast<int>(i);
            metric_[c.goal] = c.metric;
            name_[c.goal] = trim(header[i]);
            taken.push_back(i);
        }
    }
    // From the last back, since each erase shifts the later columns down.
    for (auto i = taken.rbegin(); i != taken.rend(); ++i)
        header.erase(header.begin() + static_cast<long>(*i));
    if (target() && !fuel()) {
        const bool noafr = cell_[kAfr] < 0 && !(afr > 0), nobsfc = cell_[kBsfc] < 0 && !(bsfc > 0);
        why = "a power target (column " + name_[kHp] + ") needs " +
              (noafr ? "the air-fuel ratio (a column afr or --afr)" : "") +
              (noafr && nobsfc ? " and " : "") +
              (nobsfc ? "the fuel consumption (a column bsfc or bsfc_gkwh, or --bsfc)" : "");
        return false;
    }
    return true;
}

bool Goals::next(std::vector<std::string> &cells, const std::string &where, char decimal, Goal &g,
                 std::string &why)
{
    if (cells.size() > cells_) {
        why = where + ": " + std::to_string(cells.size()) + " cells, the header has " +
              std::to_string(cells_);
        return false;
    }
    // The options stand for goals without a column; a column's figure replaces them below.
    double value[kGoals] = {0, afr, bsfc};
    for (int k = 0; k < kGoals; ++k) {
        const int c = cell_[k];
        if (c < 0)
            continue;
        const size_t cell = static_cast<size_t>(c);
        const std::string at = where + ", column " + name_[k] + ": ";
        // A record shorter than the header reads as empty in its missing cells.
        const std::string x = cell < cells.size() ? trim(cells[cell]) : "";
        double v = 0;
        if (!x.empty()) {
            if (!table::number(x, decimal, v) || !std::isfinite(v)) {
                why = at + "\"" + shown(x) + "\" is no number";
                return false;
            }
            if (k == kHp ? !(v >= 0) : !(v > 0)) {
                why = at + shown(x) + (k == kHp ? " is below 0" : " is not above 0");
                return false;
            }
            now_[k] = table::reply(x, decimal);
        } else if (now_[k].empty()) {
            why = at + "empty in the first row";
            return false;
        }
        v = std::strtod(now_[k].c_str(), nullptr);
        // Metric figures are divided down to hp and lb/hp/h: 74.6 kW is about 100 hp, 304 g/kWh
        // about 0.5. afr is never metric.
        value[k] = !metric_[k] ? v : k == kHp ? v / units::kKwHp : v / units::kGkwhLbhph;
    }
    // Taken out from the last back, so that the earlier ones stay where they are.
    std::vector<int> order;
    for (const int c : cell_)
        if (c >= 0)
            order.push_back(c);
    // cell_ is in goal order, not column order: a header of afr, rpm, hp gives 2, 0, -1, erased as
    // 2 and then 0.
    std::sort(order.rbegin(), order.rend());
    for (const int c : order)
        if (static_cast<size_t>(c) < cells.size())
            cells.erase(cells.begin() + c);
    g.target = target();
    g.hp = value[kHp];
    g.fuel = fuel();
    g.f = {value[kAfr], value[kBsfc]};
    return true;
}

} // namespace plan
