// turbocalc-sweep: the calculator over a table of operating points, CSV in, CSV and an SVG
// chart out. Every figure is one the calculator printed, in this process's own session.
//
// Exit statuses: 0 done; 1 a bad table (the message names the row and column) or a bad map
// (its file and line, or the dataset); 2 a file could not be read or written, or an underlay is
// no PNG or JPEG; 64 a bad option, a map's axis not stated among them. Nothing goes to
// standard output after a failure: the table is read through once to check it before any of it
// is run, and the result is held in a scratch file until the chart is written.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include "chart.h"
#include "cli.h"
#include "compare.h"
#include "files.h"
#include "goals.h"
#include "map.h"
#include "session.h"
#include "settings.h"
#include "site.h"
#include "table.h"
#include "target.h"

#ifndef TURBOCALC_VERSION
#define TURBOCALC_VERSION "unknown"
#endif

namespace {

cli::Replacement svgfile, rpmfile; // the charts' files, put in place when the run succeeds

} // namespace

namespace sweep {

const char *const kMe = "turbocalc-sweep";

// The calculator's own exit hooks are passed over: standard output is settled by then, or must
// stay empty.
void die(int status, const std::string &why)
{
    fprintf(stderr, "%s: %s\n", kMe, why.c_str());
    svgfile.discard();
    rpmfile.discard();
    fflush(stderr);
    _Exit(status);
}

} // namespace sweep

namespace {

using namespace sweep;

std::string reason(int err) { return err ? std::string(": ") + strerror(err) : std::string(); }

// A file for this run alone, gone when the run ends.
FILE *scratch()
{
#ifdef _WIN32
    // tmpfile() here makes its file at the root of the drive, where users may not write.
    wchar_t dir[MAX_PATH + 1], name[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, dir);
    if (n == 0 || n > MAX_PATH || GetTempFileNameW(dir, L"tcs", 0, name) == 0)
        return nullptr;
    return _wfopen(name, L"w+bTD");
#else
    return tmpfile();
#endif
}

// ---- The table ------------------------------------------------------------------------------

// The input, read from its start once to check it and once to run it.
struct Input {
    FILE *file = nullptr;
    long start = 0;
    std::string failed; // the message when it cannot be read
    std::string name;   // as the table column and the messages name it, with several
    std::string at;     // what its messages start with: "" for one table, else its name
};

Input open(const std::string &input)
{
    Input in;
    const bool named = !input.empty() && input != "-";
    in.failed = named ? input + ": cannot be read" : "standard input cannot be read";
    in.name = named ? input : "standard input";
    if (named) {
        in.file = fopen(input.c_str(), "rb");
        if (in.file == nullptr)
            die(2, in.failed + reason(errno));
    } else {
#ifdef _WIN32
        _setmode(_fileno(stdin), _O_BINARY);
#endif
        in.file = stdin;
    }
    struct stat st {};
    if (fstat(fileno(in.file), &st) != 0 || S_ISDIR(st.st_mode))
        die(2, in.failed);
    if (S_ISREG(st.st_mode)) {
        in.start = ftell(in.file);
        if (in.start >= 0)
            return in;
    }
    // A pipe or a terminal is read once, into a file of its own.
    FILE *copy = scratch();
    if (copy == nullptr)
        die(2, "cannot make a scratch file" + reason(errno));
    char buf[65536];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, in.file)) > 0)
        if (fwrite(buf, 1, n, copy) != n)
            die(2, "cannot write a scratch file" + reason(errno));
    if (ferror(in.file))
        die(2, in.failed + reason(errno));
    if (fflush(copy) != 0)
        die(2, "cannot write a scratch file" + reason(errno));
    in.file = copy;
    in.start = 0;
    return in;
}

