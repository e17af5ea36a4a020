// A digitised compressor map's files: each form read into datasets, and the map made ready.
#include "map.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "table.h"
#include "text.h"

namespace map {

using namespace text;

namespace {
// One file's text, or false when it cannot be read.
bool slurp(const std::string &path, std::string &text, Error &e)
{
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return fail(e, 2, path + ": is a folder, not a map");
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return fail(e, 2, path + ": cannot be read (" + std::strerror(errno) + ")");
    char b[4096];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, f)) > 0)
        text.append(b, n);
    const bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad)
        return fail(e, 2, path + ": cannot be read");
    return true;
}

// The records of a file, through the table reader (quotes, byte-order mark, ";" with decimal
// commas, comment lines).
struct Records {
    std::vector<table::Record> all;
    char decimal = '.';
};

bool records(const std::string &path, Records &out, Error &e)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return fail(e, 2, path + ": cannot be read (" + std::strerror(errno) + ")");
    table::Reader reader(f);
    table::Record r;
    while (reader.next(r)) {
        if (r.toolong >= 0) {
            std::fclose(f);
            return fail(e, 1,
                        path + ", line " + std::to_string(r.line) + ": a cell of " +
                            std::to_string(table::kLongest) + " characters or more");
        }
        while (!r.cells.empty() && r.cells.back().empty())
            r.cells.pop_back(); // trailing separators
        out.all.push_back(r);
    }
    out.decimal = reader.decimal();
    const bool bad = reader.failed();
    std::fclose(f);
    if (bad)
        return fail(e, 2, path + ": cannot be read");
    return true;
}

// A file's name without its folder and its extension.
std::string stem(const std::string &path)
{
    size_t from = path.find_last_of("/\\");
    std::string s = from == std::string::npos ? path : path.substr(from + 1);
    const size_t dot = s.rfind('.');
    if (dot != std::string::npos && dot > 0)
        s.erase(dot);
    return s;
}

std::string at(const std::string &path, long line)
{
    return path + ", line " + std::to_string(line);
}

