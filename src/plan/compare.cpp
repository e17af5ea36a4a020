// Candidates on one operating line: summaries and the rank.
#include "plan/compare.h"

#include <algorithm>
#include <cstdlib>

#include <sys/stat.h>

#include "cli/paths.h"
#include "table/format.h"

namespace plan {

namespace {

// Judges compressor candidates on one operating line. load reads a map and its axis, judge places
// each point of the line on it, and summarise folds the placed points into counts, lowest margins
// and efficiencies. rank then compares the summaries pair by pair, and cells writes one as a CSV
// row, so rank has to run first or the last cell is 0. Verdict values serve as indexes into these
// names and into Summary's counts, so the order here must follow the enum.
const char *const kNames[kVerdicts] = {"ok", "surge", "choke", "overspeed", "off-map"};

// A figure as the table shows it, to a tenth: the rank compares these, so that two candidates
// the table shows equal are equal.
double shown(double v) { return std::strtod(format::figure(v, 1).c_str(), nullptr); }

// A lower margin, or a known one over an unknown one.
void lowest(bool has, double v, double rpm, bool &hasmin, double &min, double &minrpm)
{
    // Without the hasmin test the starting 0 would count as lower than every positive margin.
    if (has && (!hasmin || v < min)) {
        hasmin = true;
        min = v;
        minrpm = rpm;
    }
}

// The lower of the candidate's two lowest margins; false when it has neither.
bool margin(const Summary &s, double &m)
{
    if (!s.hassurge && !s.haschoke)
        return false;
    // A margin that is missing is passed over instead of counting as 0. Surge 12.34 and choke 8.06
    // give 8.06, compared as 8.1.
    m = !s.haschoke ? s.surge : !s.hassurge ? s.choke : std::min(s.surge, s.choke);
    m = shown(m);
    return true;
}

// -1 when a ranks above b, 1 when below, 0 when the rule cannot tell them apart.
int versus(const Summary &a, const Summary &b)
{
    if ((a.bad() == 0) != (b.bad() == 0))
        return a.bad() == 0 ? -1 : 1;
    // Margins are looked at only when both have the same number of bad points, so a wide margin
    // cannot make up for one more point in surge.
    if (a.bad() != b.bad())
        return a.bad() < b.bad() ? -1 : 1;
    // A figure known ranks above one unknown; of two known, the higher above.
    auto higher = [](bool ha, double va, bool hb, double vb) {
        if (ha != hb)
            return ha ? -1 : 1;
        // Two unknown figures tie as well, which passes the decision on to the next figure.
        if (!ha || va == vb)
            return 0;
        return va > vb ? -1 : 1;
    };
    double ma = 0, mb = 0;
    const bool hma = margin(a, ma), hmb = margin(b, mb);
    // Any result but 0 settles it; only a tie in margins goes on to the mean efficiency.
    if (const int r = higher(hma, ma, hmb, mb))
        return r;
    return higher(a.haseff, a.haseff ? shown(a.meaneff) : 0, b.haseff,
                  b.haseff ? shown(b.meaneff) : 0);
}

} // namespace

std::string quoted(const std::string &s)
{
    // The emptiness test guards front() and back(), which are undefined on an empty string. A
    // leading # is quoted so that the cell cannot be taken for the start of a comment line.
    const bool quote = s.find_first_of(",;\"\r\n") != std::string::npos ||
                       (!s.empty() && (s.front() == ' ' || s.back() == ' ' || s.front() == '\t' ||
                                       s.back() == '\t' || s.front() == '#'));
    if (!quote)
        return s;
    std::string q = "\"";
    // Quotes inside are doubled: a"b is written as "a""b".
    for (const char c : s)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

namespace {

std::string either(bool has, double v, int decimals)
{
    return has ? format::figure(v, decimals) : std::string();
}

} // namespace

const char *verdictname(Verdict v) { return kNames[static_cast<int>(v)]; }

Placed placed(const map::Figures &f, double rpm)
{
    Placed p;
    p.rpm = rpm;
    switch (f.verdict) {
    case map::Verdict::ok:
        p.verdict = Verdict::ok;
        break;
    case map::Verdict::surge:
        p.verdict = Verdict::surge;
        break;
    case map::Verdict::choke:
        p.verdict = Verdict::choke;
        break;
    case map::Verdict::overspeed:
        p.verdict = Verdict::overspeed;
        break;
    case map::Verdict::offmap:
    // A point that got no verdict counts as off the map, so it weighs against the candidate and
    // still lands in one of the counts.
    case map::Verdict::none:
        p.verdict = Verdict::offmap;
        break;
    }
    // Figures are copied along with their flags whatever the verdict, so a reader must test the
    // flag before using the figure.
    p.hassurge = f.hassurge;
    p.surge = f.surge_margin;
    p.haschoke = f.haschoke;
    p.choke = f.choke_margin;
    p.hasspeed = f.hasspeed;
    p.speed = f.speed;
    p.haseff = f.haseff;
    p.eff = f.eff;
    // With an upper bound but no lower one, the point lies outside every island, and the band's
    // text stands in for the efficiency.
    if (!f.haseff && f.hashi && !f.haslo)
        p.below = map::island(f);
    return p;
}

void add(Summary &s, const Placed &p, double topline)
{
    const int v = static_cast<int>(p.verdict);
    if (s.count[v] == 0 || p.rpm < s.lowrpm[v])
        s.lowrpm[v] = p.rpm;
    if (s.count[v] == 0 || p.rpm > s.highrpm[v])
        s.highrpm[v] = p.rpm;
    ++s.count[v];
    ++s.points;
    lowest(p.hassurge, p.surge, p.rpm, s.hassurge, s.surge, s.surgerpm);
    lowest(p.haschoke, p.choke, p.rpm, s.haschoke, s.choke, s.chokerpm);
    if (p.hasspeed && topline > 0) {
        const double pct = p.speed / topline * 100;
        if (!s.hasspeed || pct > s.speed)
            s.speed = pct;
        s.hasspeed = true;
    }
    if (p.verdict == Verdict::ok && !p.below.empty())
        s.below = p.below;
    if (p.verdict == Verdict::ok && p.haseff) {
        s.mineff = s.effs == 0 ? p.eff : std::min(s.mineff, p.eff);
        s.effsum += p.eff;
        ++s.effs;
        s.haseff = true;
        s.meaneff = s.effsum / static_cast<double>(s.effs);
    }
}

Summary summarise(const std::string &name, const std::vector<Placed> &points, double topline)
{
    Summary s;
    s.name = name;
    for (const Placed &p : points)
        add(s, p, topline);
    return s;
}

namespace {

// "2500-3000 rpm", or "3000 rpm" for one.
std::string span(const Summary &s, int v)
{
    const std::string low = format::figure(s.lowrpm[v], 0), high = format::figure(s.highrpm[v], 0);
    return (low == high ? low : low + "-" + high) + " rpm";
}

// How the verdict line says a point is in a verdict: "in surge", "off the map".
const char *const kIn[kVerdicts] = {"ok", "in surge", "in choke", "in overspeed", "off the map"};

// The files of a candidate: the value itself where it names a file or folder, else the files
// between its commas (a map of several single-dataset files).
std::vector<std::string> files(const std::string &given)
{
    struct stat st {};
    if (given.find(',') == std::string::npos || cli::statpath(given, st) == 0)
        return {given};
    std::vector<std::string> all;
    size_t from = 0;
    for (size_t comma = given.find(',');; comma = given.find(',', from)) {
        all.push_back(given.substr(from, comma == std::string::npos ? comma : comma - from));
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    return all;
}

} // namespace

std::string fails(const Summary &s)
{
    std::string out;
    for (int v = 1; v < kVerdicts; ++v)
        if (s.count[v] > 0)
            out += (out.empty() ? "" : " / ") + std::string(kNames[v]) + " " + span(s, v);
    return out;
}

std::string verdict(const std::vector<Summary> &all, const std::vector<size_t> &order)
{
    if (order.empty())
        return "";
    const Summary &best = all[order.front()];
    if (best.holds()) {
        size_t hold = 0;
        for (const Summary &s : all)
            hold += s.holds() ? 1 : 0;
        return "the best, " + best.name + ", holds every point (" + std::to_string(hold) + " of " +
               std::to_string(all.size()) + (all.size() == 1 ? " candidate" : " candidates") +
               (hold == 1 ? " does)" : " do)");
    }
    std::string has;
    std::vector<int> failing;
    for (int v = 1; v < kVerdicts; ++v)
        if (best.count[v] > 0)
            failing.push_back(v);
    for (size_t i = 0; i < failing.size(); ++i) {
        const int v = failing[i];
        has += i == 0 ? "" : i + 1 == failing.size() ? " and " : ", ";
        has += std::to_string(best.count[v]) +
               (i == 0 ? (best.count[v] == 1 ? " point " : " points ") : " ") + kIn[v] + " at " +
               span(best, v);
    }
    return "no candidate holds every point: the best, " + best.name + ", has " + has;
}

bool load(const std::string &given, map::Unit unit, const map::Ref &ref, int turbos, double wheel,
          Candidate &c, cli::Error &e)
{
    c.name = given;
    c.map.wheel = wheel; // before the files: a headerless file's tip speeds need it
    for (const std::string &file : files(given)) {
        if (file.empty()) {
            e = {64, "--candidate " + given + ": an empty file name between its commas"};
            return false;
        }
        if (!map::read(file, c.map, e))
            return false;
    }
    // The options in force fill in what the candidate's files do not declare: one given for an
    // earlier candidate does not undo a later one's own declaration.
    const map::Unit u = c.map.unit != map::Unit::none ? map::Unit::none : unit;
    const map::Ref r = c.map.ref.psia > 0 ? map::Ref() : ref;
    return map::finish(c.map, e) && map::axis(c.map, u, r, turbos, c.axis, e);
}

void judge(const Candidate &c, const LinePoint &p, Summary &s)
{
    add(s, placed(map::place(c.map, c.axis, p.corrflow, p.compratio), p.rpm),
        c.map.speeds.empty() ? 0 : c.map.speeds.back().value);
}

Summary judge(const Candidate &c, const std::vector<LinePoint> &line)
{
    Summary s;
    s.name = c.name;
    for (const LinePoint &p : line)
        judge(c, p, s);
    return s;
}

std::vector<size_t> rank(std::vector<Summary> &candidates)
{
    const size_t n = candidates.size();
    for (size_t i = 0; i < n; ++i) {
        size_t above = 0;
        for (size_t j = 0; j < n; ++j)
            if (versus(candidates[j], candidates[i]) < 0)
                ++above;
        // Two candidates tied behind the leader each have one above them and get 2; the next has
        // three above it and gets 4.
        candidates[i].rank = above + 1;
    }
    std::vector<size_t> order;
    // A rank skipped by a tie matches nothing. Ranks lie between 1 and n, so each index is listed
    // exactly once.
    for (size_t r = 1; r <= n; ++r)
        for (size_t i = 0; i < n; ++i)
            if (candidates[i].rank == r)
                order.push_back(i);
    return order;
}

// The text restates the order of tests in versus and margin; a change there has to be made here
// too.
const char *const kRule =
    "rank: a candidate with a point in surge, choke, overspeed or off the map ranks below every "
    "candidate without one (and among those, fewer such points rank higher); then the higher "
    "lowest margin (the lower of its lowest surge and lowest choke margins) ranks higher, then "
    "the higher mean efficiency; figures are compared as shown, to 0.1; candidates equal on all "
    "of these share a rank and keep the order they were given in";

std::string header()
{
    return "candidate,points,ok,surge,choke,overspeed,off_map,surge_margin,surge_rpm,"
           "choke_margin,choke_rpm,speed_pct,eff_min,eff_mean,rank,fails";
}

std::string cells(const Summary &s)
{
    std::string out = quoted(s.name) + "," + std::to_string(s.points);
    for (const size_t c : s.count)
        out += "," + std::to_string(c);
    out += "," + either(s.hassurge, s.surge, 1) + "," + either(s.hassurge, s.surgerpm, 0);
    out += "," + either(s.haschoke, s.choke, 1) + "," + either(s.haschoke, s.chokerpm, 0);
    out += "," + either(s.hasspeed, s.speed, 1);
    // An ok point outside every island is below any efficiency the map gives.
    out += "," + (s.below.empty() ? either(s.haseff, s.mineff, 1) : s.below) + "," +
           either(s.haseff, s.meaneff, 1);
    return out + "," + std::to_string(s.rank) + "," + quoted(fails(s));
}

} // namespace plan