// The row's manifold and discharge pressures (lines 4 and 3) from its power target, through
// the calculator's own formulas, with its manifold temperature as the session will give it.
void aim(site::Row &row, const plan::Goal &g, const std::string &where)
{
    const auto &line = row.point.line;
    auto stored = [&](int k) { return strtof(line[static_cast<size_t>(k)].c_str(), nullptr); };
    plan::Engine e;
    e.tempin = stored(site::kTempin);
    e.sucvac = stored(site::kSucvac);
    e.rpm = stored(site::kRpm);
    e.cid = stored(site::kCid);
    e.voleff = stored(site::kVoleff);
    e.compreff = stored(site::kCompreff);
    e.drop = static_cast<float>(row.drop);
    if (row.iceff >= 0) {
        // As the session settles it: from the outlet temperature as the report prints it.
        e.cooling = plan::Engine::Cooling::effectiveness;
        e.cooled = [&row](float tempout) {
            std::string reply;
            site::cooled(row, table::fixed(static_cast<double>(tempout), 1), reply);
            return strtof(reply.c_str(), nullptr);
        };
    } else if (!row.point.cooled.empty()) {
        e.cooling = plan::Engine::Cooling::fixed;
        e.tempman = strtof(row.point.cooled.c_str(), nullptr);
    }
    // 100 psig at the site, in the calculator's frame.
    const float limit = static_cast<float>(row.baro + plan::kDischargeLimit - site::kAmbient);
    plan::State st;
    std::string why;
    if (!plan::solve(e, plan::massflow(g.hp, g.f), limit, st, why))
        die(1, where + ": " + why);
    row.point.line[site::kPresman] = site::digits(static_cast<double>(st.presman));
    row.point.line[site::kPresout] = site::digits(static_cast<double>(st.presout));
}

// The table's rows, one at a time, each checked and in the calculator's frame.
class Table {
  public:
    Table(const Input &in, const Settings &s) : in_(in), reader_(rewound(in)), rows_(layout_, '.')
    {
        table::Record header;
        if (!reader_.next(header)) {
            readable();
            bad("no header row");
        }
        const std::string at = "line " + std::to_string(header.line) + ": ";
        if (header.toolong >= 0)
            bad(at + "a header cell of " + std::to_string(table::kLongest) + " characters or more");
        if (header.open)
            bad(at + "a quoted cell is not closed before the end of the table");
        std::string why;
        goals_.afr = s.afr;
        goals_.bsfc = s.bsfc;
        if (!goals_.read(header.cells, why) || !layout_.read(header.cells, why, goals_.target()))
            bad(at + why);
        rows_ = site::Rows(layout_, reader_.decimal());
    }
    const Input &input() const { return in_; }
    const site::Layout &layout() const { return layout_; }
    const plan::Goals &goals() const { return goals_; }
    const plan::Goal &goal() const { return goal_; } // of the row last read
    // The next row; false at the end of the table.
    bool next(site::Row &row)
    {
        if (!reader_.next(record_)) {
            readable();
            if (count_ == 0)
                bad("no data rows");
            return false;
        }
        std::string why;
        const std::string where =
            "row " + std::to_string(count_ + 1) + " (line " + std::to_string(record_.line) + ")";
        if (!goals_.next(record_.cells, where, reader_.decimal(), goal_, why) ||
            !rows_.next(record_, row, why)) {
            readable();
            bad(why);
        }
        if (goal_.target)
            aim(row, goal_, in_.at + where);
        ++count_;
        return true;
    }

  private:
    static FILE *rewound(const Input &in)
    {
        if (fseek(in.file, in.start, SEEK_SET) != 0)
            die(2, in.failed + reason(errno));
        return in.file;
    }
    void readable() const
    {
        if (reader_.failed())
            die(2, in_.failed);
    }
    [[noreturn]] void bad(const std::string &why) const { die(1, in_.at + why); }
    const Input &in_;
    table::Reader reader_;
    site::Layout layout_;
    plan::Goals goals_;
    plan::Goal goal_;
    site::Rows rows_;
    table::Record record_;
    long count_ = 0;
};

// The tables of the run, one after another, as one table.
class Tables {
  public:
    Tables(const std::vector<Input> &ins, const Settings &s)
    {
        for (const Input &in : ins)
            all_.push_back(std::make_unique<Table>(in, s));
    }
    // The next row of the table now read, or of the next; false after the last.
    bool next(site::Row &row)
    {
        for (; now_ < all_.size(); ++now_)
            if (all_[now_]->next(row))
                return true;
        return false;
    }
    // Of the table the last row came from.
    const Table &now() const { return *all_[std::min(now_, all_.size() - 1)]; }
    const plan::Goal &goal() const { return now().goal(); }
    const Input &input() const { return now().input(); }
    bool several() const { return all_.size() > 1; }
    bool site() const
    {
        return std::any_of(all_.begin(), all_.end(),
                           [](const auto &t) { return t->layout().has(site::kSite); });
    }
    bool fuel() const
    {
        return std::any_of(all_.begin(), all_.end(),
                           [](const auto &t) { return t->goals().fuel(); });
    }

