// The table of the names loggers give their columns, and a header cell taken apart into its
// name's words and its unit.
#include "log/names.h"

#include <algorithm>

#include "units/units.h"

namespace names {

namespace {

using F = Frame;

// Each quantity's names, the most telling first within a quantity. A pressure's frame is the
// one its name says: "MAP" is absolute, "Boost" gauge; a logger's variable (marked true) says
// nothing of it (its values do), but says what the column holds before any other name in it.
const std::vector<Entry> kTable = {
    {kRpm, "nmot", F::unknown, true},
    {kRpm, "nmot_w", F::unknown, true},
    {kRpm, "engine speed", F::unknown},
    {kRpm, "engine rpm", F::unknown},
    {kRpm, "eng spd", F::unknown},
    {kRpm, "engine/rpm", F::unknown},
    {kRpm, "rpm", F::unknown},
    {kRpm, "motor speed", F::unknown},

    {kMap, "ps_w", F::unknown, true},
    {kMap, "psrg_w", F::unknown, true},
    {kMap, "manifold absolute pressure", F::absolute},
    {kMap, "man abs press", F::absolute},
    {kMap, "pres intake manifold abs", F::absolute},
    {kMap, "map", F::absolute},
    {kMap, "manifold pressure", F::unknown},
    {kMap, "intake manifold pressure", F::unknown},
    {kMap, "manifold press", F::unknown},
    {kMap, "boost pressure", F::gauge},
    {kMap, "boost", F::gauge},

    {kBoost, "pvdks_w", F::unknown, true},
    {kBoost, "pvdkds_w", F::unknown, true},
    {kBoost, "pvdg1_w", F::unknown, true},
    {kBoost, "pres pre throt", F::unknown},
    {kBoost, "pressure before throttle", F::unknown},
    {kBoost, "pre throttle pressure", F::unknown},
    {kBoost, "boost before throttle", F::gauge},
    {kBoost, "throttle inlet pressure", F::unknown},

    {kInlet, "pvv_w", F::absolute, true},
    {kInlet, "pres pre compressor", F::absolute},
    {kInlet, "pressure before compressor", F::absolute},
    {kInlet, "compressor inlet pressure", F::absolute},

    {kBaro, "pus_w", F::absolute, true},
    {kBaro, "pu_w", F::absolute, true},
    {kBaro, "barometric pressure", F::absolute},
    {kBaro, "baro pressure", F::absolute},
    {kBaro, "barometer", F::absolute},
    {kBaro, "baro", F::absolute},
    {kBaro, "pres atmo", F::absolute},
    {kBaro, "atmospheric pressure", F::absolute},
    {kBaro, "ambient pressure", F::absolute},

    {kMaf, "mshfm_w", F::unknown, true},
    {kMaf, "msdkhfs_w", F::unknown, true},
    {kMaf, "mass air flow", F::unknown},
    {kMaf, "mass airflow", F::unknown},
    {kMaf, "air mass flow", F::unknown},
    {kMaf, "maf", F::unknown},
    {kMaf, "mass flow", F::unknown},
    {kMaf, "air flow", F::unknown},
    {kMaf, "airflow", F::unknown},

    {kIat, "tans", F::unknown, true},
    {kIat, "tanslin", F::unknown, true},
    {kIat, "intake air temp", F::unknown},
    {kIat, "intake air temperature", F::unknown},
    {kIat, "iat", F::unknown},
    {kIat, "charge air temp", F::unknown},
    {kIat, "temp charge air", F::unknown},
    {kIat, "manifold air temp", F::unknown},
    {kIat, "manifold air temperature", F::unknown},
    {kIat, "mat", F::unknown},
    {kIat, "intake temp", F::unknown},
    {kIat, "intake temperature", F::unknown},
    {kIat, "air temp", F::unknown},

    {kAmbient, "tavv_w", F::unknown, true},
    {kAmbient, "intake air temp before compressor", F::unknown},
    {kAmbient, "air temp before compressor", F::unknown},
    {kAmbient, "temp before compressor", F::unknown},
    {kAmbient, "compressor inlet temp", F::unknown},
    {kAmbient, "ambient air temp", F::unknown},
    {kAmbient, "ambient temp", F::unknown},
    {kAmbient, "ambient temperature", F::unknown},
    {kAmbient, "outside air temp", F::unknown},

    // The pedal before the throttle plate: the driver's full throttle is the pull, whatever
    // the plate does.
    {kThrottle, "wped", F::unknown, true},
    {kThrottle, "wped_w", F::unknown, true},
    {kThrottle, "accel pedal", F::unknown},
    {kThrottle, "accelerator pedal", F::unknown},
    {kThrottle, "pedal", F::unknown},
    {kThrottle, "wdkba", F::unknown, true},
    {kThrottle, "tps", F::unknown},
    {kThrottle, "throttle position", F::unknown},
    {kThrottle, "throttle", F::unknown},

    {kVe, "ve1", F::unknown},
    {kVe, "fuel ve", F::unknown},
    {kVe, "ve", F::unknown},
    {kVe, "volumetric efficiency", F::unknown},

    {kFuel, "fuel flow rate", F::unknown},
    {kFuel, "fuel flow", F::unknown},
    {kFuel, "fuel mass flow", F::unknown},

    {kLambda, "lamsoni_w", F::unknown, true},
    {kLambda, "lambda", F::unknown},

    {kAfr, "afr", F::unknown},
    {kAfr, "air fuel ratio", F::unknown},
};

// Words of a name that make it something other than the reading itself.
const char *const kAside[] = {"target",  "desired",  "requested",  "request", "commanded",
                              "command", "setpoint", "specified",  "limit",   "max",
                              "min",     "maximum",  "minimum",    "error",   "deviation",
                              "diff",    "delta",    "correction", "voltage", "volts",
                              "volt",    "adc",      "duty",       "cut"};

// Only the ASCII ranges are tested, so the answer does not hang on the locale. Bytes from 0x80 up
// are no letters here, and words() lets them into a word by a test of its own.
bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool lower(char c) { return (c >= 'a' && c <= 'z'); }
bool upper(char c) { return (c >= 'A' && c <= 'Z'); }

// Blanks and tabs only. In a text of nothing but blanks the first loop runs a up to b, the second
// has nothing left to do, and the result is empty.
std::string trimmed(const std::string &s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t'))
        --b;
    return s.substr(a, b - a);
}

// Whether a text is a unit of any kind, as a log writes it.
bool unit(const std::string &text)
{
    // Filled in by units::parse() and then dropped: the question here is only whether some kind
    // accepts the text, not which one does.
    units::Unit u;
    for (const units::Kind k : {units::Kind::speed, units::Kind::pressure, units::Kind::temperature,
                                units::Kind::flow, units::Kind::percent})
        if (units::parse(k, text, u))
            return true;
    return false;
}

} // namespace

const char *what(Quantity q)
{
    switch (q) {
    case kRpm:
        return "engine speed";
    case kMap:
        return "manifold pressure";
    case kMaf:
        return "mass air flow";
    case kIat:
        return "intake air temperature";
    case kBoost:
        return "boost before the throttle";
    case kInlet:
        return "pressure before the compressor";
    case kBaro:
        return "barometer";
    case kAmbient:
        return "air before the compressor";
    case kThrottle:
        return "throttle";
    case kVe:
        return "ECU's volumetric efficiency";
    case kFuel:
        return "fuel flow";
    case kLambda:
        return "lambda";
    case kAfr:
        return "air-fuel ratio";
    // The count of the quantities, not a quantity. It is listed in place of a default, so that a
    // compiler that checks switches can point out a new quantity without a name here.
    case kQuantities:
        break;
    }
    return "";
}

const std::vector<Entry> &table() { return kTable; }

// Splits header names and the table's entries alike (fits() calls it on both sides), so a change
// of the rules here changes what every entry matches. "engine/rpm" gives "engine", "rpm".
std::vector<std::string> words(const std::string &text)
{
    std::vector<std::string> all;
    std::string word;
    // Closes the word being built. An empty one is not kept, so a run of blanks and punctuation,
    // or one at either end, gives no empty words.
    auto done = [&] {
        if (!word.empty())
            all.push_back(word);
        word.clear();
    };
    for (size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        // "_" belongs to a word, which keeps "nmot_w" whole. Bytes from 0x80 up do too, so that a
        // UTF-8 character is not broken in the middle; they are copied as they are, with no change
        // of case.
        if (letter(c) || digit(c) || c == '_' || (static_cast<unsigned char>(c) >= 0x80)) {
            // "EngineSpeed": a word ends before a capital that follows a small letter.
            if (upper(c) && k > 0 && lower(text[k - 1]))
                done();
            // The test for a capital looks back into text, not word, because word is already in
            // lower case. A run of capitals stays together: "engineRPM" gives "engine", "rpm", but
            // "MAPSensor" gives "mapsensor".
            word.push_back(upper(c) ? static_cast<char>(c - 'A' + 'a') : c);
        } else {
            done();
        }
    }
    // The last word has no separator after it to close it.
    done();
    return all;
}

// Looks for the unit in three places in turn: square brackets, parentheses, the last word. The
// later two are tried only while no unit is found, so "Boost psi [kPa]" has the unit "kPa" and
// keeps "psi" among its words.
Cell split(const std::string &cell)
{
    Cell c;
    std::string name = trimmed(cell);
    // "[unit]" at the end.
    if (!name.empty() && name.back() == ']') {
        // The last "[" before the closing "]". In "speed[1/min]" it is at 5 of 12 characters, so
        // 12 - 5 - 2 = 5 characters from 6 on are the unit, "1/min". The "]" comes after it, so
        // the subtraction cannot go below 0.
        const size_t open = name.rfind('[');
        if (open != std::string::npos) {
            // What stands in square brackets is taken as the unit unchecked, even a text
            // units::parse() does not know. Empty brackets leave the unit empty, and the steps
            // below go on looking.
            c.unit = trimmed(name.substr(open + 1, name.size() - open - 2));
            name = trimmed(name.substr(0, open));
        }
    }
    // "(unit)" at the end: a unit only when it is one ("(nmot_w)" is a variable).
    if (c.unit.empty() && !name.empty() && name.back() == ')') {
        const size_t open = name.rfind('(');
        if (open != std::string::npos) {
            const std::string inside = trimmed(name.substr(open + 1, name.size() - open - 2));
            // A text in parentheses that is no unit stays in the name, and so becomes one of its
            // words: "Speed (nmot_w)" gives "speed", "nmot_w", which lets the variable be matched
            // in the table.
            if (unit(inside)) {
                c.unit = inside;
                name = trimmed(name.substr(0, open));
            }
        }
    }
    // The words of the whole remaining name, kept unless the last word turns out to be a unit
    // below.
    c.words = words(name);
    // A last word that is a unit, after a name of its own ("Boost psi", "IAT *C"): the unit.
    if (c.unit.empty()) {
        // The name is trimmed, so some text always follows its last blank. For "Boost psi" the
        // blank is at 5: last is "psi", before is "boost".
        const size_t blank = name.find_last_of(" \t");
        if (blank != std::string::npos) {
            const std::string last = name.substr(blank + 1);
            const std::vector<std::string> before = words(name.substr(0, blank));
            // Without a word before it the unit is all the name there is, so it stays a word: a
            // cell of "psi" alone has no blank and never gets here, and "- psi" has only
            // punctuation in front.
            if (unit(last) && !before.empty()) {
                c.unit = last;
                c.words = before;
            }
        }
    }
    return c;
}

// The entry's words must stand side by side and in order. "engine speed" fits "engine", "speed",
// "sensor" with 0 and "engine", "speed" with 1; "speed", "engine" does not fit at all.
int fits(const Entry &e, const std::vector<std::string> &words)
{
    // Qualified, because the parameter words hides the function of that name.
    const std::vector<std::string> want = names::words(e.words);
    // An entry without words would otherwise fit every name, as an empty run is found anywhere.
    if (want.empty() || want.size() > words.size())
        return -1;
    // The sum on the left avoids a subtraction of unsigned sizes. With equal sizes the only start
    // is 0, so a match there covers the whole name.
    for (size_t at = 0; at + want.size() <= words.size(); ++at)
        if (std::equal(want.begin(), want.end(), words.begin() + static_cast<long>(at)))
            return want.size() == words.size() ? 1 : 0;
    return -1;
}

// Compares whole words, in the lower case words() gives them: "max" sets a column aside, "maxed"
// does not.
bool aside(const std::vector<std::string> &words)
{
    for (const std::string &w : words)
        for (const char *a : kAside)
            if (w == a)
                return true;
    return false;
}

Frame frame(const std::vector<std::string> &words)
{
    // The first word that says a frame decides, and later ones are not looked at.
    for (const std::string &w : words) {
        if (w == "abs" || w == "absolute")
            return Frame::absolute;
        if (w == "gauge" || w == "rel" || w == "relative" || w == "boost")
            return Frame::gauge;
    }
    return Frame::unknown;
}

} // namespace names
