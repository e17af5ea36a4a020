// A digitised compressor map's files: each read once, its form told from its records, and the
// dataset names understood.
#include "map/map.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "cli/paths.h"
#include "map/forms.h"
#include "map/text.h"
#include "table/format.h"

namespace map {

using namespace text;

namespace {

// One file's bytes, read once to its end (a pipe or a FIFO serves as a file does).
bool slurp(const std::string &path, std::string &text, cli::Error &e)
{
    FILE *f = cli::openfile(path, "rb");
    if (!f)
        return fail(e, 2, path + ": cannot read: " + std::strerror(errno));
    char b[65536];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, f)) > 0)
        text.append(b, n);
    const int err = std::ferror(f) ? errno : 0;
    std::fclose(f);
    if (err)
        return fail(e, 2, path + ": cannot read: " + std::strerror(err));
    return true;
}

// Whether a folder's file is one of the map's: a .csv or .txt file (a scan of the map, say,
// may lie beside them).
bool mapfile(const std::string &name)
{
    std::string rest;
    const std::string s = squeeze(name);
    return endswith(s, ".csv", rest) || endswith(s, ".txt", rest);
}

// The map files of a folder, by name, without the hidden ones and the folders within; a link
// that leads nowhere is passed over with a note.
bool folder(const std::string &path, std::vector<std::string> &files, Map &m, cli::Error &e)
{
    std::vector<std::string> names;
    if (!cli::listfolder(path, names))
        return fail(e, 2, path + ": cannot read: " + std::strerror(errno));
    const std::string base = path.back() == '/' || path.back() == '\\' ? path : path + "/";
    std::vector<std::string> broken;
    for (const std::string &name : names) {
        if (name[0] == '.' || !mapfile(name))
            continue;
        const std::string f = base + name;
        struct stat st {};
        if (cli::statpath(f, st) == 0) {
            if (!S_ISDIR(st.st_mode))
                files.push_back(f);
        } else if (errno == ENOENT) {
            broken.push_back(f);
        } else {
            return fail(e, 2, f + ": cannot read: " + std::strerror(errno));
        }
    }
    std::sort(files.begin(), files.end());
    std::sort(broken.begin(), broken.end());
    for (const std::string &f : broken)
        m.notes.push_back(f + ": a link to no file; passed over");
    if (files.empty())
        return fail(e, 1, path + ": a folder with no map files in it");
    return true;
}

bool word(const std::string &s, const char *const *words, std::string &rest)
{
    for (; *words; ++words)
        if (startswith(s, *words, rest))
            return true;
    rest = s;
    return false;
}

bool unsigned_(const std::string &num) { return !num.empty() && num[0] != '+' && num[0] != '-'; }

bool surgeorchoke(const std::string &s, Line &l)
{
    static const char *const surges[] = {"surge", "surgeline", "surgelimit", nullptr};
    static const char *const chokes[] = {"choke", "chokeline", "chokelimit", nullptr};
    for (int k = 0; k < 2; ++k)
        for (const char *const *w = k ? chokes : surges; *w; ++w)
            if (s == *w) {
                l.kind = k ? Kind::choke : Kind::surge;
                l.value = 0;
                return true;
            }
    return false;
}

// A speed line: "speed" and a number, or a number with "rpm", "k", "krpm" or "m/s" after it, or
// a bare number of 1000 or more (rpm).
bool speedname(const std::string &s, bool speedword, const std::string &rest, Line &l)
{
    std::string num;
    double v = 0, scale = 0;
    bool tip = false;
    if (endswith(rest, "m/s", num))
        scale = 1, tip = true;
    else if (endswith(rest, "krpm", num) || endswith(rest, "k", num))
        scale = 1000;
    else if (endswith(rest, "rpm", num))
        scale = 1;
    else if (speedword || (plain(s, v) && v >= 1000))
        scale = 1, num = rest;
    if (!(scale > 0 && plain(num, v) && v > 0 && unsigned_(num)))
        return false;
    l.kind = Kind::speed;
    l.value = v * scale;
    l.tip = tip;
    return true;
}