  private:
    std::vector<std::unique_ptr<Table>> all_;
    size_t now_ = 0;
};

// ---- The output -----------------------------------------------------------------------------

// What a row of the output is made from: the row as the calculator was given it, and its report.
struct Figures {
    const site::Row &row;
    const session::Report &report;
    const map::Figures &placed; // on the map, when there is one
    bool mapeff;                // the efficiency used is the map's
    const plan::Goal &goal;     // the row's power target and fuel
    const std::string &table;   // the row's table, by name
};

struct Column {
    const char *name;
    std::function<std::string(const Figures &)> cell;
};

using table::fixed;

// The compressor's power in hp from the output's figures: cp of air 0.24 BTU/lb deg F, 42.407
// BTU/min to the hp. False when a figure is no number.
bool power(const Figures &f, double &hp)
{
    double mass = 0, tout = 0;
    if (!table::number(f.report.massflow, '.', mass) || !table::number(f.report.tempout, '.', tout))
        return false;
    hp = 0.0056595 * mass * (tout - f.row.tempin);
    return std::isfinite(hp);
}

// The output's columns, in order: every column is made here.
std::vector<Column> columns(const Settings &s, const Tables &tables)
{
    std::vector<Column> c;
    if (tables.several())
        c.push_back({"table", [](const Figures &f) { return plan::quoted(f.table); }});
    static const char *const kInputs[] = {"tempin", "sucvac", "presout", "presman",
                                          "rpm",    "cid",    "voleff",  "compreff"};
    for (size_t k = 0; k < 8; ++k)
        c.push_back({kInputs[k], [k](const Figures &f) { return f.row.point.line[k]; }});
    c.push_back({"intercooled", [](const Figures &f) {
                     return std::string(f.row.point.cooled.empty() ? "n" : "y");
                 }});
    using R = session::Report;
    const std::pair<const char *, std::string R::*> kFigures[] = {
        {"presin", &R::presin},         {"compratio", &R::compratio},
        {"tempout", &R::tempout},       {"tempman", &R::tempman},
        {"densityin", &R::densityin},   {"densityout", &R::densityout},
        {"densityman", &R::densityman}, {"flowin", &R::flowin},
        {"flowout", &R::flowout},       {"flowman", &R::flowman},
        {"massflow", &R::massflow},     {"corrflow", &R::corrflow},
    };
    for (const auto &fig : kFigures) {
        std::string R::*m = fig.second;
        c.push_back({fig.first, [m](const Figures &f) { return f.report.*m; }});
    }
    if (tables.site())
        c.push_back({"baro", [](const Figures &f) { return fixed(f.row.baro, 3); }});
    if (tables.fuel()) {
        // The power the row's mass flow supports with its fuel.
        auto supported = [](const Figures &f, double &hp) {
            double mass = 0;
            if (!f.goal.fuel || !table::number(f.report.massflow, '.', mass))
                return false;
            hp = plan::power(mass, f.goal.f);
            return std::isfinite(hp);
        };
        c.push_back({"hp", [supported](const Figures &f) {
                         double hp = 0;
                         return supported(f, hp) ? fixed(hp, 1) : std::string();
                     }});
        c.push_back({"kw", [supported](const Figures &f) {
                         double hp = 0;
                         return supported(f, hp) ? fixed(hp * plan::kKwPerHp, 1) : std::string();
                     }});
    }
    if (s.power) {
        c.push_back({"comphp", [](const Figures &f) {
                         double hp = 0;
                         return power(f, hp) ? fixed(hp, 1) : std::string();
                     }});
        c.push_back({"compkw", [](const Figures &f) {
                         double hp = 0;
                         return power(f, hp) ? fixed(hp * 0.74570, 1) : std::string();
                     }});
    }
    if (!s.maps.empty()) {
        using M = map::Figures;
        const std::pair<const char *, std::string M::*> kPlaced[] = {
            {"mapflow", &M::mapflow},
            {"surge_margin", &M::surge_margin},
            {"choke_margin", &M::choke_margin},
            {s.chart.map && s.chart.map->tipspeeds ? "speed_ms" : "speed", &M::speed},
            {"mapeff", &M::mapeff},
            {"island", &M::island},
            {"verdict", &M::verdict},
        };
        for (const auto &fig : kPlaced) {
            std::string M::*m = fig.second;
            c.push_back({fig.first, [m](const Figures &f) { return f.placed.*m; }});
        }
        if (s.efffrommap)
            c.push_back({"effsource",
                         [](const Figures &f) { return std::string(f.mapeff ? "map" : "table"); }});
    }
    return c;
}

