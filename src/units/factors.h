// The one table of unit factors: every conversion of a metric or other unit into the
// calculator's, in the sweep, the log, the map's axis and the power target. The README's and the
// man pages' factors are checked against these (tests/site_test.cpp).
#ifndef TURBOCALC_UNITS_FACTORS_H
#define TURBOCALC_UNITS_FACTORS_H

#include "calc/constants.h"

namespace units {

// The README's metric factors, as a user reads them (not the exact ones: 1 kPa is 0.14503774 psi
// and 1 inHg 0.4911542 psi): the figures a user works out by hand agree with the program's.
constexpr double kKpaPsi = 0.145038;  // psi in a kPa
constexpr double kBarPsi = 14.5038;   // psi in a bar
constexpr double kKpaInhg = 0.29530;  // inches of mercury in a kPa of vacuum
constexpr double kLitreCid = 61.0237; // cubic inches in a litre
// The calculator's own vacuum gauge: 29.921 inHg make 14.696 psi.
constexpr double kInhgPsi = calc::kVacuumPsi / calc::kVacuumInHg; // psi in an inch of mercury
// Exact by definition.
constexpr double kGramsLb = 453.59237;          // grams in a pound
constexpr double kFeetMetre = 1 / 0.3048;       // feet in a metre
constexpr double kKwHp = 0.745699872;           // kW in a mechanical horsepower, 550 ft lbf/s
constexpr double kGkwhLbhph = kGramsLb / kKwHp; // g/kWh in a lb/hp/h
// The density of standard air in lb/ft3, for a mass-flow sensor that reports a volume (cfm):
// 1.225 kg/m3, the standard atmosphere at sea level (59 deg F, 14.696 psia), with
// 0.028316846592 m3 in a foot cubed.
constexpr double kStandardAir = 1.225 * 0.028316846592 / (kGramsLb / 1000);

} // namespace units

#endif