// An island: "eff", "efficiency" or "island" and a number, or a number, then "%" or not, then
// any part word ("top", "first half"). A number below 1 without "%" is a fraction.
bool islandname(const std::string &name, const std::string &s, Line &l, std::string &why)
{
    static const char *const islands[] = {"efficiency", "eff", "island", nullptr};
    std::string rest;
    const bool worded = word(s, islands, rest);
    size_t n = 0;
    auto digits = [&] {
        while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9')
            ++n;
    };
    digits();
    if (n < rest.size() && rest[n] == '.')
        ++n, digits();
    double v = 0;
    if (!plain(rest.substr(0, n), v))
        return false;
    rest.erase(0, n);
    const bool pct = !rest.empty() && rest[0] == '%';
    if (pct)
        rest.erase(0, 1);
    if (!pct && v < 1)
        v = percent(v);
    if (!(v >= 1 && v <= 100)) {
        why = "an efficiency of " + format::general(v) + " % is outside 1 to 100 %";
        if (!worded && !pct && v > 100 && v < 1000 && rest.empty())
            why += " (a tip speed is named with its unit: " + format::general(v) + " m/s)";
        return false;
    }
    l.kind = Kind::island;
    l.value = v;
    // The part as written: the name's last as many bytes that are no blanks.
    size_t from = name.size(), left = rest.size();
    while (left > 0 && from > 0)
        if (name[--from] != ' ' && name[from] != '\t')
            --left;
    l.part = rest.empty() ? std::string() : trim(name.substr(from));
    return true;
}

} // namespace

// The name's kind and value; false with why set when it names an efficiency outside 1 to
// 100 %, and empty when it is not understood at all.
bool parsename(const std::string &name, Line &l, std::string &why)
{
    const std::string s = squeeze(name);
    if (surgeorchoke(s, l))
        return true;
    static const char *const speeds[] = {"speed", nullptr};
    std::string rest;
    const bool speedword = word(s, speeds, rest);
    if (speedname(s, speedword, rest, l))
        return true;
    return !speedword && islandname(name, s, l, why);
}

bool dataset(const std::string &name, Kind &k, double &value)
{
    Line l;
    std::string why;
    if (!parsename(name, l, why) || !l.part.empty() || l.tip)
        return false;
    k = l.kind;
    value = l.value;
    return true;
}

bool named(const std::string &name, const std::string &where, Line &l, cli::Error &e)
{
    l.name = name;
    l.where = where;
    std::string why;
    if (parsename(name, l, why))
        return true;
    if (!why.empty())
        return fail(e, 1, where + ": dataset " + quoted(name) + ": " + why);
    return fail(e, 1,
                where + ": dataset " + quoted(name) +
                    " is not understood (surge, choke, speed 120000, 120000, 120000 rpm, 120k, "
                    "315 m/s, eff 76, 76%, 0.76 or island 76, with a part word or not)");
}

bool enough(const Line &l, cli::Error &e)
{
    const size_t least = l.kind == Kind::island && l.part.empty() ? 3 : 2;
    const std::string what = l.kind == Kind::island && l.part.empty() ? "an island" : "a line";
    const std::string who = l.where + ", dataset " + quoted(l.name) + ": ";
    if (l.pts.size() < least)
        return fail(e, 1,
                    who + std::to_string(l.pts.size()) +
                        (l.pts.size() == 1 ? " point" : " points") + "; " + what + " needs " +
                        std::to_string(least) + " at least");
    // Points digitised twice count once: a line of one point over and over has no course.
    std::vector<std::pair<double, double>> at;
    for (const Pt &p : l.pts)
        at.emplace_back(p.flow, p.ratio);
    std::sort(at.begin(), at.end());
    const size_t apart = static_cast<size_t>(std::unique(at.begin(), at.end()) - at.begin());
    if (apart < least)
        return fail(e, 1,
                    who + "its " + std::to_string(l.pts.size()) + " points are " +
                        (apart == 1 ? "one point" : std::to_string(apart) + " points apart") +
                        "; " + what + " needs " + std::to_string(least) + " apart");
    return true;
}

