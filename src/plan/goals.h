// A table's power target and fuel: the columns hp or kw, afr, and bsfc or bsfc_gkwh, taken out
// of each record before the rest of it goes to the site's rows, and the options --afr and
// --bsfc where the table has no such column.
#ifndef TURBOCALC_PLAN_GOALS_H
#define TURBOCALC_PLAN_GOALS_H

#include <string>
#include <vector>

#include "plan/target.h"

namespace plan {

// A row's target and fuel, in hp and lb/hp/h.
struct Goal {
    bool target = false; // the table gives a power target
    double hp = 0;
    bool fuel = false; // the air-fuel ratio and the consumption are both known
    Fuel f;
};

class Goals {
  public:
    // The options' values, 0 where not given; set before read().
    double afr = 0, bsfc = 0;

    // Takes the target's and the fuel's cells out of the header, leaving the rest; false with
    // why (the caller names the line) when one is given twice, hp with kw or bsfc with
    // bsfc_gkwh, or a target without what it needs (the message says which).
    bool read(std::vector<std::string> &header, std::string &why);
    bool target() const { return cell_[kHp] >= 0; }
    bool fuel() const { return (cell_[kAfr] >= 0 || afr > 0) && (cell_[kBsfc] >= 0 || bsfc > 0); }

    // The record's own cells taken out of cells, and the row's goal (an empty cell keeps the
    // row before's). False with why (the row, line and column named) for a cell that is no
    // number, not above 0 (a target of 0 hp is allowed), empty in the first row, or a record of
    // more cells than the header.
    bool next(std::vector<std::string> &cells, const std::string &where, char decimal, Goal &g,
              std::string &why);

  private:
    enum { kHp, kAfr, kBsfc, kGoals };
    int cell_[kGoals] = {-1, -1, -1};
    bool metric_[kGoals] = {}; // kw, bsfc_gkwh
    std::string name_[kGoals];
    size_t cells_ = 0; // the header's, before
    std::string now_[kGoals];
};

} // namespace plan

#endif
