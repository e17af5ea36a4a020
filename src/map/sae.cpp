// The SAE-style text map: a name line, a line of two numbers, then rows of rpm, flow, ratio
// and efficiency (a fraction or a percent) a point, speed line by speed line, and a
// "Surge Line" section of rpm, flow and ratio rows. Numbers are parted by blanks.
#include <string>
#include <vector>

#include "map/forms.h"
#include "map/text.h"
#include "table/format.h"

namespace map {

using namespace text;

namespace {

// The line's words, parted by blanks (and commas).
std::vector<std::string> words(const std::string &s)
{
    std::vector<std::string> w;
    std::string cur;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == ',') {
            if (!cur.empty())
                w.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty())
        w.push_back(cur);
    return w;
}

bool numbers(const std::vector<std::string> &w, std::vector<double> &v)
{
    v.assign(w.size(), 0);
    for (size_t i = 0; i < w.size(); ++i)
        if (!plain(w[i], v[i]))
            return false;
    return true;
}

} // namespace

namespace {

// The text's lines that are not empty, with their numbers; form whether its first three are a
// name, two numbers and four numbers.
void textlines(const std::string &text, std::vector<std::string> &lines, std::vector<long> &at0,
               bool &form)
{
    long n = 0;
    size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < text.size()) {
        size_t end = text.find_first_of("\r\n", i);
        if (end == std::string::npos)
            end = text.size();
        ++n;
        const std::string s = trim(text.substr(i, end - i));
        if (!s.empty()) {
            lines.push_back(s);
            at0.push_back(n);
        }
        i = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        if (lines.size() == 3 && at0.back() == n) {
            std::vector<double> v;
            const bool two = numbers(words(lines[1]), v) && v.size() == 2;
            const bool four = numbers(words(lines[2]), v) && v.size() == 4;
            form = two && four && !numbers(words(lines[0]), v);
            if (!form)
                return;
        }
    }
}

// The efficiencies of the speed lines from first on, fractions made percents.
bool efficiencies(Map &m, size_t first, bool fraction, cli::Error &e)
{
    for (size_t k = first; k < m.lines.size(); ++k) {
        if (!enough(m.lines[k], e))
            return false;
        for (Pt &p : m.lines[k].pts) {
            if (fraction)
                p.eff = percent(p.eff);
            if (!(p.eff >= 1 && p.eff <= 100))
                return fail(e, 1,
                            m.lines[k].where + ", dataset " + quoted(m.lines[k].name) +
                                ": an efficiency of " + format::general(p.eff) +
                                " % is outside 1 to 100 %");
        }
    }
    return true;
}

} // namespace

bool saetext(const std::string &path, const std::string &text, Map &m, cli::Error &e, bool &form)
{
    form = false;
    std::vector<std::string> lines;
    std::vector<long> at0;
    textlines(text, lines, at0, form);
    if (!form)
        return true;
    bool surge = false, fraction = true;
    Line surgeline;
    surgeline.kind = Kind::surge;
    surgeline.name = "Surge Line";
    const size_t first = m.lines.size();
    for (size_t k = 2; k < lines.size(); ++k) {
        const std::string here = at(path, at0[k]);
        if (!surge && squeeze(lines[k]) == "surgeline") {
            surge = true;
            surgeline.where = here;
            continue;
        }
        const std::vector<std::string> w = words(lines[k]);
        std::vector<double> v;
        if (!numbers(w, v) || v.size() != (surge ? 3U : 4U))
            return fail(e, 1,
                        here + ": " + quoted(lines[k]) + " is not " +
                            (surge ? "rpm, flow and ratio" : "rpm, flow, ratio and efficiency"));
        if (surge) {
            surgeline.pts.push_back({v[1], v[2]});
            continue;
        }
        if (!(v[0] > 0))
            return fail(e, 1, here + ": a speed of " + quoted(w[0]));
        if (m.lines.size() == first || m.lines.back().value != v[0]) {
            Line l;
            l.kind = Kind::speed;
            l.value = v[0];
            l.name = w[0] + " rpm";
            l.where = here;
            m.lines.push_back(l);
        }
        Pt p{v[1], v[2]};
        p.eff = v[3];
        fraction = fraction && v[3] <= 1;
        m.lines.back().pts.push_back(p);
    }
    if (!efficiencies(m, first, fraction, e) || (surge && !enough(surgeline, e)))
        return false;
    if (surge)
        m.lines.push_back(surgeline);
    return true;
}

} // namespace map
