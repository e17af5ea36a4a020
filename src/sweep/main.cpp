// turbocalc-sweep: the calculator over a table of operating points, CSV in, CSV and an SVG
// chart out. Every figure is one the calculator printed, in this process's own session.
//
// Exit statuses: 0 done; 1 a bad table (the message names the row and column); 2 a file could
// not be read or written; 64 a bad option. Nothing goes to standard output after a failure:
// the table is read through once to check it before any of it is run, and the result is held
// in a scratch file until the chart is written.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include "chart.h"
#include "session.h"
#include "site.h"
#include "table.h"

#ifndef TURBOCALC_VERSION
#define TURBOCALC_VERSION "unknown"
#endif

namespace {

const char *const kMe = "turbocalc-sweep";

std::string created; // the chart's file, when this run made it: removed on a failure

// One line on standard error, and out with status. The calculator's own exit hooks are passed
// over: standard output is settled by then, or must stay empty.
[[noreturn]] void die(int status, const std::string &why)
{
    fprintf(stderr, "%s: %s\n", kMe, why.c_str());
    if (!created.empty())
        remove(created.c_str());
    fflush(stderr);
    _Exit(status);
}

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

// ---- Options --------------------------------------------------------------------------------

struct Settings {
    std::string svg;
    std::string input; // "" or "-": standard input
    bool power = false;
    chart::Options chart;
    bool done = false; // --help or --version: nothing more to do
};

bool positive(const char *s, double above, double &v)
{
    return table::number(s, '.', v) && std::isfinite(v) && v > above;
}

struct Option {
    const char *name;
    const char *value; // what it takes, or nullptr for none
    const char *help;
    // Takes the value; false with why (status 64).
    std::function<bool(Settings &, const char *, std::string &)> set;
};

void usage();

const std::vector<Option> &options()
{
    static const std::vector<Option> all = {
        {"--svg", "FILE", "also write the operating line as an SVG chart to FILE",
         [](Settings &s, const char *v, std::string &) {
             s.svg = v;
             return true;
         }},
        {"--flow-max", "N", "the corrected flow at the chart's right end (above 0)",
         [](Settings &s, const char *v, std::string &why) {
             why = "--flow-max takes a number above 0";
             return positive(v, 0, s.chart.flowmax);
         }},
        {"--ratio-max", "N", "the pressure ratio at the chart's top (above 1)",
         [](Settings &s, const char *v, std::string &why) {
             why = "--ratio-max takes a number above 1";
             return positive(v, 1, s.chart.ratiomax);
         }},
        {"--power", nullptr, "add the compressor's power: columns comphp and compkw",
         [](Settings &s, const char *, std::string &) {
             s.power = true;
             return true;
         }},
        {"--help", nullptr, "show this and stop",
         [](Settings &s, const char *, std::string &) {
             usage();
             s.done = true;
             return true;
         }},
        {"--version", nullptr, "show the version and stop",
         [](Settings &s, const char *, std::string &) {
             printf("%s %s\n", kMe, TURBOCALC_VERSION);
             s.done = true;
             return true;
         }},
    };
    return all;
}

void usage()
{
    printf("usage: %s [OPTION]... [TABLE]\n"
           "Reads a CSV table of operating points (TABLE or standard input), writes the "
           "calculator's figures\n"
           "for each point as CSV on standard output and, with --svg, the operating line as an "
           "SVG chart.\n\n",
           kMe);
    for (const Option &o : options()) {
        const std::string left = std::string(o.name) + (o.value ? std::string(" ") + o.value : "");
        printf("  %-16s %s\n", left.c_str(), o.help);
    }
    printf("\nColumns: tempin sucvac presout presman rpm cid voleff compreff, and tempman "
           "(optional: a point\n"
           "with a value there is intercooled). An empty cell keeps the value of the row "
           "before.\n"
           "Metric: tempin_c tempman_c sucvac_kpa presout_kpa presman_kpa presout_bar "
           "presman_bar litres.\n"
           "The site (at most one): baro (in Hg) baro_kpa altitude (ft) altitude_m. The "
           "intercooler:\n"
           "icdrop or icdrop_kpa in place of presman, iceff (percent) in place of tempman.\n"
           "Exit status: 0 done, 1 a bad table, 2 a file, 64 a bad option.\n");
}

const Option *lookup(const char *arg)
{
    const char *name = strcmp(arg, "-h") == 0 ? "--help" : arg;
    for (const Option &o : options())
        if (strcmp(name, o.name) == 0)
            return &o;
    return nullptr;
}

// The settings from the command line; --help and --version end the run here.
Settings parse(int argc, char **argv)
{
    Settings s;
    bool tabled = false, stop = false;
    for (int i = 1; i < argc && !s.done; ++i) {
        const char *a = argv[i];
        if (!stop && strcmp(a, "--") == 0) {
            stop = true;
            continue;
        }
        if (stop || a[0] != '-' || a[1] == '\0') {
            if (tabled)
                die(64, "one table at most (see --help)");
            s.input = a;
            tabled = true;
            continue;
        }
        const Option *o = lookup(a);
        if (o == nullptr)
            die(64, std::string("unknown option ") + a + " (see --help)");
        const char *value = nullptr;
        if (o->value != nullptr) {
            if (i + 1 >= argc)
                die(64, std::string(a) + " needs a value");
            value = argv[++i];
        }
        std::string why;
        if (!o->set(s, value, why))
            die(64, why);
    }
    if (s.done) {
        if (fflush(stdout) != 0 || ferror(stdout))
            die(2, "standard output cannot be written");
        _Exit(0);
    }
    return s;
}

// ---- The table ------------------------------------------------------------------------------

// The input, read from its start once to check it and once to run it.
struct Input {
    FILE *file = nullptr;
    long start = 0;
    std::string failed; // the message when it cannot be read
};

Input open(const Settings &s)
{
    Input in;
    const bool named = !s.input.empty() && s.input != "-";
    in.failed = named ? s.input + ": cannot be read" : "standard input cannot be read";
    if (named) {
        in.file = fopen(s.input.c_str(), "rb");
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

// The table's rows, one at a time, each checked and in the calculator's frame.
class Table {
  public:
    explicit Table(const Input &in) : in_(in), reader_(rewound(in)), rows_(layout_, '.')
    {
        table::Record header;
        if (!reader_.next(header)) {
            readable();
            die(1, "no header row");
        }
        const std::string at = "line " + std::to_string(header.line) + ": ";
        if (header.toolong >= 0)
            die(1,
                at + "a header cell of " + std::to_string(table::kLongest) + " characters or more");
        if (header.open)
            die(1, at + "a quoted cell is not closed before the end of the table");
        std::string why;
        if (!layout_.read(header.cells, why))
            die(1, at + why);
        rows_ = site::Rows(layout_, reader_.decimal());
    }
    const site::Layout &layout() const { return layout_; }
    // The next row; false at the end of the table.
    bool next(site::Row &row)
    {
        if (!reader_.next(record_)) {
            readable();
            if (count_ == 0)
                die(1, "no data rows");
            return false;
        }
        std::string why;
        if (!rows_.next(record_, row, why)) {
            readable();
            die(1, why);
        }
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
    const Input &in_;
    table::Reader reader_;
    site::Layout layout_;
    site::Rows rows_;
    table::Record record_;
    long count_ = 0;
};

// ---- The output -----------------------------------------------------------------------------

// What a row of the output is made from: the row as the calculator was given it, and its report.
struct Figures {
    const site::Row &row;
    const session::Report &report;
};

struct Column {
    const char *name;
    std::function<std::string(const Figures &)> cell;
};

std::string fixed(double v, int decimals)
{
    char buf[64];
    snprintf(buf, sizeof buf, "%.*f", decimals, v);
    if (strspn(buf, "-0.") == strlen(buf) && buf[0] == '-')
        return buf + 1; // no minus on a zero
    return buf;
}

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
std::vector<Column> columns(const Settings &s, const site::Layout &layout)
{
    std::vector<Column> c;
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
    if (layout.has(site::kSite))
        c.push_back({"baro", [](const Figures &f) { return fixed(f.row.baro, 3); }});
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
    return c;
}

// ---- The run --------------------------------------------------------------------------------

// Gives the session the table's rows and writes each one's figures as they come.
class Sweep : public session::Driver {
  public:
    Sweep(Table &t, const Settings &s, FILE *out)
        : table_(t), out_(out), columns_(columns(s, t.layout())), chart_(!s.svg.empty())
    {
        std::string head;
        for (const Column &c : columns_)
            head += (head.empty() ? "" : ",") + std::string(c.name);
        line(head);
    }
    const std::vector<chart::Point> &points() const { return points_; }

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
        }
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
                die(1, "row " + std::to_string(row_.number) + " (line " +
                           std::to_string(row_.line) + "): the outlet temperature \"" + r.tempout +
                           "\" is no number, so iceff gives no manifold temperature");
            if (cooled != row_.point.cooled) {
                row_.point.cooled = cooled;
                again_ = true;
                return;
            }
        }
        const Figures f{row_, r};
        std::string s;
        for (const Column &c : columns_)
            s += (s.empty() ? "" : ",") + c.cell(f);
        line(s);
        if (chart_)
            points_.push_back({r.corrflow, r.compratio, row_.point.line[site::kRpm]});
    }

  private:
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
    Table &table_;
    FILE *out_;
    std::vector<Column> columns_;
    bool chart_;
    std::vector<chart::Point> points_;
    site::Row row_;
    std::string held_;     // the intercooler temperature the calculator holds
    bool tempout_ = false; // the report awaited gives the outlet temperature for iceff
    bool again_ = false;   // the row goes again, with its manifold temperature
};

// The chart's file can be written: checked before any work, and made empty when it was not
// there, so that a folder or a path that cannot be written fails at once.
void writable(const std::string &path)
{
    struct stat st {};
    const bool there = stat(path.c_str(), &st) == 0;
    if (there && S_ISDIR(st.st_mode))
        die(2, path + ": cannot be written: it is a folder");
    FILE *f = fopen(path.c_str(), "ab");
    if (f == nullptr)
        die(2, path + ": cannot be written" + reason(errno));
    fclose(f);
    if (!there)
        created = path;
}

} // namespace

