// The calculator's constants, each named once: the calculator, the site's frame, the map and
// the log all use these.
#ifndef TURBOCALC_CALC_CONSTANTS_H
#define TURBOCALC_CALC_CONSTANTS_H

namespace calc {

constexpr double kAtmosphere = 14.7;   // psia: the air a gauge pressure is read against
constexpr double kVacuumPsi = 14.696;  // psi in kVacuumInHg inches of mercury, for the vacuum
constexpr double kVacuumInHg = 29.921; // inches of mercury in kVacuumPsi psi
constexpr double kRankine = 459.6;     // deg F to deg R, as the calculator adds it
constexpr double kMolarMass = 29;      // of air, lb per lb-mol
constexpr double kGasConstant = 10.73; // psia ft3 per lb-mol and deg R
constexpr double kExponent = 0.263;    // the compressor's temperature rise, (ratio^0.263 - 1)
constexpr double kStdRankine = 545;    // the catalog's standard inlet temperature, deg R
constexpr double kStdPsia = 13.949;    // the catalog's standard inlet pressure, psia
constexpr double kCorrPsia = 14.696;   // the inlet's absolute pressure in the corrected flow

// A user's own temperature in deg F or deg C is made absolute with the exact offset; only the
// calculator's formulas use kRankine.
constexpr double kExactRankine = 459.67;

} // namespace calc

#endif