// ---- The run --------------------------------------------------------------------------------

// Gives the session the table's rows and writes each one's figures as they come.
class Sweep : public session::Driver {
  public:
    Sweep(Tables &t, const Settings &s, const map::Map *m, const map::Axis &a, FILE *out)
        : table_(t), out_(out), columns_(columns(s, t)), chart_(s.drawing || s.rpmdrawing), map_(m),
          axis_(a), efffrommap_(s.efffrommap), compare_(s.compare)
    {
        std::string head;
        for (const Column &c : columns_)
            head += (head.empty() ? "" : ",") + std::string(c.name);
        if (!compare_)
            line(head);
    }
    const std::vector<chart::Point> &points() const { return points_; }
    // With --compare: the operating line, for the candidates.
    const std::vector<plan::LinePoint> &operating() const { return line_; }
    // The operating lines for the charts: one a table, named by its file.
    std::vector<chart::Series> series() const
    {
        std::vector<chart::Series> lines;
        for (size_t i = 0; i < points_.size(); ++i) {
            if (i == 0 || owner_[i] != owner_[i - 1])
                lines.push_back({names_[i], "", {}});
            lines.back().pts.push_back(points_[i]);
        }
        return lines;
    }
    // A point of series(), as a message names its row.
    std::string row(const chart::Which &w) const
    {
        size_t line = 0, i = 0; // i: where line w.line starts
        while (line < w.line) {
            ++i;
            if (owner_[i] != owner_[i - 1])
                ++line;
        }
        return rows_[i + w.point];
    }

    bool next(session::Point &p) override
    {
        if (!again_) {
            if (!table_.next(row_))
                return false;
            // With an effectiveness the manifold temperature waits for the outlet's: the row
            // is reported first with the intercooler the calculator holds now.
            tempout_ = row_.iceff >= 0;
            if (tempout_)
                row_.point.cooled = held_;
            table_eff_ = row_.point.line[site::kCompreff];
            rounds_ = 0;
            usingmap_ = false;
            done_ = false;
        } else if (table_.goal().target)
            aim(row_, table_.goal(), where()); // the efficiency from the map moved the target
        again_ = false;
        held_ = row_.point.cooled;
        p = row_.point;
        return true;
    }

    void reported(const session::Report &r) override
    {
        if (tempout_) {
            tempout_ = false;
            std::string cooled;
            if (!site::cooled(row_, r.tempout, cooled))
                die(1, where() + ": the outlet temperature \"" + r.tempout +
                           "\" is no number, so iceff gives no manifold temperature");
            if (cooled != row_.point.cooled) {
                row_.point.cooled = cooled;
                again_ = true;
                return;
            }
        }
        map::Figures placed;
        if (map_) {
            placed = map::place(*map_, axis_, r.corrflow, r.compratio);
            if (efffrommap_ && again(placed))
                return;
        }
        if (compare_) {
            // A figure the report gives as no number puts the point off every map.
            plan::LinePoint p;
            if (!table::number(r.corrflow, '.', p.corrflow) ||
                !table::number(r.compratio, '.', p.compratio))
                p.corrflow = p.compratio = NAN;
            p.rpm = strtod(row_.point.line[site::kRpm].c_str(), nullptr);
            line_.push_back(p);
        } else {
            const Figures f{row_, r, placed, usingmap_, table_.goal(), table_.input().name};
            std::string s;
            for (const Column &c : columns_)
                s += (s.empty() ? "" : ",") + c.cell(f);
            line(s);
        }
        if (chart_) {
            points_.push_back(point(r, placed));
            rows_.push_back(where());
            owner_.push_back(&table_.input());
            names_.push_back(table_.input().name);
        }
    }

