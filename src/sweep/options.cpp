// turbocalc-sweep's options, each defined once: its name, its value, its help and what it sets.
#include "sweep/settings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "table/table.h"

namespace sweep {

namespace {

// Reads s with a decimal point and takes it only when it is finite and strictly greater than the
// bound, so the bound itself is refused: with above = 1, "1" fails and "1.01" passes. The number
// goes straight into v before the range is looked at, so after a false return v may hold the
// refused number and must not be used.
bool positive(const std::string &s, double above, double &v)
{
    // The order matters: v is looked at only once table::number has said that it read a number.
    // isfinite refuses an infinity, which the comparison alone would let through.
    return table::number(s, '.', v) && std::isfinite(v) && v > above;
}

// --csv's value: the output's separator.
std::string csvform(const std::string &v, char &separator)
{
    // The match is exact, case included, so "Comma" is refused. A zero character stands for
    // neither form and is what the next line tests; after a refused value it stays in separator.
    separator = v == "comma" ? ',' : v == "semicolon" ? ';' : '\0';
    return separator != 0 ? "" : "--csv takes comma or semicolon";
}

// A number above 0 into v, or what the option takes (a setter's answer).
std::string above(const std::string &s, double &v, const char *why)
{
    // The answer is a new string, so why is needed only for the length of the call. A value of 0
    // gives why, as does text that is no number.
    return positive(s, 0, v) ? "" : why;
}

// --candidate's value: a candidate with the map options in force.
std::string candidate(const std::string &v, Settings &s)
{
    // The entry is made from the map options as they stand at this moment, so a later option does
    // not change an earlier candidate. With --turbos 2 --candidate a --turbos 3 --candidate b, a
    // is entered with 2 and b with 3. The values are given by position and must keep the order of
    // the candidate type's fields.
    s.candidates.push_back({v, s.mapunit, s.mapref, s.turbos, s.wheel, s.mapcolumns});
    // The check comes after the entry is made, so an empty value leaves an entry behind; the
    // message returned here is what marks the value as bad.
    return v.empty() ? "--candidate takes a map: a file, a folder or FILE,FILE,..." : "";
}

// --map-columns' value: a headerless map file's columns.
std::string mapcolumns(const std::string &v, Settings &s)
{
    // The option's name is noted, not its value: together() goes through these names once the
    // whole line is read, to refuse a map option that has no map to act on. Each setter that adds
    // a name here puts itself under that rule.
    s.mapoptions.emplace_back("--map-columns");
    std::string why;
    // The columns go straight into s.mapcolumns, and why is filled with the reason for a refusal,
    // to which the option's name is put in front.
    return map::columnnames(v, s.mapcolumns, why) ? "" : "--map-columns: " + why;
}

// --underlay-box's value: the flows and ratios at the scan's edges.
std::string box(const std::string &v, Settings &s)
{
    // One message serves every way the value can fail: too few parts, a part that is no finite
    // number, or a pair that does not rise.
    const char *const why =
        "--underlay-box takes X0,X1,Y0,Y1: the flow at the image's left and right "
        "edges and the ratio at its bottom and top, each pair rising";
    // The numbers are written in place, in the order X0, X1, Y0, Y1, so a value refused halfway
    // leaves the earlier ones changed.
    double *b = s.chart.box;
    std::string t = v;
    // Each turn takes one number off the front of t. With "0,80,1,4" the first turn reads 0 and
    // leaves "80,1,4", the next reads 80 and leaves "1,4", then 1 leaves "4", and the last turn
    // reads 4 and leaves nothing.
    for (int k = 0; k < 4; ++k) {
        // The first three numbers must end at a comma. The fourth takes all that is left, so its
        // end is the end of the text and the npos test below cannot refuse it. A fifth part would
        // therefore be handed to table::number as part of the fourth.
        const size_t comma = k < 3 ? t.find(',') : t.size();
        if (comma == std::string::npos)
            return why;
        // isfinite is asked as well as table::number, since an infinite edge would give the image
        // no size to be scaled by.
        if (!table::number(table::name(t.substr(0, comma)), '.', b[k]) || !std::isfinite(b[k]))
            return why;
        // The comma goes with its number, else the next search would find it at position 0 and
        // read an empty part. The last number has no comma after it.
        t.erase(0, k < 3 ? comma + 1 : comma);
    }
    // together() needs this flag to tell that a box was given, as it pairs the box with --underlay
    // in both directions. It is set once all four numbers are read, before the check that the
    // pairs rise.
    s.boxed = true;
    // Both comparisons are strict: equal edges would make an image of no width or height.
    return b[0] < b[1] && b[2] < b[3] ? "" : why;
}

// --map-unit's paragraph: the units of the map's axis, as the axis' table names them.
const char *unitdoc()
{
    // The string is static because the option's entry is given a bare pointer to its text; a local
    // string would be gone when the function returns. It is built once, at the first call. The two
    // arguments are the manual's font changes, to bold and back, where the plain help calls
    // unitlist without them.
    static const std::string doc = "The map's flow unit: " + map::unitlist("\\fB", "\\fR") + ".";
    return doc.c_str();
}

// The outputs: the CSV's file and form, the charts and the page, the charts' axes.
void outputs(Settings &s, std::vector<cli::Option> &all)
{
    // An entry holds the option's name, the name of its value (nullptr where it takes none), the
    // short help, the manual's text in man page markup, the setter and, for an option that may be
    // repeated, true. The setters hold s by reference, so the Settings must outlive the list. The
    // order here is the order in the help and the manual.
    const cli::Option these[] = {
        {"--output", "FILE",
         "write the CSV to FILE (in place of standard output; a file "
         "that was there is replaced only when the run succeeds)",
         R"(Write the CSV to
.I file
in place of standard output, as
.B FILES
below tells: a regular file is replaced only when the run succeeds, a device or a FIFO is
written into.
.B \-\-output \-
is standard output.)",
         [&s](const std::string &v) {
             // "-" is kept as an empty name, the same as no --output at all. together() relies on
             // this: an empty s.output means that the CSV takes standard output, so --output -
             // --svg - is refused just as --svg - alone is.
             s.output = v == "-" ? std::string() : v;
             // An empty value has to be refused here, since stored it would look the same as
             // standard output.
             return v.empty() ? "--output takes a file name" : "";
         }},
        {"--svg", "FILE",
         "also write the operating line as an SVG chart to FILE (- for "
         "standard output, when the CSV goes to --output)",
         R"(Also write the operating line as an SVG chart, for laying over a compressor map: corrected flow
(lb/min, or with
.B \-\-map
the map's flow) across, pressure ratio up, the points joined in the order of the table and each
labelled with its engine rpm.
The axes run from 0 and from 1 to round limits that hold every point (and the map, with one),
with grid lines and ticks at 1, 2 or 5 times a power of ten, of one number of decimals an axis.
A label that would overlap another is moved; an rpm label that finds no room beside its point
goes further out with a thin leader line to it (up to 200 points), or is left out.
Every label of a point or a map's line stays inside the plot, never in the legend's column.
A chart of more than 5000 points (each chart, and the page of
.BR \-\-html ,
counts them alone) is drawn as far as it can show them, so that its size is the chart's, not
the table's: each line is drawn through the parts that ink a pixel no part before inked (what
is left out covers no pixel more), every bad point (surge, choke, overspeed, off-map) has its
mark, one a verdict and pixel, and about 500 of the others a mark, evenly through the table;
rpm labels only at the marked points; standard error says how many of each were drawn.
The page's table then holds every bad row (up to 5000) and the same sample of the others, and
no table of the boost a target needs (the CSV's presman has it).
The points are not held in memory: each row's point goes to a scratch file as the table is
read (about 140 bytes a row, and its cells for
.BR \-\-html ;
under
.B \-\-compare
as much again a candidate), read back as each chart is drawn, so that the run's memory is the
charts', not the table's.
Every text has a white halo.
A legend right of the plot names the line, its labels and, with a map, the marks and the map's
lines.
In a browser the pointer over a point shows its rpm, ratio, flow, margins, shaft speed,
efficiencies and verdict (an SVG title).
A point beyond the axes (with
.B \-\-flow\-max
or
.BR \-\-ratio\-max ,
or an infinite corrected flow)
is drawn at their edge with a ring and named on standard error; a row whose flow or ratio is not
a number is left out and named there too.
A folder or a file that cannot be written is status 2 before any work.
The chart is written as
.B FILES
below tells; a failed run leaves a file that was there as it was.
.B "\-\-svg \-"
writes the chart on standard output, when
.B \-\-output
takes the CSV (status 64 without it).)",
         [&s](const std::string &v) {
             // Here "-" is kept as given, unlike for --output, because together() compares it with
             // "-" to find two outputs that want standard output.
             s.svg = v;
             // The flag, not the name, tells run() to draw, and together() that there is a chart
             // for an underlay to lie under.
             s.drawing = true;
             return "";
         }},
        {"--svg-rpm", "FILE",
         "also write the pull against engine speed as an SVG chart to FILE (- for standard "
         "output, when the CSV goes to --output)",
         R"(Also write the pull against engine speed as an SVG chart: panels on one rpm axis (a little
beyond the first and last rpm) of the discharge and manifold pressure (psig), the mass flow
(lb/min), the volumetric and compressor efficiency (and with
.B \-\-map
the map's), the manifold temperature (deg F), with
.B \-\-map
the surge and the choke margin (percent, a line at zero), and the power (hp) where a row has
one: what its air supports with the fuel known (afr and bsfc), else its target.
Under
.B \-\-compare
the pull is on the best candidate's map (its title says which), as on the page of
.BR \-\-html .
The pressures, the mass flow and the power are drawn from 0; the efficiencies and the
temperature on an axis from their values, a twentieth of their span beyond them each way, so
that no line runs on the axis; a margin's axis holds 0 and its values with the same room.
Each point is marked by its verdict as on the map's chart, and the pointer over it shows its
figure and the map chart's figures of the point. Written as
.B \-\-svg
writes its file;
.B "\-\-svg\-rpm \-"
writes it on standard output when
.B \-\-output
takes the CSV and
.B \-\-svg
a file (status 64 otherwise).)",
         [&s](const std::string &v) {
             s.svgrpm = v;
             // This flag is apart from s.drawing: either one makes run() call draw(), but
             // --underlay with --svg-rpm alone is still refused, since together() asks for
             // s.drawing.
             s.rpmdrawing = true;
             return "";
         }},
        {"--html", "FILE",
         "also write one page with a summary, the charts and the table, as HTML that a "
         "browser opens from disk alone, to FILE (- for standard output, when the CSV goes to "
         "--output)",
         R"(Also write one page that shows the run whole: a single HTML file with its style, its few lines
of script and the charts inside it (SVG), which a browser opens from disk on any system with
no network and no other file.
At the top a summary in words: the rows, how many are ok and what fails where (the first and
last rpm of each failing verdict), the lowest surge and choke margins and the rpm of each;
with a power target the pressures each rpm needs (manifold and discharge, psig); under
.BR \-\-compare ,
the verdict on the choice (the best candidate holds every point, or none does and what the best
one fails where) and the ranking.
Then the chart on the map (under
.BR \-\-compare ,
a chart a candidate, each on its own map's axes), the chart against rpm (under
.B \-\-compare
on the best candidate's map), and the table: each row's cells as its table gives them, its
ratio and flow, with a map its margins, shaft speed and verdict (in words and by colour), with
a power target the solved pressures; under
.B \-\-compare
a verdict a candidate.
The pointer over a row marks its point on every chart, and over a point its row; a click on a
point brings its row into view.
Printed, the page fits A4 or Letter: each chart a page's width and kept whole, the table's
header repeated on each page.
Written as
.B \-\-svg
writes its file (a failed run leaves no page);
.B "\-\-html \-"
writes it on standard output when
.B \-\-output
takes the CSV and the charts go to files (status 64 otherwise).)",
         [&s](const std::string &v) {
             s.html = v;
             // run() makes the page when this is set, after the charts have been drawn without a
             // failure and before the CSV is copied out.
             s.paging = true;
             return "";
         }},
        {"--title", "TEXT", "the charts' title (default: the table's file name; empty: none)",
         R"(The charts' title; without it the table's file name, or
.B standard input
for a table read from there; an empty
.I text
gives none. Bytes of a title that are not UTF-8 are shown as U+FFFD, control characters are
left out.)",
         [&s](const std::string &v) {
             s.chart.title = v;
             // The flag keeps an empty title that was asked for apart from no --title. Without it
             // run() joins the inputs' names with ", " into s.chart.title, which would undo
             // --title "".
             s.chart.titled = true;
             return "";
         }},
        {"--flow-max", "N", "the corrected flow at the chart's right end (above 0)",
         R"(The corrected flow at the right end of the chart, to scale it to a map's own axis: a number
above 0.)",
         [&s](const std::string &v) {
             // The number goes straight into s.chart.flowmax, and 0 is refused, as the axis starts
             // there and would have no length.
             return positive(v, 0, s.chart.flowmax) ? "" : "--flow-max takes a number above 0";
         }},
        {"--ratio-max", "N", "the pressure ratio at the chart's top (above 1)",
         R"(The pressure ratio at the top of the chart: a number above 1.)",
         [&s](const std::string &v) {
             // The bound is 1, not 0, because the ratio axis starts at 1: a top of 1 would leave
             // the chart no height.
             return positive(v, 1, s.chart.ratiomax) ? "" : "--ratio-max takes a number above 1";
         }},
        {"--csv", "FORM",
         "the output as comma or semicolon (with decimal commas): the table's "
         "own without it",
         R"(The output's form:
.B comma
(cells between commas, a decimal point) or
.B semicolon
(cells between semicolons, a decimal comma, as a comma-decimal spreadsheet reads it).
Without it the output takes the table's own form: a ; table gets a ; table back (with several
tables, the first table's form).)",
         [&s](const std::string &v) { return csvform(v, s.separator); }},
    };
    // The entries are copied into the list, as the array ends with this function. Adding at the
    // end is what keeps the groups in the order in which options() calls them.
    all.insert(all.end(), std::begin(these), std::end(these));
}

