// One row of a table worked out: the calculator's figures from its own formulas, the manifold
// temperature an intercooler's effectiveness gives, the volumetric efficiency a mass flow
// fixes, the point on the map, and the efficiency the map gives it.
#ifndef TURBOCALC_SWEEP_ROW_H
#define TURBOCALC_SWEEP_ROW_H

#include <string>

#include "cli/error.h"
#include "map/map.h"
#include "plan/goals.h"
#include "plan/target.h"
#include "units/site.h"

namespace sweep {

// The figures of the calculator's report for one point, as it holds them: floats, but for the
// volume flows, which it computes in double and never stores.
struct Report {
    float presin = 0, compratio = 0, tempout = 0, tempman = 0;
    float densityin = 0, densityout = 0, densityman = 0;
    float massflow = 0, corrflow = 0;
    double flowin = 0, flowout = 0, flowman = 0;
};

// The report for lines 1 to 8 (the calculator's inputs, in its order) and the manifold
// temperature: the intercooler outlet temperature when cooled, else the outlet temperature.
Report report(const std::array<float, 8> &in, bool cooled, float tempman);

// A row worked out: the inputs as the calculator holds them in the end (voleff solved for a
// given mass flow, compreff the map's), its report and its place on the map.
struct Worked {
    std::array<float, 8> in{};
    bool cooled = false;
    float tempman = 0;
    Report r;
    map::Figures placed;
};

// What the map's efficiency came to for a row.
enum class Source {
    table,     // the table's efficiency (no --eff-from-map)
    map,       // the efficiency at which the map's at the point is the same, to 0.01 points
    offmap,    // none: the point is outside every island; the table's is kept
    unsettled, // none of the islands' efficiencies is the map's at the point it gives
};

// Works rows out: the calculator's figures, and the map's when there is one.
class Rowwork {
  public:
    // m is null without a map; efffrommap: the efficiency is the map's.
    Rowwork(const map::Map *m, const map::Axis &axis, bool efffrommap);
    // Works the row out with the efficiency given (the table's, or the map's when asked). With
    // a power target (g.target) its manifold and discharge pressures come first, and are set
    // in row, values and texts (drop: the table gives the drop, whose cell then stands in the
    // manifold's). False with f when the row cannot be worked out: a target out of reach (at
    // starts the message), an effectiveness with no outlet temperature.
    bool work(site::Row &row, const plan::Goal &g, bool drop, const std::string &at, Worked &w,
              Source &source, cli::Error &f) const;

    // The power a row's mass flow supports, for the hp and kw cells (empty without the fuel),
    // each after separator.
    static void power(std::string &out, char separator, const plan::Goal &g, const Worked &w);

  private:
    // A row's power target: the engine the target solves for, and the mass flow it needs.
    struct Target {
        plan::Engine engine;
        double massflow = 0;
        float limit = 0; // the highest discharge pressure
    };
    Target target(const site::Row &row, const plan::Goal &g) const;
    // The row's pressures for its target at efficiency eff, to the float, into row; false with
    // f when the target is out of reach.
    bool aim(site::Row &row, Target &t, float eff, bool drop, const std::string &at,
             cli::Error &f) const;
    // The row at efficiency eff; false when an effectiveness meets no outlet temperature.
    bool at(const site::Row &row, float eff, Worked &w) const;
    // The map's efficiency less e at the point the row gives at efficiency e (its target's
    // pressures found near enough); false where the map gives none there.
    bool gap(const site::Row &row, Target *t, double e, double &out) const;
    // The efficiency the map gives the row, rounded to 0.01; false where there is none.
    bool search(const site::Row &row, Target *t, double &e) const;
    // An answer between a and b, where the gap is at least 0 at a (ga) and below 0 at b, or
    // none is given there (bdef false); false where the map's efficiency runs out instead.
    bool refine(const site::Row &row, Target *t, double a, double ga, double b, double gb,
                bool bdef, double &e) const;
    const map::Map *map_;
    map::Axis axis_;
    bool efffrommap_;
    double lowest_ = 0, highest_ = 0; // the islands' efficiencies
};

} // namespace sweep

#endif
