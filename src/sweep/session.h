// The table as one scripted session of the calculator's own code, run in this process with
// its replies from memory and its output read back from memory, one report a point.
#ifndef SWEEP_SESSION_H
#define SWEEP_SESSION_H

#include <array>
#include <string>

namespace session {

// One operating point as the calculator is asked it: the replies of lines 1 to 8 (tempin,
// sucvac, presout, presman, rpm, cid, voleff, compreff) and, when intercooled, the intercooler
// outlet temperature (empty: not intercooled).
struct Point {
    std::array<std::string, 8> line;
    std::string cooled;
};

// The figures of one report, as printed.
struct Report {
    std::string presin, presout, presman;
    std::string tempin, tempout, tempman;
    std::string densityin, densityout, densityman;
    std::string flowin, flowout, flowman;
    std::string massflow, compratio, compreff, corrflow;
    std::string cid, rpm, voleff;
};

// What drives a session: the points, one after another, and what the calculator said of each.
class Driver {
  public:
    virtual ~Driver() = default;
    // The next point to report, or false to end the session. It may be the point before with a
    // reply changed (a row reported again, as a new intercooler temperature asks).
    virtual bool next(Point &p) = 0;
    // The report of the point last given, once the calculator has printed it.
    virtual void reported(const Report &r) = 0;
};

// Runs the calculator's dialogue over the driver's points: the first point its first pass and
// each later one an edit of the line that changed (line 9 for the intercooler), or a pass that
// changes nothing for a point given twice; a point that changes more than one line is the first
// pass of a fresh run of the calculator's main, which gives the figures the edits would give at
// the cost of one report. Standard output is the calculator's while it
// runs, and is put back after. False, with why, when the session went otherwise than planned.
bool run(Driver &d, std::string &why);

} // namespace session

#endif