// The compressor map: its files, how they are read, and what is taken from it.
void mapped(Settings &s, std::vector<cli::Option> &all)
{
    const cli::Option these[] = {
        {"--map", "FILE", "a digitised compressor map (repeatable: the files make one map)",
         R"x(Read a digitised compressor map (see
.B The compressor map
above) and add its columns to every row; given again, the files make one map.
With
.BR \-\-svg ,
the chart is drawn on the map, in the map's own units: the surge line bold, the choke line
dashed, the speed lines thin along their curves from the surge end to the choke end (in the
order the map puts their points, whatever order the file lists them in), each named at its
choke end (126k rpm,
120.4k rpm; a tip speed without
.BR \-\-wheel :
315 m/s), the islands as closed outlines with their percent (an island the map left open as
digitised, with the straight line that closes it dashed), the operating line on top.
A surge or choke line made of the speed lines' ends is drawn in grey dots, and the legend calls
it made.
A map with an efficiency at each point of its speed lines gets a dot at each point, with its
whole percent beside it where there is room and its exact figure under the pointer.
The map's names are placed before the rpm labels, and always.
Each point is marked by its verdict: ok a green dot, surge a red triangle pointing left, choke
an orange diamond, overspeed a purple triangle pointing up, off-map a grey square.
The title's note names the map's file, or with several files the folder they share or their
count; a map read from a descriptor (the shell's
.BR "<(...)" ,
which the program sees as /dev/fd/63) is named by the file behind it where there is one, else
.B "a map from a pipe"
or
.BR "a map from standard input" . The flow axis names the map's unit and reference, and
.B \-\-flow\-max
is in that unit.)x",
         [&s](const std::string &v) {
             // The files are kept in the order given, and run() reads them in that order into one
             // map. This list being empty is also how together() and run() know that there is no
             // map.
             s.maps.push_back(v);
             return "";
         },
         true},
        {"--map-unit", "UNIT", "the map's flow: " + map::unitlist(), unitdoc(),
         [&s](const std::string &v) {
             // The name is noted before the value is checked; for a bad value the setter's own
             // message is the answer.
             s.mapoptions.emplace_back("--map-unit");
             return map::unit(v, s.mapunit) ? "" : "--map-unit takes " + map::unitlist();
         }},
        {"--map-ref", "T,P", "the map's flow reference, units on both: 25C,100kPa",
         R"(The reference the map's flow is corrected to, a temperature and a pressure, each with its unit:
R, K, F or C; psia, kPa, bar or inHg; for example 545R,13.949psia, 25C,100kPa or 298K,1bar.
kPa, bar and inHg are turned into psia with the factors of the metric columns (1\ kPa =
0.145038\ psi, 1\ bar = 14.5038\ psi, 1\ inHg = 14.696/29.921\ psi, the calculator's own),
not the exact ones (0.14503774, 0.4911542).)",
         [&s](const std::string &v) {
             s.mapoptions.emplace_back("--map-ref");
             // map::reference takes the temperature and the pressure as one value and puts them in
             // s.mapref; the message repeats the units it takes, so a unit added there needs
             // adding here and in the help.
             return map::reference(v, s.mapref)
                        ? ""
                        : "--map-ref takes a temperature (R, K, F or C) and a pressure (psia, "
                          "kPa, bar or inHg) with their units, as 545R,13.949psia";
         }},
        {"--turbos", "N", "N compressors in parallel share the flow",
         R"(.I n
compressors in parallel share the flow: each one's is 1/\fIn\fP of it; the ratio is the same.
A whole number above 0.)",
         [&s](const std::string &v) {
             s.mapoptions.emplace_back("--turbos");
             double n = 0;
             // A not-a-number passes both range tests but is caught by the floor test, as it never
             // equals itself. An infinity is caught by INT_MAX. The last test is on the spelling:
             // "2.0" and "1e1" have whole values, yet are refused for their point or exponent.
             if (!table::number(v, '.', n) || n < 1 || n > INT_MAX || n != std::floor(n) ||
                 v.find_first_of(".eE") != std::string::npos)
                 return "--turbos takes a whole number above 0";
             // The range was tested while n was still a double, so the cast cannot overflow;
             // INT_MAX itself is held exactly by a double and is accepted.
             s.turbos = static_cast<int>(n);
             return "";
         }},
        {"--eff-from-map", nullptr, "each row's compressor efficiency from the map at its point",
         R"(Take each row's compressor efficiency from the map at that row's own point.
The efficiency moves the outlet temperature, and without an intercooler the manifold density,
the mass flow and so the point itself.
The efficiency taken is the one, e, at which the map's efficiency at the point that e gives is
e itself, on the unrounded point, written to 0.01 points.
The search runs over the map's efficiencies (the lowest island's to the highest's, or the lowest
and highest of its points') in eighths from the lowest: the first eighth whose ends bracket an
answer (the map's efficiency less e changes sign between them, or the point leaves the islands
at the higher end) is narrowed by false position (bisection where the point is off the map) to
0.002 points; an eighth that closes on the edge of the islands holds no answer, and the search
goes on.
Where the map gives two answers, the lower is taken (but for two within one eighth of each
other, where one of them is).
The table's efficiency plays no part, so a table of 50\ % and one of 90\ % give the same rows.
A row whose point the efficiency cannot move (an intercooled row with a manifold temperature
given, or a row with a mass flow and no power target) is placed once and takes the map's
efficiency there.
Where the map gives no answer, the row keeps the table's efficiency, and one line on standard
error at the end of the run counts such rows and names the first three.
compreff in the output is the efficiency used; a column effsource says where it came from.)",
         [&s](const std::string &) {
             s.efffrommap = true;
             // together() looks for this exact spelling: the option needs --map even when
             // candidates are given. Renaming the option means changing the name there too.
             s.mapoptions.emplace_back("--eff-from-map");
             return "";
         }},
        {"--wheel", "MM", "the compressor wheel's diameter: a map's tip speeds into rpm",
         R"(The compressor wheel's outer diameter in mm, above 0: a map's tip speeds (m/s) are turned into
rpm as tip \(mu 60 / (\(*p \(mu mm / 1000).)",
         [&s](const std::string &v) {
             // Noted as a map option because the diameter only serves to turn a map's tip speeds
             // into rpm. run() hands it to the map before any file is read, and candidate() copies
             // it for the candidates that follow.
             s.mapoptions.emplace_back("--wheel");
             return positive(v, 0, s.wheel)
                        ? ""
                        : "--wheel takes the wheel's diameter in mm, a number above 0";
         }},
        {"--map-columns", "LIST",
         "the columns of a map file without a header, in order: flow, ratio and speed (or "
         "rpm), tip or eff, or both, as flow,tip,ratio",
         R"(The columns of a map file that has no header, in the file's order, parted by commas: flow,
ratio, and a speed
.RB ( speed
or
.B rpm
for rpm,
.B tip
for a tip speed in m/s) or an efficiency
.RB ( eff ,
a fraction or a percent), or both, each once, as
.B flow,tip,ratio
or
.BR rpm,flow,ratio,eff .
It is taken for every headerless file of the
.B \-\-map
files (and folders), and of each
.B \-\-candidate
given after it, with as many columns, in place of what their values tell; a file of another
width, or with a header, is read as without it; when no file is taken by it, standard error
says so.)",
         [&s](const std::string &v) { return mapcolumns(v, s); }},
        {"--save-map", "FILE",
         "write the map as read to FILE, in the long form, when the run succeeds (- for "
         "standard output, when the CSV goes to --output)",
         R"(Write the map as read to
.I file
in the long form, with its
.B # map\-unit:
and
.B # map\-ref:
lines (the axis used): every file's datasets in one, an island's parts made one outline, mended
outlines as mended, a speed line's points as digitised, and the surge or choke line made from
the speed lines' ends labelled
.BR made .
Each figure is written in the fewest digits that read back as it (0.1, not 0.10000000000000001).
Read back with
.B \-\-map
.I file
alone, without
.BR \-\-map\-unit ,
.BR \-\-map\-ref ,
.B \-\-wheel
or
.B \-\-map\-columns
(its axis is declared in it, its speeds are in rpm, or in m/s where no wheel was given, and its
columns are named), it is made into the same map and places every point as the map did: its
speed lines, saved as digitised, are put in order along their curves again, the made lines
taken as saved, and the grid made from them anew.
It is written as
.B FILES
below tells, only when the whole run succeeds: a bad table or a failed chart leaves a file that
was there as it was.
.B "\-\-save\-map \-"
writes it on standard output, when
.B \-\-output
takes the CSV and neither chart takes standard output (status 64 otherwise).)",
         [&s](const std::string &v) {
             // "-" is kept as given and sorted out in together(), which lets one output at most
             // have standard output.
             s.savemap = v;
             // As with --eff-from-map, together() compares this spelling and asks for --map
             // whether or not there are candidates, since the map that run() saves is the one made
             // from the --map files.
             s.mapoptions.emplace_back("--save-map");
             return v.empty() ? "--save-map takes a file name" : "";
         }},
    };
    all.insert(all.end(), std::begin(these), std::end(these));
}