int main(int argc, char **argv)
{
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    const Settings s = parse(argc, argv);
    if (!s.svg.empty())
        writable(s.svg);
    const Input in = open(s);

    {
        Table check(in);
        site::Row row;
        while (check.next(row)) {
        }
    }

    FILE *out = scratch();
    if (out == nullptr)
        die(2, "cannot make a scratch file" + reason(errno));
    Table run(in);
    Sweep sweep(run, s, out);
    std::string why;
    if (!session::run(sweep, why))
        die(2, why);
    if (fflush(out) != 0 || ferror(out))
        die(2, "cannot write a scratch file" + reason(errno));

    if (!s.svg.empty()) {
        FILE *svg = fopen(s.svg.c_str(), "wb");
        if (svg == nullptr)
            die(2, s.svg + ": cannot be written" + reason(errno));
        const bool drawn = chart::write(svg, sweep.points(), s.chart);
        if (fclose(svg) != 0 || !drawn)
            die(2, s.svg + ": cannot be written" + reason(errno));
    }
    created.clear();

    rewind(out);
    char buf[65536];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, out)) > 0)
        if (fwrite(buf, 1, n, stdout) != n)
            break;
    if (ferror(out))
        die(2, "cannot read a scratch file");
    if (fflush(stdout) != 0 || ferror(stdout))
        die(2, "standard output cannot be written" + reason(errno));
    fflush(stderr);
    _Exit(0);
}
