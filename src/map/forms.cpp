// The map's CSV forms: the project's long form, WebPlotDigitizer's Export All and its single
// dataset, and the long form's declarations of its flow axis.
#include <string>

#include "map/forms.h"
#include "map/text.h"

namespace map {

using namespace text;

namespace {

// A file's name without its folder and its extension.
std::string stem(const std::string &path)
{
    // Both separators are searched for, so a path with either slash, or a mix, loses its folder.
    size_t from = path.find_last_of("/\\");
    std::string s = from == std::string::npos ? path : path.substr(from + 1);
    const size_t dot = s.rfind('.');
    // The last dot alone counts, so "a.b.csv" gives "a.b"; a name whose only dot comes first, as
    // ".csv", is kept whole.
    if (dot != std::string::npos && dot > 0)
        s.erase(dot);
    return s;
}

} // namespace

// Scans the raw text for "# key: value" lines anywhere in it and stores map-unit and map-ref in m;
// other keys are passed over. As m keeps the values between calls, a later file that declares
// something different is refused.
bool declarations(const std::string &path, const std::string &text, Map &m, cli::Error &e)
{
    // Lines end as the records do: "\n", "\r\n" or a lone "\r".
    long line = 0;
    size_t at0 = 0;
    // The bound includes text.size(), so the empty text still makes one turn; the step past the
    // end below always moves at0 beyond the size and ends the loop.
    while (at0 <= text.size()) {
        size_t end = text.find_first_of("\r\n", at0);
        if (end == std::string::npos)
            end = text.size();
        std::string s = trim(text.substr(at0, end - at0));
        // A "\r\n" pair is stepped over as one ending; taken as two it would count an extra line
        // and put wrong line numbers in the messages.
        at0 = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        ++line;
        // A UTF-8 byte order mark would hide the "#" of a declaration on the first line.
        if (line == 1 && s.compare(0, 3, "\xEF\xBB\xBF") == 0)
            s = trim(s.substr(3));
        if (s.empty() || s[0] != '#')
            continue;
        s = trim(s.substr(1));
        const size_t colon = s.find(':');
        if (colon == std::string::npos)
            continue; // a comment of words alone
        const std::string key = squeeze(s.substr(0, colon)), value = trim(s.substr(colon + 1));
        const std::string here = at(path, line);
        if (key == "map-unit") {
            Unit u;
            if (!unit(value, u))
                return fail(e, 1,
                            here + ": map-unit " + quoted(value) + " is not understood (" +
                                unitlist() + ")");
            // Repeating the same unit is accepted; a different one fails, and unitwhere lets the
            // message point to the earlier declaration.
            if (m.unit != Unit::none && m.unit != u)
                return fail(e, 1,
                            here + ": map-unit " + unitname(u) + ", but " + m.unitwhere +
                                " declares " + unitname(m.unit));
            m.unit = u;
            m.unitwhere = here;
        } else if (key == "map-ref") {
            Ref r;
            if (!reference(value, r))
                return fail(e, 1,
                            here + ": map-ref " + quoted(value) +
                                " is not understood (a temperature and a pressure with their "
                                "units, as 545R,13.949psia)");
            // References are compared by their converted numbers, not by their text, and the
            // comparison is exact.
            if (m.ref.psia > 0 && (m.ref.psia != r.psia || m.ref.rankine != r.rankine))
                return fail(e, 1,
                            here + ": map-ref " + r.text + ", but " + m.refwhere + " declares " +
                                m.ref.text);
            m.ref = r;
            m.refwhere = here;
        }
    }
    return true;
}

namespace {

// The order here fixes the indices used below: col[k] and cells[k] belong to kHeads[k], with flow
// at 2, ratio at 3 and eff at 4.
const char *const kHeads[] = {"kind", "label", "flow", "ratio", "eff"};

// The long form's columns from its header, in any order; eff may be left out.
bool heads(const Records &rs, int (&col)[5], cli::Error &e)
{
    const Record &head = rs.all[0];
    for (size_t c = 0; c < head.cells.size(); ++c) {
        const std::string h = squeeze(head.cells[c]);
        int k = -1;
        for (int j = 0; j < 5; ++j)
            if (h == kHeads[j])
                k = j;
        // An unknown name leaves k at -1, and a col[k] already set means the name came before;
        // both are refused.
        if (k < 0 || col[k] >= 0 || c >= 5)
            return fail(e, 1,
                        at(rs.path, head.line) + ": the header " + quoted(head.cells[c]) +
                            " is not one of kind, label, flow, ratio and eff, each once");
        col[k] = static_cast<int>(c);
    }
    for (int k = 0; k < 4; ++k)
        if (col[k] < 0)
            return fail(e, 1,
                        at(rs.path, head.line) + ": no column " + kHeads[k] +
                            " (the header is kind,label,flow,ratio)");
    return true;
}

// A row's point; false with e.
bool point(const std::string &here, const std::string &kind, const std::string *cells, char decimal,
           Pt &p, cli::Error &e)
{
    if (!cellnumber(cells[2], decimal, p.flow))
        return fail(e, 1, here + ", column flow: " + quoted(cells[2]) + " is no number");
    if (!cellnumber(cells[3], decimal, p.ratio))
        return fail(e, 1, here + ", column ratio: " + quoted(cells[3]) + " is no number");
    // An empty cell, or a file with no eff column, leaves p.eff at its default. finish() later
    // wants an efficiency on all of the speed lines' points or on none.
    if (cells[4].empty())
        return true;
    if (kind != "speed")
        return fail(e, 1, here + ", column eff: only a speed line's point has one");
    // Percent is required here: 0.75 is refused, whereas columns() can read a column of fractions.
    if (!cellnumber(cells[4], decimal, p.eff) || !(p.eff >= 1 && p.eff <= 100))
        return fail(
            e, 1, here + ", column eff: " + quoted(cells[4]) + " is no efficiency from 1 to 100 %");
    return true;
}

} // namespace

// Consecutive rows with the same kind and label form one line. A key that comes back after another
// starts a new line, so the rows of a line have to stand together.
bool longform(const Records &rs, Map &m, cli::Error &e)
{
    int col[5] = {-1, -1, -1, -1, -1};
    if (!heads(rs, col, e))
        return false;
    const size_t width = rs.all[0].cells.size();
    // Lines from files read earlier may already be in m; first marks where this file's own begin.
    const size_t first = m.lines.size();
    std::string lastkey;
    for (size_t i = 1; i < rs.all.size(); ++i) {
        const Record &r = rs.all[i];
        const std::string here = at(rs.path, r.line);
        if (r.cells.size() > width)
            return fail(e, 1,
                        here + ": " + std::to_string(r.cells.size()) + " cells, the header has " +
                            std::to_string(width));
        // The row is rearranged into the order of kHeads; a column the header lacks, or a cell
        // missing from a short row, stays empty.
        std::string cells[5];
        for (int k = 0; k < 5; ++k)
            if (col[k] >= 0 && static_cast<size_t>(col[k]) < r.cells.size())
                cells[k] = r.cells[static_cast<size_t>(col[k])];
        const std::string kind = squeeze(cells[0]), label = trim(cells[1]);
        const bool edge = kind == "surge" || kind == "choke";
        if (!edge && kind != "speed" && kind != "island")
            return fail(e, 1,
                        here + ": kind " + quoted(cells[0]) +
                            " is not understood (surge, choke, speed or island)");
        Pt p;
        if (!point(here, kind, cells, rs.decimal, p, e))
            return false;
        std::string key = kind;
        key.append("\n").append(label);
        // The size test comes first so that this file's first row always opens a line and never
        // adds points to one from an earlier file.
        if (m.lines.size() == first || key != lastkey) {
            // A line is complete only when the key changes, so its point count is checked here;
            // the last one is checked at the return.
            if (m.lines.size() > first && !enough(m.lines.back(), e))
                return false;
            Line l;
            // For speed and island the label becomes part of the name given to named(), as "speed
            // 90000"; for surge and choke it is left out and only tested for "made".
            std::string name = kind;
            if (!edge)
                name.append(" ").append(label);
            if (!named(name, here, l, e))
                return false;
            // A surge or choke line the map was saved with, made from the speed lines' ends.
            l.made = edge && squeeze(label) == "made";
            m.lines.push_back(l);
            lastkey = key;
        }
        m.lines.back().pts.push_back(p);
    }
    // A header with no rows adds no line and succeeds; the first test also keeps back() from being
    // applied to an earlier file's line.
    return m.lines.size() == first || enough(m.lines.back(), e);
}

// Expects dataset names in every other cell of the first record, X,Y pairs in the second and
// points from the third on. Each dataset becomes one line in m.
bool exportall(const Records &rs, Map &m, cli::Error &e)
{
    const std::string &path = rs.path;
    const Record &head = rs.all[0];
    const std::string line1 = at(path, head.line);
    std::vector<std::string> names;
    for (size_t c = 0; c < head.cells.size(); c += 2) {
        if (head.cells[c].empty())
            return fail(e, 1,
                        line1 + ": the columns do not pair: column " + std::to_string(c + 1) +
                            " has no dataset name");
        if (c + 1 < head.cells.size() && !head.cells[c + 1].empty())
            return fail(e, 1,
                        line1 + ": the columns do not pair: dataset " + quoted(head.cells[c]) +
                            " is followed by " + quoted(head.cells[c + 1]) +
                            ", not by an empty cell");
        names.push_back(head.cells[c]);
    }
    // Taken from the names, not from the header's cell count, so a header "a,,b" without its last
    // empty cell still means four columns.
    const size_t width = 2 * names.size();
    if (rs.all.size() < 2)
        return fail(e, 1, line1 + ": the columns do not pair: no X,Y line under the names");
    const Record &xy = rs.all[1];
    bool pairs = xy.cells.size() == width;
    for (size_t c = 0; pairs && c < width; ++c)
        pairs = squeeze(xy.cells[c]) == (c % 2 ? "y" : "x");
    if (!pairs)
        return fail(e, 1,
                    at(path, xy.line) +
                        ": the columns do not pair: " + std::to_string(names.size()) +
                        " datasets want " + std::to_string(width) + " cells X,Y,X,Y,... here");
    // All lines are added before any point is read, so dataset d is m.lines[first + d] throughout
    // the loop over the rows.
    const size_t first = m.lines.size();
    for (const std::string &n : names) {
        Line l;
        if (!named(trim(n), line1, l, e))
            return false;
        // The header's place serves for errors in the name; after that the line is known by its
        // file, as its points run down many rows.
        l.where = path;
        m.lines.push_back(l);
    }
    for (size_t i = 2; i < rs.all.size(); ++i) {
        const Record &r = rs.all[i];
        const std::string here = at(path, r.line);
        if (r.cells.size() > width)
            return fail(e, 1,
                        here + ": " + std::to_string(r.cells.size()) + " cells, " +
                            std::to_string(names.size()) + " datasets take " +
                            std::to_string(width));
        for (size_t d = 0; d < names.size(); ++d) {
            // Cells beyond the end of a short row count as empty, since datasets may differ in
            // length.
            const std::string x = 2 * d < r.cells.size() ? r.cells[2 * d] : "";
            const std::string y = 2 * d + 1 < r.cells.size() ? r.cells[2 * d + 1] : "";
            // A dataset that has run out leaves both cells empty and is skipped, while the others
            // on the row are still read.
            if (x.empty() && y.empty())
                continue;
            Pt p;
            if (!cellnumber(x, rs.decimal, p.flow))
                return fail(e, 1,
                            here + ", dataset " + quoted(names[d]) + ": " + quoted(x) +
                                " is no number");
            if (!cellnumber(y, rs.decimal, p.ratio))
                return fail(e, 1,
                            here + ", dataset " + quoted(names[d]) + ": " + quoted(y) +
                                " is no number");
            m.lines[first + d].pts.push_back(p);
        }
    }
    // Each row can feed every dataset, so no line is complete until the last row has been read.
    for (size_t d = first; d < m.lines.size(); ++d)
        if (!enough(m.lines[d], e))
            return false;
    return true;
}

// The dataset's name comes from the file's name, so "speed 90000.csv" is read as "speed 90000". No
// record is skipped as a header: each must hold two numbers.
bool single(const Records &rs, Map &m, cli::Error &e)
{
    const std::string &path = rs.path;
    Line l;
    if (!named(trim(stem(path)), path, l, e))
        return false;
    for (const Record &r : rs.all) {
        const std::string here = at(path, r.line);
        if (r.cells.size() != 2)
            return fail(e, 1,
                        here + ": " + std::to_string(r.cells.size()) +
                            " cells; a dataset has two a line, flow and ratio");
        Pt p;
        // The conditional yields a reference, so the first cell is stored in p.flow and the second
        // in p.ratio.
        for (int c = 0; c < 2; ++c)
            if (!cellnumber(r.cells[c], rs.decimal, c ? p.ratio : p.flow))
                return fail(e, 1, here + ": " + quoted(r.cells[c]) + " is no number");
        l.pts.push_back(p);
    }
    // The line is added only once it has passed, so m.lines is unchanged when this fails.
    if (!enough(l, e))
        return false;
    m.lines.push_back(l);
    return true;
}

} // namespace map