// The candidates compared, and a power target's fuel.
void planned(Settings &s, std::vector<cli::Option> &all)
{
    // A candidate's setter acts on the state left by the options before it, so this group depends
    // on the setters being called in the order of the command line.
    const cli::Option these[] = {
        {"--candidate", "MAP",
         "a candidate compressor's map for --compare: a file, a folder or FILE,FILE,... "
         "(repeatable; the map options given before it set its axis where its files do not)",
         R"(A candidate compressor's map, for
.BR \-\-compare :
a file, a folder of single datasets, or
.IR file , file ,...
read as one map; repeatable, one candidate each.
The map options given before it set its axis where its files do not (see
.B Comparing candidates
above).)",
         [&s](const std::string &v) { return candidate(v, s); }, true},
        {"--compare", nullptr, "one row a candidate, ranked, in place of the rows",
         R"(Write the candidates' comparison in place of the rows (see
.B Comparing candidates
above).)",
         [&s](const std::string &) {
             // In run() this has the candidates' maps read before any table and the ranking
             // written after the last one. together() makes sure that there is a candidate and
             // that no --map is given beside it.
             s.compare = true;
             return "";
         }},
        {"--afr", "N", "the air-fuel ratio of a power target's fuel (above 0)",
         R"(The air\-fuel ratio (by mass) of a power target's fuel, above 0, where the table has no
.B afr
column.)",
         [&s](const std::string &v) { return above(v, s.afr, "--afr takes a number above 0"); }},
        {"--bsfc", "N", "its brake-specific fuel consumption, lb/hp/h (above 0)",
         R"(The brake\-specific fuel consumption in lb/hp/h, above 0, where the table has no
.B bsfc
or
.B bsfc_gkwh
column.)",
         [&s](const std::string &v) {
             // The unit in the message matters: the value is in lb/hp/h here, while a table may
             // give g/kWh in a column of its own.
             return above(v, s.bsfc, "--bsfc takes a number above 0 (lb/hp/h)");
         }},
    };
    all.insert(all.end(), std::begin(these), std::end(these));
}

