// A table's rows turned into the calculator's frame: the site's air pressure, metric columns,
// the intercooler's pressure drop and effectiveness.
#ifndef SWEEP_SITE_H
#define SWEEP_SITE_H

#include <string>
#include <vector>

#include "session.h"
#include "table.h"

namespace site {

constexpr double kAmbient = 14.7;               // psia: the calculator's air pressure
constexpr double kPsiPerInHg = 14.696 / 29.921; // the calculator's own, for its vacuum gauge
constexpr double kPsiPerKpa = 0.145038;
constexpr double kPsiPerBar = 14.5038;
constexpr double kInHgPerKpa = 0.29530;
constexpr double kCidPerLitre = 61.0237;
constexpr double kFeetPerMetre = 1 / 0.3048;
constexpr double kLowest = -16500, kHighest = 36000; // feet: where the standard atmosphere holds

// The station pressure of the standard atmosphere at h feet, in psia.
double standard(double feet);

// Gauges read at a site of air pressure baro (psia): the suction's vacuum in inches of mercury,
// the discharge and manifold pressures in psig.
struct Gauges {
    double sucvac = 0, presout = 0, presman = 0;
};
// The inlet's absolute pressure, psia.
double inlet(double baro, double sucvac);
// The same absolute pressures as gauges read against the calculator's 14.7 psia.
Gauges frame(double baro, const Gauges &local);

// The fewest digits that make v's nearest float, as the calculator reads a number (never in
// exponent form, but for a value beyond the float range: 1e39 or -1e39, which it reads as an
// infinity).
std::string digits(double v);

// What a column gives: one of the calculator's eight inputs, the intercooler outlet
// temperature, the site's air pressure, the intercooler's drop or its effectiveness.
enum Quantity {
    kTempin,
    kSucvac,
    kPresout,
    kPresman,
    kRpm,
    kCid,
    kVoleff,
    kCompreff,
    kTempman,
    kSite,
    kDrop,
    kEff,
    kQuantities
};

// The header: which cell gives each quantity, and in what unit.
class Layout {
  public:
    // False with why (the caller names the line) when a name is unknown or given twice, a
    // quantity is given in two columns or not at all. With solved, the manifold and discharge
    // pressures are worked out from a power target: no column gives them.
    bool read(const std::vector<std::string> &header, std::string &why, bool solved = false);
    bool solved() const { return solved_; }
    bool has(Quantity q) const { return cell_[q] >= 0; }
    size_t cells() const { return names_.size(); }

  private:
    friend class Rows;
    bool unsolved(std::string &why) const;
    bool needed(Quantity q) const;
    std::vector<std::string> names_; // as written
    std::vector<int> column_;        // of each cell, its entry in the column list
    int cell_[kQuantities] = {};     // of each quantity, its cell or -1
    bool solved_ = false;
};

// A row settled (an empty cell keeps the row before's) and in the calculator's frame.
struct Row {
    session::Point point; // the replies; with an effectiveness, cooled is left to it
    double baro = kAmbient;
    double iceff = -1; // percent, or -1 when the table has none
    double tempin = 0; // as the calculator holds it, for the effectiveness
    double drop = 0;   // psi, with the manifold pressure solved (its lines 3 and 4 left empty)
    long number = 0;   // counting data rows from 1
    long line = 0;
};

// The manifold temperature an effectiveness gives, from the report's outlet temperature;
// false when that is no number.
bool cooled(const Row &row, const std::string &tempout, std::string &reply);

class Rows {
  public:
    Rows(const Layout &layout, char decimal) : layout_(&layout), decimal_(decimal) {}
    // The next record as a row; false with the message (row, line and column named).
    bool next(const table::Record &r, Row &row, std::string &why);

  private:
    struct Values {
        double value[kQuantities] = {};
        std::string own[kQuantities];
        bool same[kQuantities] = {};
    };
    bool settle(const table::Record &r, const std::string &where, std::string &tempman,
                std::string &why);
    bool values(const std::string &where, const std::string &tempman, Values &v,
                std::string &why) const;
    const Layout *layout_;
    char decimal_;
    long rows_ = 0;
    std::vector<std::string> now_; // each cell's settled text ("" when never given)
};

} // namespace site

#endif
