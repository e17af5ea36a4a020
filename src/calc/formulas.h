// The calculator's arithmetic as functions on the stored quantities: each returns its result
// as the calculator stores it (a float), computed in double from the floats it is given, with
// the calculator's own constants and order of operations. querys and answers call these, and so
// do the companions, so that a figure they derive is derived from the float the report prints.
#ifndef TURBOCALC_CALC_FORMULAS_H
#define TURBOCALC_CALC_FORMULAS_H

// The turbo inlet pressure (psig) for a vacuum at the suction (in Hg): sucvac * -14.696 /
// 29.921, the multiplication first. A vacuum of 0 gives -0.
float getpresin(float sucvac);

// The compression ratio: (presout + 14.7) / (presin + 14.7).
float getcompratio(float presin, float presout);

// The turbo outlet temperature (deg F): (pow(compratio, 0.263) - 1) * (tempin + 459.6) /
// (compreff / 100) + tempin.
float gettempout(float tempin, float compratio, float compreff);

// The ideal-gas density of air (lb/ft3) at a gauge pressure (psig) and temperature (deg F):
// (pres + 14.7) * 29 / ((temp + 459.6) * 10.73).
float getdensity(float pres, float temp);

// The engine's air mass flow (lb/min): cid / 2 / 1728 * densityman * rpm * voleff / 100, left to
// right.
float getmassflow(float cid, float densityman, float rpm, float voleff);

// The inverse of getmassflow: the volumetric efficiency (percent) at which the calculator's mass
// flow is the float massflow, or the nearest it comes. The mass flow is linear in it, so the
// quotient is tried with its neighbouring floats.
float getvoleff(float cid, float densityman, float rpm, float massflow);

// The actual volume flow (ACFM) of a station: massflow / density, never stored as a float.
double getacfm(float massflow, float density);

// The mass flow corrected to the catalog's 545 deg R and 13.949 psia (lb/min): massflow *
// pow((tempin + 459.6) / 545, 0.5) / ((presin + 14.696) / 13.949).
float getcorrflow(float massflow, float tempin, float presin);

#endif