// A scanned map under the chart, or the chart over another image.
void underlaid(Settings &s, std::vector<cli::Option> &all)
{
    const cli::Option these[] = {
        {"--underlay", "IMAGE", "a scan of the map (PNG or JPEG) under the chart",
         R"(Lay a scanned map (PNG or JPEG, told by its first bytes) under the plot, embedded in the SVG so
that it stands alone, with
.B \-\-underlay\-box
and
.B \-\-svg
(without a chart it would do nothing, and is status 64).)",
         [&s](const std::string &v) {
             // An empty value counts as no underlay, as together() and run() both test the name
             // for being empty; a box given with it is then refused for want of --underlay.
             s.underlay = v;
             return "";
         }},
        {"--underlay-box", "X0,X1,Y0,Y1", "the flows and ratios at the scan's edges",
         R"(The flows at the image's left and right edges and the ratios at its bottom and top, on the
chart's axes; each pair rising.)",
         [&s](const std::string &v) { return box(v, s); }},
        {"--underlay-opacity", "N", "the scan's opacity, 0 to 1 (default 0.5)",
         R"(The scan's opacity, from 0 to 1; 0.5 without it, so that the digitised lines show over it.)",
         [&s](const std::string &v) {
             // Both ends are allowed, unlike in the options that use positive(): 0 and 1 pass,
             // 1.01 does not. A not-a-number fails both comparisons. The number is stored before
             // it is tested, so a refused one replaces the default, and the message has to stop
             // the run.
             return table::number(v, '.', s.chart.opacity) && s.chart.opacity >= 0 &&
                            s.chart.opacity <= 1
                        ? ""
                        : "--underlay-opacity takes a number from 0 to 1";
         }},
        {"--transparent", nullptr, "no background in the chart, to lay it over another image",
         R"(Leave out the charts' white background, to lay them over another image.)",
         [&s](const std::string &) {
             s.chart.transparent = true;
             return "";
         }},
    };
    all.insert(all.end(), std::begin(these), std::end(these));
}

