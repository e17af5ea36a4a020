// From a power target to the operating point: the air the target needs, the manifold pressure
// that makes the calculator's mass flow that air, and the power a mass flow supports.
#ifndef TURBOCALC_PLAN_TARGET_H
#define TURBOCALC_PLAN_TARGET_H

#include <functional>
#include <string>

namespace plan {

constexpr double kDischargeLimit = 100; // psig: a target needing more is out of reach

// The fuel's figures: the air-fuel ratio (by mass) and the brake-specific fuel consumption in
// lb/hp/h.
struct Fuel {
    double afr = 0, bsfc = 0;
};

// The air mass flow a power target needs, lb/min: hp * bsfc * afr / 60.
double massflow(double hp, const Fuel &f);

// The power a mass flow supports, hp: massflow * 60 / (afr * bsfc).
double power(double massflow, const Fuel &f);

// A row's figures beside its manifold pressure, as the calculator stores them. The manifold
// temperature is the intercooler's (cooling fixed), or follows the compressor's outlet
// temperature (none), or the outlet temperature through an effectiveness (effectiveness).
struct Engine {
    float tempin = 0, sucvac = 0, rpm = 0, cid = 0, voleff = 0, compreff = 0;
    float drop = 0; // psi from the discharge to the manifold: presout = presman + drop
    enum class Cooling { none, fixed, effectiveness } cooling = Cooling::none;
    float tempman = 0; // deg F, with a fixed manifold temperature
    double iceff = 0;  // percent, with an effectiveness
    // With an effectiveness: the manifold temperature from the outlet's. Left empty, the
    // stored tempout - iceff / 100 * (tempout - tempin).
    std::function<float(float tempout)> cooled;
};

// The calculator's figures of a row at one manifold pressure.
struct State {
    float presman = 0, presout = 0, presin = 0, compratio = 0, tempout = 0, tempman = 0;
    float densityman = 0, massflow = 0;
};

// The row's figures with the manifold at presman (psig, in the calculator's frame).
State at(const Engine &e, float presman);

// The manifold pressure whose mass flow is the target's, lb/min, to the float: the lowest
// manifold pressure whose mass flow is the float nearest the target; where no manifold
// pressure gives that float exactly, the one whose mass flow is nearest the target (the lower
// on a tie). limit is the highest discharge pressure (psig, in the calculator's frame). False
// with why (a sentence without the row) when no manifold pressure up to the limit reaches the
// target, or the row's figures cannot give it.
bool solve(const Engine &e, double target, float limit, State &out, std::string &why);

} // namespace plan

#endif