  private:
    // The figures of a point for the charts, as numbers: NaN where a cell is empty or no
    // number, an infinity where the calculator printed one.
    static double value(const std::string &cell)
    {
        double v = NAN;
        if (cell == "inf" || cell == "-inf")
            return cell[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        return table::number(cell, '.', v) ? v : NAN;
    }
    chart::Point point(const session::Report &r, const map::Figures &placed) const
    {
        chart::Point p;
        p.flow = value(r.corrflow);
        p.ratio = value(r.compratio);
        p.rpm = value(row_.point.line[site::kRpm]);
        p.presout = value(r.presout);
        p.presman = value(r.presman);
        p.massflow = value(r.massflow);
        p.voleff = value(r.voleff);
        p.compreff = value(r.compreff);
        if (map_) {
            // An infinite flow is beyond the map's axis as it is beyond the calculator's.
            p.flow = std::isinf(p.flow) ? p.flow : value(placed.mapflow);
            p.surge = value(placed.surge_margin);
            p.choke = value(placed.choke_margin);
            p.shaft = value(placed.speed);
            p.mapeff = value(placed.mapeff);
            p.verdict = chart::verdict(placed.verdict);
        }
        return p;
    }
    std::string where() const
    {
        return table_.input().at + "row " + std::to_string(row_.number) + " (line " +
               std::to_string(row_.line) + ")";
    }
    // With the efficiency from the map: whether the row goes again with the map's efficiency
    // at the point just reported. It settles when the two differ by less than 0.05 points; a
    // point outside the islands keeps the table's.
    bool again(const map::Figures &placed)
    {
        std::string &eff = row_.point.line[site::kCompreff];
        if (done_)
            return false;
        if (!placed.haseff) {
            if (!usingmap_)
                return false;
            // The map's efficiency moved the point off the islands: back to the table's.
            fprintf(stderr,
                    "%s: %s: the efficiency from the map (%s) moves the point off its islands; "
                    "the table's (%s) is kept\n",
                    kMe, where().c_str(), eff.c_str(), table_eff_.c_str());
            eff = table_eff_;
            usingmap_ = false;
            done_ = true;
            return report();
        }
        double used = 0, given = 0;
        if (!table::number(eff, '.', used) || !table::number(placed.mapeff, '.', given))
            return false;
        if (std::fabs(given - used) < 0.05) {
            usingmap_ = true;
            return false;
        }
        if (rounds_ == kRounds) {
            fprintf(stderr,
                    "%s: %s: the efficiency from the map did not settle in %d rounds (%s used, "
                    "%s at the point it gives); the last is kept\n",
                    kMe, where().c_str(), kRounds, eff.c_str(), placed.mapeff.c_str());
            return false;
        }
        ++rounds_;
        eff = placed.mapeff;
        usingmap_ = true;
        return report();
    }
    // The row goes again; with an effectiveness, a new outlet temperature gives a new manifold
    // temperature first.
    bool report()
    {
        tempout_ = row_.iceff >= 0;
        again_ = true;
        return true;
    }
    static constexpr int kRounds = 20;

    void line(std::string &s)
    {
        s.push_back('\n');
        fwrite(s.data(), 1, s.size(), out_);
    }
    void line(const std::string &s)
    {
        std::string t = s;
        line(t);
    }
    Tables &table_;
    FILE *out_;
    std::vector<Column> columns_;
    bool chart_;
    std::vector<chart::Point> points_;
    site::Row row_;
    std::string held_;     // the intercooler temperature the calculator holds
    bool tempout_ = false; // the report awaited gives the outlet temperature for iceff
    bool again_ = false;   // the row goes again, with its manifold temperature
    const map::Map *map_;
    map::Axis axis_;
    bool efffrommap_;
    std::string table_eff_; // the row's efficiency as the table gives it
    int rounds_ = 0;        // reports with the map's efficiency
    bool usingmap_ = false; // the efficiency used is the map's
    bool done_ = false;     // the map's efficiency was tried and given up for this row
    std::vector<std::string> rows_;
    bool compare_;
    std::vector<plan::LinePoint> line_;
    std::vector<const Input *> owner_; // of each point, its table
    std::vector<std::string> names_;   // and that table's name
};

// The charts' files, when there are any, can be written: checked before any work, so that a
// folder or a path that cannot be written fails at once. Each is written beside its place and
// renamed there when the run has gone through.
void writable(const Settings &s)
{
    // Through cli::Replacement: written beside the file, renamed onto it by commit().
    const auto open = [](cli::Replacement &file, const std::string &path) {
        struct stat st {};
        const bool there = stat(path.c_str(), &st) == 0;
        if (there && S_ISDIR(st.st_mode))
            die(2, cli::cannotwrite(path, EISDIR));
        // A file that is there must take writing (opened to append, it stays as it is).
        FILE *f = there ? fopen(path.c_str(), "ab") : nullptr;
        if (there && f == nullptr)
            die(2, cli::cannotwrite(path, errno));
        if (f != nullptr)
            fclose(f);
        const cli::Error e = file.open(path);
        if (e)
            die(e.status, e.message);
    };
    if (s.drawing && s.svg != "-")
        open(svgfile, s.svg);
    if (s.rpmdrawing && s.svgrpm != "-")
        open(rpmfile, s.svgrpm);
}

std::string shown(double v)
{
    char b[32];
    snprintf(b, sizeof b, "%.10g", v);
    return b;
}

// One chart into its file, or to standard output for "-" (the CSV goes to --output).
void drawn(const std::string &path, const cli::Replacement &file,
           const std::function<chart::Drawn(FILE *)> &draw, chart::Drawn &d)
{
    const bool piped = path == "-";
    d = draw(piped ? stdout : file.file());
    if (piped && (!d.ok || fflush(stdout) != 0 || ferror(stdout)))
        die(2, cli::cannotwrite("standard output", errno));
    if (!d.ok)
        die(2, cli::cannotwrite(path, errno));
}

// The charts drawn, and what they left out named on standard error.
void draw(const Settings &s, const Sweep &sweep)
{
    const std::vector<chart::Series> lines = sweep.series();
    chart::Drawn d, rpm;
    if (s.drawing)
        drawn(
            s.svg, svgfile, [&](FILE *f) { return chart::write(f, lines, s.chart); }, d);
    if (s.rpmdrawing)
        drawn(
            s.svgrpm, rpmfile, [&](FILE *f) { return chart::writerpm(f, lines, s.chart); }, rpm);
    for (const chart::Which &w : s.drawing ? d.unnumbered : rpm.unnumbered) {
        const chart::Point &p = lines[w.line].pts[w.point];
        fprintf(stderr, "%s: %s (rpm %s): its figures are not numbers; left out of the chart\n",
                kMe, sweep.row(w).c_str(), shown(p.rpm).c_str());
    }
    for (const chart::Which &w : d.beyond) {
        const chart::Point &p = lines[w.line].pts[w.point];
        fprintf(stderr,
                "%s: %s (rpm %s): flow %s, ratio %s is beyond the chart's axes; drawn at "
                "their edge\n",
                kMe, sweep.row(w).c_str(), shown(p.rpm).c_str(), shown(p.flow).c_str(),
                shown(p.ratio).c_str());
    }
}

// The map's files read into m and its axis made, or out with the map's status; the chart is
// then drawn on it.
void readmap(Settings &s, map::Map &m, map::Axis &axis)
{
    map::Error e;
    for (const std::string &f : s.maps)
        if (!map::read(f, m, e))
            die(e.status, e.message);
    m.wheel = s.wheel;
    if (!map::finish(m, e) || !map::axis(m, s.mapunit, s.mapref, s.turbos, axis, e))
        die(e.status, e.message);
    for (const std::string &note : m.notes) // what was guessed or mended
        fprintf(stderr, "%s: %s\n", kMe, note.c_str());
    if (!s.savemap.empty() && !map::save(m, axis, s.savemap, e))
        die(e.status, e.message);
    s.chart.map = &m;
    s.chart.flowname = map::axisname(axis);
}

// The candidates' maps of --compare, each read on its own axis, or out with the map's status.
std::vector<plan::Candidate> readcandidates(const Settings &s)
{
    std::vector<plan::Candidate> all(s.candidates.size());
    for (size_t i = 0; i < all.size(); ++i) {
        const Settings::Candidate &c = s.candidates[i];
        map::Error e;
        if (!plan::load(c.file, c.unit, c.ref, c.turbos, c.wheel, all[i], e))
            die(e.status, e.message);
        for (const std::string &note : all[i].map.notes) // what was guessed or mended
            fprintf(stderr, "%s: %s\n", kMe, note.c_str());
    }
    return all;
}

// The candidates judged on the operating line: the rule as a comment, then one row each.
void ranked(FILE *out, const std::vector<plan::Candidate> &candidates,
            const std::vector<plan::LinePoint> &line)
{
    std::vector<plan::Summary> all;
    all.reserve(candidates.size());
    for (const plan::Candidate &c : candidates)
        all.push_back(plan::judge(c, line));
    std::string text = std::string("# ") + plan::kRule + "\n" + plan::header() + "\n";
    for (const size_t i : plan::rank(all))
        text += plan::cells(all[i]) + "\n";
    fwrite(text.data(), 1, text.size(), out);
}

// The CSV from the scratch file to --output's file, replaced only when all of it is written,
// or to standard output.
void deliver(FILE *out, const Settings &s)
{
    cli::Replacement file;
    if (!s.output.empty()) {
        const cli::Error e = file.open(s.output);
        if (e)
            die(e.status, e.message);
    }
    FILE *const csv = s.output.empty() ? stdout : file.file();
    rewind(out);
    char buf[65536];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, out)) > 0)
        if (fwrite(buf, 1, n, csv) != n)
            break;
    if (ferror(out)) {
        file.discard();
        die(2, "cannot read a scratch file");
    }
    if (!s.output.empty()) {
        const cli::Error e = file.commit();
        if (e)
            die(e.status, e.message);
    }
}

} // namespace