// The columns asked for beyond the report's.
void extras(Settings &s, std::vector<cli::Option> &all)
{
    const cli::Option these[] = {
        {"--power", nullptr, "add the compressor's power: columns comphp and compkw",
         R"(Add the compressor's power: comphp, 0.0056595 \(mu massflow \(mu (tempout \- tempin) in hp (cp of
air 0.24\ BTU/lb\ deg\ F, 42.407\ BTU/min to the hp), and compkw, the same in kW; one decimal
each, from the unrounded figures; a power that rounds to zero has no minus.)",
         [&s](const std::string &) {
             s.powercolumns = true;
             return "";
         }},
    };
    all.insert(all.end(), std::begin(these), std::end(these));
}

} // namespace

// Each option and what it sets in s, in the order --help and the manual show them. A setter
// gives "" when the value is good, else why not.
std::vector<cli::Option> options(Settings &s)
{
    // The returned setters still point at s, so the list must not be used after s is gone. The
    // manual's program calls this with a Settings of its own just to get at the definitions.
    std::vector<cli::Option> all;
    outputs(s, all);
    mapped(s, all);
    planned(s, all);
    underlaid(s, all);
    extras(s, all);
    return all;
}

// Tables after one another: as many as are given (a chart's colours repeat).
constexpr int kTables = INT_MAX;

