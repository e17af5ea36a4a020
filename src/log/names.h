// The names loggers give the quantities turbocalc-log reads: one table, matched on the words of a
// header's name, with the hints it gives of a pressure's frame; and a header cell taken apart
// into its name and its unit.
#ifndef TURBOCALC_LOG_NAMES_H
#define TURBOCALC_LOG_NAMES_H

#include <cstddef>
#include <string>
#include <vector>

namespace names {

// The quantities a log's columns hold.
enum Quantity {
    kRpm,
    kMap,
    kMaf,
    kIat,
    kBoost,
    kInlet,
    kBaro,
    kAmbient,
    kThrottle,
    kVe,
    kFuel,
    kLambda,
    kAfr,
    kQuantities
};

// What a quantity is called in messages: "engine speed".
const char *what(Quantity q);

// Whether a pressure reads against the air (gauge) or against nothing (absolute); unknown
// where neither the unit nor the name says.
enum class Frame { unknown, absolute, gauge };

// One name of the table: the quantity, its words ("engine speed"; a logger's variable is one
// word: "nmot"), the frame a pressure of that name is in, and whether it is a variable.
struct Entry {
    Quantity quantity;
    const char *words;
    Frame frame;
    bool variable = false; // a logger's variable ("nmot"): it outranks every other name
};

// The table, in the order of preference: where two columns fit one quantity, the one that fits
// the earlier entry is taken.
const std::vector<Entry> &table();

// A header cell taken apart: the unit it states ("[unit]" or "(unit)" at its end, or a last
// word that is a unit), as written, and the words of the rest, in lower case ("Engine
// speed[1/min]": "engine", "speed"; "1/min"). Words are split at blanks and punctuation (not
// "_"), and where a lower-case letter is followed by a capital ("EngineSpeed").
struct Cell {
    std::string unit;
    std::vector<std::string> words;
};
Cell split(const std::string &cell);

// The words of a text, as split() finds them.
std::vector<std::string> words(const std::string &text);

// How well words fit an entry: not at all (-1), its words inside them (0), or wholly (1).
int fits(const Entry &e, const std::vector<std::string> &words);

// Whether words name a target, a limit, a voltage or the like rather than the reading itself
// ("Boost Target", "MAP Voltage"): such a column is never taken.
bool aside(const std::vector<std::string> &words);

// The frame the words of a name say: "abs", "absolute" absolute; "gauge", "rel", "relative",
// "boost" gauge; else unknown.
Frame frame(const std::vector<std::string> &words);

} // namespace names

#endif