int main(int argc, char **argv)
{
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    Settings s;
    const cli::Result r = parse(argc, argv, s);
    if (r.error)
        return cli::fail(kMe, r.error);
    // Before any file is opened, so that none takes a closed standard descriptor's place.
    const cli::Error closed =
        cli::standard(r.answer.empty() && s.readsinput(), !r.answer.empty() || s.writesoutput());
    if (closed)
        return cli::fail(kMe, closed);
    if (!r.answer.empty())
        return cli::answer(kMe, r.answer);
    if (!s.chart.titled)
        for (const std::string &t : s.inputs)
            s.chart.title += (s.chart.title.empty() ? "" : ", ") +
                             (t == "-" ? std::string("standard input") : t);
    // The chart's file first: one that cannot be written fails before the map is read.
    writable(s);
    map::Map m;
    map::Axis axis;
    if (!s.maps.empty())
        readmap(s, m, axis);
    const std::vector<plan::Candidate> candidates = readcandidates(s);
    chart::Image underlay;
    if (!s.underlay.empty()) {
        std::string why;
        if (!chart::load(s.underlay, underlay, why))
            die(2, why);
        s.chart.underlay = &underlay;
    }
    std::vector<Input> ins;
    for (const std::string &name : s.inputs) {
        ins.push_back(open(name));
        if (s.inputs.size() > 1)
            ins.back().at = ins.back().name + ": ";
    }
    for (const Input &in : ins) {
        Table check(in, s);
        site::Row row;
        while (check.next(row)) {
        }
    }

    FILE *out = scratch();
    if (out == nullptr)
        die(2, "cannot make a scratch file" + reason(errno));
    Tables run(ins, s);
    Sweep sweep(run, s, m.files.empty() ? nullptr : &m, axis, out);
    std::string why;
    if (!session::run(sweep, why))
        die(2, why);
    if (s.compare)
        ranked(out, candidates, sweep.operating());
    if (fflush(out) != 0 || ferror(out))
        die(2, "cannot write a scratch file" + reason(errno));

    draw(s, sweep);
    deliver(out, s);
    if (fflush(stdout) != 0 || ferror(stdout))
        die(2, "standard output cannot be written" + reason(errno));
    // The output went through: the charts go into place.
    for (cli::Replacement *file : {&svgfile, &rpmfile})
        if (file->file() != nullptr) {
            const cli::Error e = file->commit();
            if (e)
                die(e.status, e.message);
        }
    fflush(stderr);
    _Exit(0);
}
