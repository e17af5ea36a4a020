// The command line of turbocalc-log, checked in full before the log is opened.
#include "log/options.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "calc/constants.h"
#include "table/table.h"

namespace options {

namespace {

// The options that name a column.
Column Options::*const kColumns[] = {
    &Options::rpm,  &Options::map,    &Options::boost,   &Options::inlet,    &Options::iat,
    &Options::maf,  &Options::baro,   &Options::ambient, &Options::throttle, &Options::ve,
    &Options::fuel, &Options::lambda, &Options::afr};

// The columns and units of the loggers' usual exports: each a column option and its names,
// "NAME" or "NAME:UNIT", the first the log holds taken (logs of one logger hold different
// variables).
struct Preset {
    // What --logger's value is compared with, exactly and in its case. preset() also keeps this
    // pointer in the column, which is sound because it points to a string literal.
    const char *logger;
    // A pointer to a member, so that one constant table serves whatever Options preset() is given.
    Column Options::*column;
    // Never empty: preset() takes the first for the column's name and unit. The alternatives of
    // one row must share that unit, since only the first one's is kept.
    std::vector<const char *> values;
};

// A row for each logger and column. The order of the rows does not matter, but that of the names
// within a row does. A new logger also has to go into preset()'s message, --logger's help and the
// usage text.
const Preset kPresets[] = {
    {"me7", &Options::rpm, {"nmot:rpm"}},
    {"me7", &Options::map, {"ps_w:mbar"}},
    {"me7", &Options::boost, {"pvdks_w:mbar", "pvdkds_w:mbar"}},
    {"me7", &Options::baro, {"pus_w:mbar"}},
    {"me7", &Options::maf, {"mshfm_w:g/s"}},
    {"me7", &Options::iat, {"tans:C", "tanslin:C"}},
    {"me7", &Options::throttle, {"wdkba"}},
    {"ds1", &Options::rpm, {"nmot_w:rpm", "nmot:rpm"}},
    {"ds1", &Options::map, {"psrg_w:hpa"}},
    {"ds1", &Options::boost, {"pvdg1_w:hpa"}},
    {"ds1", &Options::inlet, {"pvv_w:hpa"}},
    {"ds1", &Options::baro, {"pu_w:hpa"}},
    {"ds1", &Options::maf, {"msdkhfs_w:kg/h"}},
    {"ds1", &Options::iat, {"tans:C", "tanslin:C"}},
    {"ds1", &Options::ambient, {"tavv_w:C"}},
    {"ds1", &Options::throttle, {"wdkba"}},
};

// An option that takes a number, and the numbers it takes: from low to high, each end in or
// out, a whole number or not.
struct NumberOption {
    // The option as typed; it also begins the message when a value is refused.
    const char *name;
    double Options::*to;
    double low, high;
    // Whether low itself and high itself are accepted, and whether a fraction is refused.
    bool lowin, highin, whole;
    // The end of the message "NAME takes ...", so it has to say in words the same range as the
    // numbers before it.
    const char *need;
    const char *value, *help;
    const char *doc; // the manual's paragraph
};

// In the order --help shows them. definitions() hangs headings on --cid and --wot and puts
// --no-intercooler just before --wot, so the engine's options must stay between those two. The
// setters keep references to these elements, which live as long as the program.
const NumberOption kNumbers[] = {
    {"--cid", &Options::cid, 0, 1e9, false, false, false, "a number above 0", "N",
     "displacement, cubic inches (or --litres)", ""},
    {"--litres", &Options::litres, 0, 1e9, false, false, false, "a number above 0", "L",
     "displacement, litres (or --cid)",
     R"(The displacement, in cubic inches or litres (1\ L = 61.0237 cubic inches); one of them.)"},
    {"--tempin", &Options::tempin, -calc::kRankine, 1e6, false, false, false,
     "a temperature above -459.6 deg F", "F",
     "the air at the turbo inlet, deg F, without --ambient",
     R"(The air at the turbo inlet, deg\ F, when there is no
.BR \-\-ambient .)"},
    {"--sucvac", &Options::sucvac, -1e6, calc::kVacuumInHg, false, false, false,
     "a vacuum below 29.921 in Hg", "INHG",
     "vacuum at the turbo inlet, in Hg (default 0), without --inlet",
     R"(The vacuum at the turbo inlet, in Hg (default 0).)"},
    {"--icdrop", &Options::icdrop, 0, 1e6, true, false, false, "a pressure of 0 or more", "PSI",
     "pressure lost across the intercooler (default 0), without --boost",
     R"(The pressure lost across the intercooler (default 0): the discharge pressure is the manifold's
plus it.)"},
    {"--voleff", &Options::voleff, 0, 200, false, true, false, "a percentage above 0, at most 200",
     "PCT", "every bin's volumetric efficiency, for an engine without a mass-flow sensor",
     R"(Every bin's volumetric efficiency (above 0, at most 200), for an engine without a mass-flow
sensor; not with
.BR \-\-maf .
The table has no
.B massflow
column.)"},
    {"--compreff", &Options::compreff, 0, 100, false, true, false,
     "a percentage above 0, at most 100", "PCT", "compressor efficiency (default 70)",
     R"(The compressor efficiency to start from (default 70);
.B "turbocalc-sweep \-\-eff\-from\-map"
replaces it with the map's.)"},
    {"--wot", &Options::wot, 0, 100, true, true, false, "a percentage from 0 to 100", "PCT",
     "full throttle from this throttle (default 95)",
     R"(Full throttle from this throttle on (default 95).)"},
    {"--noise", &Options::noise, 0, 1e9, true, false, false, "a number of rpm, 0 or more", "RPM",
     "a dip in speed this deep does not end a pull (default 100)",
     R"(The deepest dip in speed that does not end a pull (default 100).)"},
    {"--bin", &Options::bin, 0, 1e9, false, false, false, "a number of rpm above 0", "RPM",
     "width of a bin of engine speed (default 250)",
     R"(The width of a bin of engine speed (default 250; any number above 0, whole or not).)"},
    {"--min-rows", &Options::minrows, 1, 1e9, true, true, true, "a whole number from 1", "N",
     "fewest rows a bin needs (default 3)", R"(The fewest rows a bin needs (default 3).)"},
};

// "COL" or "COL:UNIT" into the column: the text after the last colon is its unit when it is
// one of the column's kind, and else part of its name (kept, to be named if no column has the
// whole name).
void setname(Column &col, const std::string &value)
{
    // The whole value is the name until a unit is split off, and everything a former call left is
    // cleared first: preset() calls this several times on one column.
    col.name = value;
    col.unitgiven = false;
    col.badunit.clear();
    // The last colon, as a header's name may hold colons itself: "Air: temp:C" gives the name
    // "Air: temp" and the unit C.
    const size_t at = value.rfind(':');
    // A column that has no unit, or a value without a colon, is all name.
    if (!col.hasunit || at == std::string::npos)
        return;
    // col.unit counts only where unitgiven is set. With at 0 there is no name before the colon, so
    // ":psi" stays a name as a whole.
    if (units::parse(col.kind, value.substr(at + 1), col.unit) && at > 0) {
        col.name = value.substr(0, at);
        col.unitgiven = true;
    } else {
        // Kept beside the whole name. "Boost:psix" leaves the name "Boost:psix" and psix here, so
        // that a later message can name the text that was no unit.
        col.badunit = value.substr(at + 1);
    }
}

bool setcolumn(Column &col, const std::string &value, std::string &why)
{
    // Tested before the value is taken as a name, and given is left alone: none marks a column
    // left out on purpose, which preset() then does not fill in.
    if (table::name(value) == "none") {
        col.none = true;
        return true;
    }
    col.given = true;
    setname(col, value);
    // The one candidate. Only a preset's column can have more.
    col.names = {col.name};
    if (table::name(col.name).empty()) {
        why = std::string(col.option) + " needs a column name";
        return false;
    }
    return true;
}

// Writes to o only once every test is passed; a refused value changes nothing but why.
bool setnumber(const NumberOption &n, const std::string &value, Options &o, std::string &why)
{
    double v = 0;
    // Each end is compared by its own flag: --voleff takes 200 but not 0, --wot takes both 0 and
    // 100. A whole number equals its floor, so --min-rows 2.5 is refused. A NaN would fail the
    // comparisons and be refused too.
    const bool ok = table::number(value, '.', v) && (n.lowin ? v >= n.low : v > n.low) &&
                    (n.highin ? v <= n.high : v < n.high) && (!n.whole || v == std::floor(v));
    if (!ok) {
        // For example "--wot takes a percentage from 0 to 100".
        why = std::string(n.name) + " takes " + n.need;
        return false;
    }
    o.*n.to = v;
    return true;
}

// The preset's columns, for those the options leave unnamed: not the ambient column with
// --tempin, the inlet's with --sucvac, the boost's with --icdrop.
bool preset(Options &o, std::string &why)
{
    if (o.logger.empty())
        return true;
    // Set by any row of the logger, before the row may be skipped, so that a known logger is not
    // called unknown when the options have named all its columns.
    bool known = false;
    for (const Preset &p : kPresets) {
        if (o.logger != p.logger)
            continue;
        known = true;
        Column &col = o.*p.column;
        // A column set to none counts as named. The mass flow is left out with --voleff as well.
        // The has... flags must be filled in before this runs, which parse() does.
        if (col.given || col.none || (p.column == &Options::ambient && o.hastempin) ||
            (p.column == &Options::inlet && o.hassucvac) ||
            (p.column == &Options::boost && o.hasicdrop) ||
            (p.column == &Options::maf && o.hasvoleff))
            continue;
        // The names without their units; the unit, where given, is the same for each.
        std::vector<std::string> all;
        // setname() is used here to take the unit off each name: "pvdks_w:mbar" and
        // "pvdkds_w:mbar" leave "pvdks_w" and "pvdkds_w" in all.
        for (const char *v : p.values) {
            setname(col, v);
            all.push_back(col.name);
        }
        // The loop leaves the column with the last alternative's name, so the first is set again:
        // col.name is what settle() compares and reports.
        setname(col, p.values.front());
        col.names = all;
        col.given = true;
        // The preset's unit is marked as a fallback, not as given by the user. That lets the log's
        // own unit win and keeps settle()'s check for gauge units to units the user typed. "wdkba"
        // has no unit, so its fallback is false.
        col.fallback = col.unitgiven;
        col.unitgiven = false;
        // Not null only for a column a preset filled in; byname() and settle() tell the two
        // sources apart by it.
        col.preset = p.logger;
    }
    if (!known)
        why = "--logger takes me7 or ds1";
    return known;
}

// What named a column: its option, or the --logger preset that filled that option in.
std::string byname(const Column &c)
{
    // For example "--logger ds1 as --iat", or just "--iat" where the option itself was used.
    return c.preset ? std::string("--logger ") + c.preset + " as " + c.option : c.option;
}

// What the options leave to check once all are read: the columns and constants that go
// together. With needs false (--help, --version) only what is given is checked, not what a
// run needs besides.
bool settle(Options &o, std::string &why, bool needs)
{
    // First, so that the checks below see the preset's columns along with those of the options.
    if (!preset(o, why))
        return false;
    // Each column at most once, whichever options name it.
    for (auto a = std::begin(kColumns); a != std::end(kColumns); ++a)
        for (auto b = a + 1; b != std::end(kColumns); ++b) {
            // *a is a pointer to a member, so o.**a is the column itself. b starts after a, which
            // compares each pair once and no column with itself.
            const Column &x = o.**a, &y = o.**b;
            if (x.given && y.given && table::name(x.name) == table::name(y.name)) {
                // With --logger ds1 and --iat tavv_w the preset fills in --ambient with the same
                // column, and the message ends "(--iat and --logger ds1 as --ambient)".
                why = "column \"" + y.name + "\" mapped twice (" + byname(x) + " and " + byname(y) +
                      ")";
                return false;
            }
        }
    // These two are the references other pressures are measured against, so a reading against the
    // air would have nothing to stand on. Only a unit typed with the option is tested here.
    for (const Column *c : {&o.baro, &o.inlet})
        if (c->given && c->unitgiven && units::gauge(c->unit.pressure)) {
            why = std::string(c->option) + " is an absolute pressure: " + units::name(c->unit) +
                  " is a gauge unit";
            return false;
        }
    // Speed can never be left out. The intake temperature can, but only with --no-intercooler.
    for (const Column *c : {&o.rpm, &o.iat})
        if (c->none && (c == &o.rpm || o.intercooler)) {
            why = std::string(c->option) + " cannot be none: " +
                  (c == &o.rpm ? "the bins are of engine speed"
                               : "the manifold temperature is needed, unless --no-intercooler");
            return false;
        }
    // One chain, so only the first clash is told. A preset's column is no clash with a constant,
    // because the user did not name it. --inlet and --boost need no test for that: preset() has
    // already left them out where --sucvac or --icdrop is given.
    if (o.hasvoleff && o.maf.given && o.maf.preset == nullptr)
        why = "--voleff and --maf both given: one air flow";
    else if (o.hascid && o.haslitres)
        why = "--cid and --litres both given: one displacement";
    else if (needs && !o.hascid && !o.haslitres)
        why = "--cid or --litres is needed (the displacement)";
    else if (o.hastempin && o.ambient.given && o.ambient.preset == nullptr)
        why = "--tempin and --ambient both given: one inlet temperature";
    else if (o.hassucvac && o.inlet.given)
        why = "--sucvac and --inlet both given: one inlet vacuum";
    else if (o.hasicdrop && o.boost.given)
        why = "--icdrop and --boost both given: one discharge pressure";
    // why doubles as the result, so the caller must pass it in empty.
    return why.empty();
}

// What each column option names: --help's line and the manual's paragraph.
struct ColumnText {
    // The key columntext() looks for: it must be spelled as the column's own option is.
    const char *option;
    // Without the units, which definitions() adds after a colon.
    const char *help;
    // In the manual's markup. It may be empty, as for --lambda, whose paragraph is shared with
    // --afr.
    const char *doc;
};

// Looked up by name, so its order is free; --help's order comes from kColumns.
const ColumnText kColumnTexts[] = {
    {"--rpm", "engine speed", R"(Engine speed.)"},
    {"--manifold", "manifold pressure", R"(Manifold pressure.
A gauge reading is against the row's own barometer with
.BR \-\-baro ,
against 14.7\ psia without.
(This was
.B \-\-map
once; that spelling is status 64 with a line naming
.BR \-\-manifold :
.B \-\-map
is turbocalc-sweep's compressor map, and the two programs are often piped one into the
other.))"},
    {"--boost", "pressure after the compressor, before the throttle",
     R"(The pressure after the compressor, before the throttle: each bin's discharge pressure, so that
the intercooler's loss is boost less manifold per bin; not with
.BR \-\-icdrop .)"},
    {"--inlet", "pressure before the compressor, absolute",
     R"(The pressure before the compressor, absolute: each bin's inlet vacuum against the barometer
(or 14.7\ psia without one); not with
.BR \-\-sucvac .)"},
    {"--iat", "intake air temperature in the manifold",
     R"(The intake air temperature in the manifold; needed unless
.BR \-\-no\-intercooler .)"},
    {"--maf", "mass air flow", R"(Mass air flow.)"},
    {"--baro", "the site's air pressure, absolute",
     R"(The site's air pressure, absolute (station pressure, not a weather report's, which is reduced
to sea level).)"},
    {"--ambient", "the air at the turbo inlet", R"(The air at the turbo inlet.)"},
    {"--ve", "the ECU's volumetric efficiency, percent, without a mass flow",
     R"(The ECU's volumetric efficiency, percent: each bin's median is the table's VE where there is no
mass flow.)"},
    {"--fuel", "fuel flow, with --lambda or --afr, without a mass flow",
     R"(The fuel's mass flow (the units of
.BR \-\-maf ):
times
.B \-\-afr
(or
.B \-\-lambda
and 14.7), row by row, the air where there is no mass flow and no VE.)"},
    {"--lambda", "lambda (air-fuel ratio over 14.7)", ""},
    {"--afr", "air-fuel ratio", R"(Lambda, or the air-fuel ratio, for
.BR \-\-fuel .)"},
    {"--throttle", "throttle or pedal, percent", R"(Throttle or pedal, percent.)"},
};

// Compared as strings, since two equal literals need not have the same address.
const ColumnText &columntext(const Column &c)
{
    for (const ColumnText &t : kColumnTexts)
        if (std::string(t.option) == c.option)
            return t;
    // Static, so that the reference returned stays good after the call.
    static const ColumnText none = {"", "", nullptr}; // the manual's generator refuses it
    return none;
}

} // namespace