namespace {

// The file's datasets by its form.
bool forms(const std::string &path, const std::string &text, const Records &rs, Map &m,
           cli::Error &e)
{
    bool form = false;
    if (!saetext(path, text, m, e, form))
        return false;
    if (form)
        return true;
    const Record &head = rs.all[0];
    // The long form: a header of kind, label, flow and ratio (and eff), in any order.
    std::vector<std::string> h;
    for (const std::string &c : head.cells)
        h.push_back(squeeze(c));
    if (std::find(h.begin(), h.end(), "kind") != h.end())
        return declarations(path, text, m, e) && longform(rs, m, e);
    if (!columns(rs, m, e, form))
        return false;
    if (form)
        return true;
    double v;
    if (head.cells.size() == 2 && cellnumber(head.cells[0], rs.decimal, v))
        return single(rs, m, e);
    return exportall(rs, m, e);
}

// Every point of the lines from first on: a flow of 0 or more and a ratio above 0.
bool plausible(const Map &m, size_t first, cli::Error &e)
{
    for (size_t k = first; k < m.lines.size(); ++k)
        for (const Pt &p : m.lines[k].pts) {
            const std::string who = m.lines[k].where + ", dataset " + quoted(m.lines[k].name);
            if (p.flow < 0)
                return fail(e, 1,
                            who + ": a flow of " + format::general(p.flow) +
                                " (a map's flows are 0 or more)");
            if (!(p.ratio > 0))
                return fail(e, 1,
                            who + ": a pressure ratio of " + format::general(p.ratio) +
                                " (a map's ratios are above 0)");
        }
    return true;
}

// One file's text; in a folder, a file of no datasets (empty, or comments only) is passed
// over with a note.
bool one(const std::string &path, const std::string &bytes, bool infolder, Map &m, cli::Error &e)
{
    std::string wide;
    const bool utf16 = fromutf16(bytes, wide);
    const std::string &text = utf16 ? wide : bytes;
    if (text.find('\0') != std::string::npos)
        return fail(e, 1,
                    path + ": holds NUL bytes: the map looks like UTF-16 without a byte-order "
                           "mark; save it as UTF-8, or as UTF-16 with its mark");
    Records rs;
    if (!split(path, text, rs, e))
        return false;
    if (rs.all.empty() && infolder) {
        m.notes.push_back(path + ": no datasets in it; passed over");
        return true;
    }
    if (rs.all.empty())
        return fail(e, 1, path + ": no datasets in it");
    const size_t first = m.lines.size();
    const std::string unitwhere = m.unitwhere, refwhere = m.refwhere;
    if (!forms(path, text, rs, m, e) || !plausible(m, first, e))
        return false;
    // A file that states no flow axis is read on the one another file states: said once.
    if (m.lines.size() > first && m.unitwhere == unitwhere && m.refwhere == refwhere)
        m.unstated.push_back(path);
    return true;
}

// The files that state no flow axis, named once when another file states one.
void unstated(Map &m)
{
    if (!m.unstated.empty() && (m.unit != Unit::none || m.ref.psia > 0)) {
        const std::string &where = m.unitwhere.empty() ? m.refwhere : m.unitwhere;
        const size_t n = m.unstated.size();
        m.notes.push_back(m.unstated[0] +
                          (n > 1 ? " and " + std::to_string(n - 1) +
                                       (n > 2 ? " more files state" : " more file state")
                                 : std::string(" states")) +
                          " no flow axis; read on the one " + where + " declares" +
                          (m.unit != Unit::none
                               ? std::string(" (") + unitname(m.unit) +
                                     (m.ref.psia > 0 ? " at " + m.ref.text : "") + ")"
                               : " (" + m.ref.text + ")"));
        m.unstated.clear();
    }
}

} // namespace

bool readtext(const std::string &path, const std::string &text, Map &m, cli::Error &e)
{
    if (!one(path, text, false, m, e))
        return false;
    unstated(m);
    return true;
}

bool read(const std::string &path, Map &m, cli::Error &e)
{
    struct stat st {};
    if (cli::statpath(path, st) == 0 && S_ISDIR(st.st_mode)) {
        std::vector<std::string> files;
        if (!folder(path, files, m, e))
            return false;
        for (const std::string &f : files) {
            std::string text;
            if (!slurp(f, text, e) || !one(f, text, true, m, e))
                return false;
        }
        unstated(m);
        m.files.push_back(path);
        return true;
    }
    std::string text;
    if (!slurp(path, text, e))
        return false;
    m.files.push_back(path);
    return readtext(path, text, m, e);
}

} // namespace map