// A "# map-unit: ..." or "# map-ref: ..." line of a long-form file.
bool declarations(const std::string &path, const std::string &text, Map &m, Error &e)
{
    // Lines end as the table reader takes them: "\n", "\r\n" or a lone "\r".
    long line = 0;
    size_t at0 = 0;
    while (at0 <= text.size()) {
        size_t end = text.find_first_of("\r\n", at0);
        if (end == std::string::npos)
            end = text.size();
        std::string s = trim(text.substr(at0, end - at0));
        at0 = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        ++line;
        if (line == 1 && s.compare(0, 3, "\xEF\xBB\xBF") == 0)
            s = trim(s.substr(3));
        if (s.empty() || s[0] != '#')
            continue;
        s = trim(s.substr(1));
        const size_t colon = s.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = squeeze(s.substr(0, colon)), value = trim(s.substr(colon + 1));
        const std::string here = at(path, line);
        if (key == "map-unit") {
            Unit u;
            if (!unit(value, u))
                return fail(e, 1,
                            here + ": map-unit " + quoted(value) +
                                " is not understood (lb/min, kg/min, kg/s, cfm, m3/min, m3/s)");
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

bool enough(const Line &l, Error &e)
{
    const size_t least = l.kind == Kind::island ? 3 : 2;
    if (l.pts.size() >= least)
        return true;
    return fail(e, 1,
                l.where + ", dataset " + quoted(l.name) + ": " + std::to_string(l.pts.size()) +
                    (l.pts.size() == 1 ? " point" : " points") + "; " +
                    (l.kind == Kind::island ? "an island" : "a line") + " needs " +
                    std::to_string(least) + " at least");
}

bool named(const std::string &name, const std::string &where, Line &l, Error &e)
{
    l.name = name;
    l.where = where;
    if (!dataset(name, l.kind, l.value))
        return fail(e, 1,
                    where + ": dataset " + quoted(name) +
                        " is not understood (surge, choke, speed 120000, 120000 rpm, 120k, "
                        "eff 76, 76% or island 76)");
    return true;
}

bool longform(const std::string &path, const Records &rs, const std::vector<int> &col, Map &m,
              Error &e)
{
    const size_t first = m.lines.size();
    std::string lastkey;
    for (size_t i = 1; i < rs.all.size(); ++i) {
        const table::Record &r = rs.all[i];
        const std::string here = at(path, r.line);
        if (r.cells.size() > 4)
            return fail(e, 1,
                        here + ": " + std::to_string(r.cells.size()) + " cells, the header has 4");
        auto cell = [&](int k) {
            return static_cast<size_t>(col[k]) < r.cells.size() ? r.cells[col[k]] : std::string();
        };
        const std::string kind = squeeze(cell(0)), label = trim(cell(1));
        std::string name = kind;
        if (kind == "speed" || kind == "island")
            name.append(" ").append(label);
        else if (kind != "surge" && kind != "choke")
            return fail(e, 1,
                        here + ": kind " + quoted(cell(0)) +
                            " is not understood (surge, choke, speed or island)");
        double flow, ratio;
        if (!cellnumber(cell(2), rs.decimal, flow))
            return fail(e, 1, here + ", column flow: " + quoted(cell(2)) + " is no number");
        if (!cellnumber(cell(3), rs.decimal, ratio))
            return fail(e, 1, here + ", column ratio: " + quoted(cell(3)) + " is no number");
        std::string key = kind;
        key += '\n' + label;
        if (m.lines.size() == first || key != lastkey) {
            if (m.lines.size() > first && !enough(m.lines.back(), e))
                return false;
            Line l;
            if (!named(name, here, l, e))
                return false;
            m.lines.push_back(l);
            lastkey = key;
        }
        m.lines.back().pts.push_back({flow, ratio});
    }
    return m.lines.size() == first || enough(m.lines.back(), e);
}

bool exportall(const std::string &path, const Records &rs, Map &m, Error &e)
{
    const table::Record &head = rs.all[0];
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
    const size_t width = 2 * names.size();
    if (rs.all.size() < 2)
        return fail(e, 1, line1 + ": the columns do not pair: no X,Y line under the names");
    const table::Record &xy = rs.all[1];
    bool pairs = xy.cells.size() == width;
    for (size_t c = 0; pairs && c < width; ++c)
        pairs = squeeze(xy.cells[c]) == (c % 2 ? "y" : "x");
    if (!pairs)
        return fail(e, 1,
                    at(path, xy.line) +
                        ": the columns do not pair: " + std::to_string(names.size()) +
                        " datasets want " + std::to_string(width) + " cells X,Y,X,Y,... here");
    const size_t first = m.lines.size();
    for (const std::string &n : names) {
        Line l;
        if (!named(trim(n), line1, l, e))
            return false;
        l.where = path;
        m.lines.push_back(l);
    }
    for (size_t i = 2; i < rs.all.size(); ++i) {
        const table::Record &r = rs.all[i];
        const std::string here = at(path, r.line);
        if (r.cells.size() > width)
            return fail(e, 1,
                        here + ": " + std::to_string(r.cells.size()) + " cells, " +
                            std::to_string(names.size()) + " datasets take " +
                            std::to_string(width));
        for (size_t d = 0; d < names.size(); ++d) {
            const std::string x = 2 * d < r.cells.size() ? r.cells[2 * d] : "";
            const std::string y = 2 * d + 1 < r.cells.size() ? r.cells[2 * d + 1] : "";
            if (x.empty() && y.empty())
                continue;
            double fx, fy;
            if (!cellnumber(x, rs.decimal, fx))
                return fail(e, 1,
                            here + ", dataset " + quoted(names[d]) + ": " + quoted(x) +
                                " is no number");
            if (!cellnumber(y, rs.decimal, fy))
                return fail(e, 1,
                            here + ", dataset " + quoted(names[d]) + ": " + quoted(y) +
                                " is no number");
            m.lines[first + d].pts.push_back({fx, fy});
        }
    }
    for (size_t d = first; d < m.lines.size(); ++d)
        if (!enough(m.lines[d], e))
            return false;
    return true;
}

bool single(const std::string &path, const Records &rs, Map &m, Error &e)
{
    Line l;
    if (!named(trim(stem(path)), path, l, e))
        return false;
    for (const table::Record &r : rs.all) {
        const std::string here = at(path, r.line);
        if (r.cells.size() != 2)
            return fail(e, 1,
                        here + ": " + std::to_string(r.cells.size()) +
                            " cells; a dataset has two a line, flow and ratio");
        double fx, fy;
        for (int c = 0; c < 2; ++c)
            if (!cellnumber(r.cells[c], rs.decimal, c ? fy : fx))
                return fail(e, 1, here + ": " + quoted(r.cells[c]) + " is no number");
        l.pts.push_back({fx, fy});
    }
    if (!enough(l, e))
        return false;
    m.lines.push_back(l);
    return true;
}

} // namespace

bool dataset(const std::string &name, Kind &k, double &value)
{
    const std::string s = squeeze(name);
    if (s == "surge" || s == "choke") {
        k = s == "surge" ? Kind::surge : Kind::choke;
        value = 0;
        return true;
    }
    std::string rest, num;
    // A speed line: "speed" and a number, or a number with "rpm", "k" or "krpm" after it.
    const bool speedword = startswith(s, "speed", rest);
    if (!speedword)
        rest = s;
    double scale = 0;
    if (endswith(rest, "krpm", num) || endswith(rest, "k", num))
        scale = 1000;
    else if (endswith(rest, "rpm", num))
        scale = 1;
    else if (speedword)
        scale = 1, num = rest;
    if (scale > 0 && plain(num, value) && value > 0 && num[0] != '+' && num[0] != '-') {
        k = Kind::speed;
        value *= scale;
        return true;
    }
    // An island: "eff" or "island" and a percent, or a number with "%" after it.
    bool word = startswith(s, "eff", rest) || startswith(s, "island", rest);
    if (!word)
        rest = s;
    if (!endswith(rest, "%", num)) {
        if (!word)
            return false;
        num = rest;
    }
    if (plain(num, value) && value > 0 && value <= 100 && num[0] != '+' && num[0] != '-') {
        k = Kind::island;
        return true;
    }
    return false;
}

bool read(const std::string &path, Map &m, Error &e)
{
    std::string text;
    if (!slurp(path, text, e))
        return false;
    Records rs;
    if (!records(path, rs, e))
        return false;
    m.files.push_back(path);
    if (rs.all.empty())
        return fail(e, 1, path + ": no datasets in it");
    const table::Record &head = rs.all[0];
    // The long form: a header of kind, label, flow and ratio, in any order.
    std::vector<int> col(4, -1);
    static const char *const heads[] = {"kind", "label", "flow", "ratio"};
    bool islong = head.cells.size() == 4;
    for (size_t c = 0; islong && c < 4; ++c) {
        const std::string h = squeeze(head.cells[c]);
        int k = -1;
        for (int j = 0; j < 4; ++j)
            if (h == heads[j])
                k = j;
        islong = k >= 0 && col[k] < 0;
        if (islong)
            col[k] = static_cast<int>(c);
    }
    if (islong)
        return declarations(path, text, m, e) && longform(path, rs, col, m, e);
    double v;
    if (head.cells.size() == 2 && cellnumber(head.cells[0], rs.decimal, v))
        return single(path, rs, m, e);
    return exportall(path, rs, m, e);
}

bool finish(Map &m, Error &e)
{
    std::string files;
    for (const std::string &f : m.files)
        files += (files.empty() ? "" : ", ") + f;
    const Line *surge = nullptr, *choke = nullptr;
    m.speeds.clear();
    m.islands.clear();
    double fmin = HUGE_VAL, fmax = -HUGE_VAL, rmin = HUGE_VAL, rmax = -HUGE_VAL;
    for (const Line &l : m.lines) {
        for (const Pt &p : l.pts) {
            fmin = std::min(fmin, p.flow), fmax = std::max(fmax, p.flow);
            rmin = std::min(rmin, p.ratio), rmax = std::max(rmax, p.ratio);
        }
        const Line *&one = l.kind == Kind::surge ? surge : choke;
        switch (l.kind) {
        case Kind::surge:
        case Kind::choke:
            if (one)
                return fail(e, 1,
                            l.where + ", dataset " + quoted(l.name) + ": a second " +
                                kindname(l.kind) + " line (the first: " + one->where + ")");
            one = &l;
            break;
        case Kind::speed:
            for (const Line &s : m.speeds)
                if (s.value == l.value)
                    return fail(e, 1,
                                l.where + ", dataset " + quoted(l.name) + ": a second line of " +
                                    shortest(l.value) + " rpm (the first: " + s.where +
                                    ", dataset " + quoted(s.name) + ")");
            m.speeds.push_back(l);
            break;
        case Kind::island:
            m.islands.push_back(l);
            break;
        }
    }
    if (!surge)
        return fail(e, 1, (files.empty() ? "the map" : files) + ": no surge line");
    auto byratio = [](const Pt &a, const Pt &b) { return a.ratio < b.ratio; };
    auto byflow = [](const Pt &a, const Pt &b) { return a.flow < b.flow; };
    m.surge = *surge;
    std::stable_sort(m.surge.pts.begin(), m.surge.pts.end(), byratio);
    auto byvalue = [](const Line &a, const Line &b) { return a.value < b.value; };
    std::stable_sort(m.speeds.begin(), m.speeds.end(), byvalue);
    std::stable_sort(m.islands.begin(), m.islands.end(), byvalue);
    for (Line &s : m.speeds) {
        s.digitised = s.pts;
        std::stable_sort(s.pts.begin(), s.pts.end(), byflow);
    }
    m.chokegiven = choke != nullptr;
    m.choke = Line();
    m.choke.kind = Kind::choke;
    m.choke.name = "choke";
    if (choke) {
        m.choke = *choke;
        std::stable_sort(m.choke.pts.begin(), m.choke.pts.end(), byratio);
    } else if (m.speeds.size() >= 2) {
        m.choke.where = "the speed lines' ends";
        for (const Line &s : m.speeds)
            m.choke.pts.push_back(s.pts.back());
    }
    m.flowspan = fmax > fmin ? fmax - fmin : 1;
    m.ratiospan = rmax > rmin ? rmax - rmin : 1;
    return true;
}

} // namespace map