// The program's name, usage, help text and limit on tables, for both the command line and the
// manual. It is built at the first call and lives to the end of the program, so the reference
// stays good. Its texts are given by position, in the order of cli::Program's fields.
const cli::Program &program()
{
    static const cli::Program p = {
        "turbocalc-sweep",
        "[OPTION]... [TABLE]...",
        "Reads a CSV table of operating points (TABLE or standard input; several one\n"
        "after another), writes the calculator's figures for each point as CSV on\n"
        "standard output (or to --output) and, with --svg, the operating line as an SVG\n"
        "chart.\n",
        "Columns: tempin sucvac presout presman rpm cid voleff compreff, and tempman\n"
        "(optional: a point with a value there is intercooled). An empty cell keeps the\n"
        "value of the row before. Metric: tempin_c tempman_c sucvac_kpa presout_kpa\n"
        "presman_kpa presout_bar presman_bar litres. The site (at most one): baro (in Hg)\n"
        "baro_kpa altitude (ft) altitude_m. The intercooler: icdrop, icdrop_kpa or\n"
        "icdrop_bar in place of presman, iceff (percent) in place of tempman. massflow\n"
        "(lb/min) fixes the mass flow: voleff is solved for it. A power target: hp or kw\n"
        "in place of presman and presout, with afr and bsfc or bsfc_gkwh (g/kWh), as\n"
        "columns or --afr and --bsfc: the manifold pressure is solved, and written in\n"
        "psig and in the table's kPa or bar.\n"
        "Exit status: 0 done, 1 a bad table, 2 a file, 64 a bad option.\n",
        kTables,
        "table",
        {}};
    return p;
}

