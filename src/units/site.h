// A table's rows turned into the calculator's frame: the site's air pressure, metric columns,
// the intercooler's pressure drop and effectiveness.
#ifndef TURBOCALC_UNITS_SITE_H
#define TURBOCALC_UNITS_SITE_H

#include <array>
#include <string>
#include <vector>

#include "calc/constants.h"
#include "table/table.h"

namespace site {

constexpr double kAmbient = calc::kAtmosphere;       // psia: the calculator's air pressure
constexpr double kLowest = -16500, kHighest = 36000; // feet: where the standard atmosphere holds

// The station pressure of the standard atmosphere at h feet, in psia.
double standardpressure(double feet);

// Gauges read at a site of air pressure baro (psia): the suction's vacuum in inches of mercury,
// the discharge and manifold pressures in psig.
struct Gauges {
    double sucvac = 0, presout = 0, presman = 0;
};
// The inlet's absolute pressure, psia.
double inlet(double baro, double sucvac);
// The same absolute pressures as gauges read against the calculator's 14.7 psia.
Gauges frame(double baro, const Gauges &local);

// What a column gives: one of the calculator's eight inputs, the intercooler outlet
// temperature, the site's air pressure, the intercooler's drop or its effectiveness, or the
// engine's mass flow (which then fixes the volumetric efficiency).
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
    kMassflow,
    kQuantities
};

// The unit a table's pressures are read in, when they are metric.
enum class Gauge { psi, kpa, bar };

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
    // The name of the column that gives one of the calculator's eight inputs, in lower case
    // (tempin_c, icdrop_kpa, ...): the output writes the input under it.
    const char *name(Quantity q) const;
    // The unit the table gives its gauge pressures in: the drop's, else the suction's, else
    // the site's barometer's (bar or kPa), psi when all of these are the calculator's own or
    // not given. A figure the run works out in psig is written beside in it too.
    Gauge gauge() const;

  private:
    friend class Rows;
    bool unsolved(std::string &why) const;
    bool given(int q) const;
    std::vector<std::string> names_; // as written
    std::vector<int> column_;        // of each cell, its entry in the column list
    int cell_[kQuantities] = {};     // of each quantity, its cell or -1
    bool solved_ = false;
};

// A row settled (an empty cell keeps the row before's) and in the calculator's frame.
struct Row {
    // Lines 1 to 8 (tempin, sucvac, presout, presman, rpm, cid, voleff, compreff): each one's
    // cell as the table gave it (its unit, its gauge; the drop's for presman with one; empty
    // for voleff with a mass flow and no voleff column) and the float the calculator holds.
    std::array<std::string, 8> text; // the cells as the table gave them (its units, a point)
    std::array<float, 8> value{};
    bool cooled = false;  // a manifold temperature is given (with an effectiveness: to come)
    float tempman = 0;    // the intercooler outlet temperature, when given
    bool hasmass = false; // the mass flow is given: voleff is only its first guess
    float massflow = 0;   // lb/min
    double baro = kAmbient;
    double iceff = -1; // percent, or -1 when the table has none
    double drop = 0;   // psi, with the pressures solved (their text and value left to them)
    long number = 0;   // counting data rows from 1
    long line = 0;
    // "row N (line M)", for a message.
    std::string where() const;
};

// The manifold temperature an effectiveness gives from the calculator's outlet temperature,
// as the calculator would hold it typed in; false when the outlet temperature is no finite
// number.
bool fromeffectiveness(const Row &row, float tempout, float &tempman);

// The float the calculator holds for a value: what it reads from v's digits (an infinity
// beyond the float range, as the calculator reads an overflow).
float held(double v);

class Rows {
  public:
    Rows(const Layout &layout, char decimal) : layout_(&layout), decimal_(decimal) {}
    // The next record as a row; false with the message (row, line and column named).
    bool next(const table::Record &r, Row &row, std::string &why);

  private:
    struct Values {
        double value[kQuantities] = {};
        float single[kQuantities] = {}; // the float read from the cell's own digits
        std::string own[kQuantities];
        bool same[kQuantities] = {};
    };
    bool settle(const table::Record &r, std::string &tempman, std::string &why);
    bool values(const std::string &tempman, Values &v, std::string &why) const;
    std::string where(long line) const;
    const Layout *layout_;
    char decimal_;
    long rows_ = 0;
    long line_ = 0;                // of the record being read
    std::vector<std::string> now_; // each cell's settled text ("" when never given)
    std::vector<double> nowv_;     // and its value
    std::vector<float> nowf_;      // and the float the calculator reads from its digits
    double tempmanv_ = 0;          // the row's own manifold temperature's value
    float tempmanf_ = 0;           // and its float
};

} // namespace site

#endif