// Each option and what it sets in o, in the order --help shows them.
std::vector<cli::Option> definitions(Options &o)
{
    // The setters in this list hold references into o, so o must outlive it and must not be moved
    // while it is in use.
    std::vector<cli::Option> all;
    for (Column Options::*c : kColumns) {
        // A reference to the column inside o. The setter below captures that column, not this
        // loop's variable, and so works after the loop has ended.
        Column &col = o.*c;
        const ColumnText &text = columntext(col);
        std::string help = text.help;
        // Only the absolute units are listed for these two, as settle() refuses a gauge unit for
        // them.
        if (c == &Options::baro || c == &Options::inlet)
            help += ": psia, kpa, bar, mbar, hpa or inhg";
        else if (col.hasunit)
            help += std::string(": ") + units::names(col.kind);
        all.push_back({col.option, col.hasunit ? "COL[:UNIT]" : "COL", help, text.doc,
                       [&col](const std::string &v) {
                           std::string why;
                           // A setter answers with an empty string when the value is taken, and
                           // with the message when it is not.
                           return setcolumn(col, v, why) ? std::string() : why;
                       }});
    }
    // A section's heading hangs on its first option, here the first of kColumns.
    all.front().section =
        "The log's columns, by header text, by the variable in parentheses or by the\n"
        "long name in a row below the header, in any case; UNIT may be left\n"
        "out where the log states it. A column no option names is found by the names\n"
        "loggers give it (see the manual); COL none leaves one out:";
    all.push_back(
        {"--logger", "NAME",
         "the columns and units of a logger's export: me7 (a K-line logger) or ds1 (a "
         "CAN logger)",
         R"(The usual columns and units of a logger's export, for the columns no option names:
.B me7
(a K-line logger's CSV):
.B nmot
speed,
.B ps_w
manifold,
.B pvdks_w
boost,
.B pus_w
barometer (mbar),
.B mshfm_w
mass flow (g/s),
.B tans
intake air (deg\ C),
.B wdkba
throttle;
.B ds1
(a CAN logger's CSV):
.BR nmot_w ,
.BR psrg_w ,
.BR pvdg1_w ,
.B pvv_w
inlet,
.B pu_w
(hPa),
.B msdkhfs_w
(kg/h),
.BR tans ,
.B tavv_w
ambient (deg\ C),
.BR wdkba .
The log's own units win over the preset's, without a word.
.BR \-\-tempin ,
.B \-\-sucvac
and
.B \-\-icdrop
leave out the preset's ambient, inlet and boost columns.
Where logs of one logger differ, a preset names each alternative, the first the log holds taken:
.B tans
or
.B tanslin
intake air,
.B pvdks_w
or
.B pvdkds_w
boost for
.BR me7 ,
.B nmot_w
or
.B nmot
for
.BR ds1 .
A preset's column missing from the log is left out with a note on standard error where the
table can go on without it (no barometer: the calculator's 14.7\ psia; no manifold pressure but
a boost before the throttle: that, named), and looked for by the table of names where it cannot;
a quantity the table needs and the log lacks is an error that names the preset's column.)",
         [&o](const std::string &v) {
             // Only stored. The name is checked and the columns filled in by preset() once the
             // whole line is read, so it does not matter where --logger stands among the options.
             o.logger = v;
             return std::string();
         }});
    all.push_back({"--header-line", "N",
                   "the header is line N (default: the first line, within the first 200, that "
                   "holds every column named)",
                   R"(The header is line
.I n
(from 1, counting every line).
An MLVLG log or a channel-block export gives its names itself: there the option is left out,
with a note.)",
                   [&o](const std::string &v) {
                       // Kept out of kNumbers because --help shows it before the engine's options,
                       // but checked by the same setnumber(): 1 is taken, 0 and 1.5 are not.
                       static const NumberOption n = {"--header-line",
                                                      &Options::headerline,
                                                      1,
                                                      1e9,
                                                      true,
                                                      true,
                                                      true,
                                                      "a whole number from 1",
                                                      "N",
                                                      "",
                                                      ""};
                       std::string why;
                       return setnumber(n, v, o, why) ? std::string() : why;
                   }});
    for (const NumberOption &n : kNumbers) {
        // n refers to an element of kNumbers, not to a copy in the loop, so capturing it by
        // reference holds for later calls.
        all.push_back({n.name, n.value, n.help, n.doc, [&n, &o](const std::string &v) {
                           std::string why;
                           return setnumber(n, v, o, why) ? std::string() : why;
                       }});
        // The option just added is the last one, so the heading goes on it.
        if (n.to == &Options::cid)
            all.back().section = "The engine:";
        if (n.to == &Options::wot)
            all.back().section = "Which rows count:";
    }
    // The engine's last: after --compreff, before the rows' options.
    const auto wot = std::find_if(all.begin(), all.end(), [](const cli::Option &x) {
        return std::string(x.name) == "--wot";
    });
    // Put before --wot, whose heading moves along with it, so this option falls under "The
    // engine:". Inserting may move the whole list: wot is not used afterwards, and the setters
    // refer to o and kNumbers, not to the list.
    all.insert(
        wot,
        {"--no-intercooler", nullptr,
         "no intercooler: the manifold has the compressor's outlet air",
         R"(The engine has no intercooler: the manifold sees the compressor's outlet air, and the table
leaves
.B tempman
empty.)",
         [&o](const std::string &) {
             // Lets settle() accept --iat none.
             o.intercooler = false;
             return std::string();
         }});
    return all;
}