namespace {

// What the options say only together, once all are read.
std::string together(const Settings &s)
{
    // Without --map a map option is accepted only if a candidate can use it. --turbos 2 alone
    // gives "--turbos needs --map"; with --candidate m.csv it passes, but --eff-from-map and
    // --save-map are refused even then, because they act on the --map files' map. The first such
    // option noted is the one named.
    if (s.maps.empty())
        for (const std::string &o : s.mapoptions)
            if (s.candidates.empty() || o == "--eff-from-map" || o == "--save-map")
                return o + " needs --map";
    // This and the next check make --compare and --candidate stand or fall together, so from there
    // on either one implies the other.
    if (s.compare && s.candidates.empty())
        return "--compare needs --candidate";
    if (!s.compare && !s.candidates.empty())
        return "--candidate needs --compare";
    // Under --compare run() therefore reads no map of its own, and each row is placed on the
    // candidates' maps alone.
    if (s.compare && !s.maps.empty())
        return "--compare takes its maps as --candidate, not --map";
    // Standard input can be read through once, so a second "-" would have nothing left to read.
    // The "-" that parse() puts in for an empty line counts once and passes.
    if (std::count(s.inputs.begin(), s.inputs.end(), "-") > 1)
        return "standard input is one table: - given twice";
    // The scan carries no scale of its own: without the box nothing says where its edges lie on
    // the chart's axes.
    if (!s.underlay.empty() && !s.boxed)
        return "--underlay needs --underlay-box X0,X1,Y0,Y1";
    if (s.underlay.empty() && s.boxed)
        return "--underlay-box needs --underlay";
    // By now an underlay is known to have its box, so what is left to ask is whether the chart it
    // lies under is drawn at all.
    if (!s.underlay.empty() && !s.drawing)
        return "--underlay needs --svg (it lies under the chart)";
    // From here to the end the checks share out standard output. An empty s.output means the CSV
    // has it; otherwise one other output may. The order decides which message is seen: --svg -
    // --svg-rpm - without --output is reported as a fault of --svg-rpm.
    if (s.svgrpm == "-" && (s.output.empty() || s.svg == "-"))
        return "--svg-rpm - needs --output FILE and --svg to a file (one takes standard output)";
    // The page gives way to the CSV and to both charts, so once this has passed at most one of
    // --svg, --svg-rpm and --html still has "-".
    if (s.html == "-" && (s.output.empty() || s.svg == "-" || s.svgrpm == "-"))
        return "--html - needs --output FILE and the charts to files (one takes standard output)";
    if (s.svg == "-" && s.output.empty())
        return "--svg - needs --output FILE (the CSV takes standard output)";
    if (s.savemap == "-" && s.output.empty())
        return "--save-map - needs --output FILE (the CSV takes standard output)";
    // Here the CSV is known to go to a file, and the checks above leave at most one other output
    // on "-", so the choice below names the only one in conflict with the map. The message starts
    // as a std::string so that + joins text rather than adding to pointers.
    if (s.savemap == "-" && (s.svg == "-" || s.svgrpm == "-" || s.html == "-"))
        return std::string("--save-map - and ") +
               (s.svg == "-"      ? "--svg"
                : s.svgrpm == "-" ? "--svg-rpm"
                                  : "--html") +
               " - both on standard output: one takes it";
    // An empty answer means a good line, as it does for a setter.
    return "";
}

} // namespace

// Fills s from the command line in two steps: cli::parse runs the setters one option at a time,
// then together() checks what no single setter can see. s is fit for use only when the result
// holds no error; otherwise it may be partly filled. No file is opened here, which main relies on
// when it checks the standard descriptors afterwards.
cli::Result parse(int argc, char **argv, Settings &s)
{
    // The list of options is a temporary that lasts for this call; what it leaves behind is what
    // its setters wrote into s.
    cli::Result r = cli::parse(program(), options(s), argc, argv);
    if (r.error)
        return r;
    // The operands are copied only after the options were read without an error, and before
    // together(), which counts the "-" among them.
    s.inputs = r.operands;
    if (s.inputs.empty())
        s.inputs.emplace_back("-");
    // --help and --version too answer only a good line.
    const std::string why = together(s);
    if (!why.empty()) {
        // The error takes the place of an answer asked for by --help or --version: clearing the
        // answer leaves the caller with one or the other, never both.
        r.error = cli::usage(why);
        r.answer.clear();
    }
    return r;
}

} // namespace sweep