const cli::Program &program()
{
    // Built at the first call and kept, so the reference returned stays good. The entry for --map
    // is no option: it gives the line that sends a user of the old spelling to --manifold.
    static const cli::Program p = {
        "turbocalc-log",
        "(--cid N | --litres L) [--tempin F] [OPTION]... [LOG]...\n"
        "       turbocalc-log --rpm COL --manifold COL[:UNIT] --maf COL[:UNIT]\n"
        "                     --iat COL[:UNIT] (--cid N | --litres L)\n"
        "                     (--tempin F | --ambient COL[:UNIT]) [OPTION]... [LOG]...\n"
        "       turbocalc-log --logger me7|ds1 (--cid N | --litres L)\n"
        "                     [OPTION]... [LOG]...",
        "Reads engine datalogs (CSV, from each LOG or standard input), keeps their\n"
        "full-throttle pulls, bins them by engine speed and writes a table for\n"
        "turbocalc-sweep on standard output: one row a bin, the median of each column,\n"
        "the logged mass flow and the volumetric efficiency at which the calculator's\n"
        "mass flow is the logged one.\n",
        "Exit status: 0 done, 1 a bad log, 2 a file could not be read or written, 64 a\n"
        "bad option.\n",
        INT_MAX,
        "log",
        {{"--map", "--map is now --manifold COL:UNIT, the manifold pressure (--map is "
                   "turbocalc-sweep's compressor map)"}}};
    return p;
}

// Works in two steps: cli::parse() runs the setters of definitions(), each checking its own value,
// then settle() checks how the values go together, which cannot be known before the line's end.
cli::Result parse(int argc, char **argv, Options &o)
{
    cli::Result r = cli::parse(program(), definitions(o), argc, argv);
    // The options may be half read here, so they are not checked against each other.
    if (r.error)
        return r;
    // Taken from the line, not from the values: --sucvac 0 equals the default and still has to
    // count as given. All of these must be set before settle(), as preset() reads them.
    o.hascid = r.has("--cid");
    o.haslitres = r.has("--litres");
    o.hastempin = r.has("--tempin");
    o.hassucvac = r.has("--sucvac");
    o.hasicdrop = r.has("--icdrop");
    o.hasvoleff = r.has("--voleff");
    o.logs = r.operands;
    // --help and --version answer only a good line, though it need not name the columns.
    std::string why;
    // An answer (--help or --version) means there will be no run, so a missing displacement is no
    // error then.
    if (!settle(o, why, r.answer.empty())) {
        r.error = cli::usage(why);
        // A bad line gives its error alone, without the help or version text it also asked for.
        r.answer.clear();
    }
    return r;
}

} // namespace options
