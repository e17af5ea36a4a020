// The calculator's own dialogue, driven from memory: each point's replies are handed over at
// the wait they answer, and each report is read back from the output as it was printed.
#include "session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "console.h"
#include "turbocalc.h"

namespace session {

namespace {

const char *const kQuit = "\nWould you like to quit (Q) or Edit (E) the inputs?";
const char *const kFirst = "1. Ambient Temperature, deg F:";

struct Ended {
    int status;
};

[[noreturn]] void ended(int status) { throw Ended{status}; }

struct Run {
    Driver *driver = nullptr;
    bool first = true;             // no point given yet
    bool fresh = true;             // the calculator's run has asked nothing yet
    bool restart = false;          // the quit key ends this run, and a fresh one follows
    Point was;                     // the point the calculator holds now
    std::deque<std::string> steps; // the passes still to come for the point being reported
    bool pointopen = false;        // a point's passes were handed over and its report is owed
    std::string replies;           // handed over, not yet taken by the calculator
    size_t taken = 0;
    bool ending = false; // the quit key is handed over
    bool wrong = false;  // the dialogue went otherwise than planned
    std::string tail;    // the output since the last line end
    Report report;       // the report being read
    int fields = 0;      // its lines read so far
    int reports = 0;     // complete reports since the last point was given
};

// The cells of a report line after its label: the text between the tabs.
void cells(const std::string &line, size_t from, std::string *to[], int n)
{
    size_t at = from;
    for (int k = 0; k < n; ++k) {
        while (at < line.size() && line[at] == '\t')
            ++at;
        const size_t end = line.find('\t', at);
        *to[k] = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? line.size() : end;
    }
}

bool starts(const std::string &s, const char *prefix, size_t &after)
{
    const size_t n = strlen(prefix);
    if (s.compare(0, n, prefix) != 0)
        return false;
    after = n;
    return true;
}

// One whole line of the calculator's output.
void line(Run &r, const std::string &s)
{
    Report &p = r.report;
    size_t at = 0;
    // Every report line starts with one of these; most of the output (echoes, the edit list)
    // is passed over here.
    if (s.empty() || strchr("PTDFMCEV", s[0]) == nullptr)
        return;
    if (starts(s, "Pressure, psig:", at)) {
        std::string *to[] = {&p.presin, &p.presout, &p.presman};
        cells(s, at, to, 3);
        r.fields = 1;
    } else if (starts(s, "Temperature, deg F:", at)) {
        std::string *to[] = {&p.tempin, &p.tempout, &p.tempman};
        cells(s, at, to, 3);
        ++r.fields;
    } else if (starts(s, "Density, lb/ft3:", at)) {
        std::string *to[] = {&p.densityin, &p.densityout, &p.densityman};
        cells(s, at, to, 3);
        ++r.fields;
    } else if (starts(s, "Flow, ACFM:", at)) {
        std::string *to[] = {&p.flowin, &p.flowout, &p.flowman};
        cells(s, at, to, 3);
        ++r.fields;
    } else if (starts(s, "Mass Flow, lb/min: ", at)) {
        p.massflow = s.substr(at);
        ++r.fields;
    } else if (starts(s, "Compression Ratio : ", at)) {
        p.compratio = s.substr(at);
        ++r.fields;
    } else if (starts(s, "Compression Efficiency, pct: ", at)) {
        p.compreff = s.substr(at);
        ++r.fields;
    } else if (starts(s, "Corrected Flow, lb/min: ", at)) {
        p.corrflow = s.substr(at);
        ++r.fields;
    } else if (starts(s, "Displacement, cid: ", at)) {
        p.cid = s.substr(at);
        ++r.fields;
    } else if (starts(s, "Engine Speed, rpm: ", at)) {
        p.rpm = s.substr(at);
        ++r.fields;
    } else if (starts(s, "Volumetric Efficiency, pct: ", at)) {
        p.voleff = s.substr(at);
        if (++r.fields == 11)
            ++r.reports;
        r.fields = 0;
    }
}

void sink(const char *s, size_t n, void *ctx)
{
    Run &r = *static_cast<Run *>(ctx);
    const char *end = s + n;
    while (s < end) {
        const char *nl = static_cast<const char *>(memchr(s, '\n', static_cast<size_t>(end - s)));
        if (nl == nullptr) {
            r.tail.append(s, end);
            return;
        }
        r.tail.append(s, nl);
        line(r, r.tail);
        r.tail.clear();
        s = nl + 1;
    }
}

// Whether the calculator waits at prompt: the line it is on ends with it (a prompt that
// starts with a line end is that line whole).
bool waitingat(const Run &r, const char *prompt)
{
    if (prompt[0] == '\n')
        return r.tail == prompt + 1;
    const size_t n = strlen(prompt);
    return r.tail.size() >= n && r.tail.compare(r.tail.size() - n, n, prompt) == 0;
}

// The replies that take the calculator from point was to point p: one pass for each line that
// changed; or, when more than one changed, a first pass of a fresh run, which costs less than
// a report for each of them and gives the same figures (every figure follows from the inputs
// as they stand).
void plan(Run &r, const Point &p)
{
    std::string cooled = p.cooled.empty() ? "n\n" : "y\n" + p.cooled + "\n";
    if (!r.fresh) {
        for (size_t k = 0; k < p.line.size(); ++k)
            if (p.line[k] != r.was.line[k])
                r.steps.push_back("e\n" + std::to_string(k + 1) + "\n" + p.line[k] + "\n");
        if (p.cooled != r.was.cooled)
            r.steps.push_back("e\n9\n" + cooled);
        if (r.steps.empty())
            r.steps.push_back("e\n0\n"); // the same point: reported again
    }
    if (r.fresh || r.steps.size() > 1) {
        r.steps.clear();
        std::string all;
        for (const std::string &v : p.line)
            all += v + "\n";
        r.steps.push_back(all + cooled);
        r.restart = !r.fresh;
    }
    r.first = false;
    r.was = p;
}

// The calculator waits for replies: the next pass of the point being reported, or, once its
// report is in, the next point's first pass; at the end the quit key.
size_t pull(char *buf, size_t room, void *ctx)
{
    Run &r = *static_cast<Run *>(ctx);
    if (r.taken == r.replies.size()) {
        r.replies.clear();
        r.taken = 0;
        // Each pass is handed over at the wait it answers: the first prompt, then the
        // question after each report. Any other wait means a reply was not taken as meant.
        const bool atstart = r.fresh && waitingat(r, kFirst);
        if (r.ending || (!atstart && !waitingat(r, kQuit)) ||
            (!atstart && r.pointopen && r.reports != 1)) {
            r.wrong = true;
            return 0;
        }
        if (!r.steps.empty()) {
            r.fresh = false;
            r.reports = 0;
            r.replies = r.steps.front();
            r.steps.pop_front();
        } else {
            if (r.pointopen) {
                r.pointopen = false;
                r.driver->reported(r.report);
            }
            Point p;
            if (r.driver->next(p)) {
                plan(r, p);
                r.pointopen = true;
                r.reports = 0;
                if (r.restart) {
                    r.replies = "q\n";
                } else {
                    r.fresh = false;
                    r.replies = r.steps.front();
                    r.steps.pop_front();
                }
            } else if (r.first) {
                return 0; // no point at all: nothing to run
            } else {
                r.replies = "q\n";
                r.ending = true;
            }
        }
    }
    const size_t n = std::min(room, r.replies.size() - r.taken);
    std::copy_n(r.replies.data() + r.taken, n, buf);
    r.taken += n;
    return n;
}

} // namespace

bool run(Driver &d, std::string &why)
{
    Run r;
    r.driver = &d;
    fflush(stdout);
    if (!conoutput(sink, &r)) {
        why = "cannot capture the calculator's output";
        return false;
    }
    conend(ended);
    int status = 0;
    do {
        // A fresh run of the calculator, for the first point or one that changes many lines.
        r.restart = false;
        r.fresh = true;
        r.taken = 0;
        r.replies.clear();
        conreplies(pull, &r);
        try {
            char name[] = "turbocalc";
            char *argv[] = {name, nullptr};
            status = turbocalc_main(1, argv);
        } catch (const Ended &e) {
            status = e.status;
        }
    } while (status == 0 && !r.wrong && r.restart);
    conoutput(nullptr, nullptr);
    conend(nullptr);
    if (r.first)
        return true; // no point was given
    if (r.wrong || status != 0 || !r.ending) {
        why = "the calculator's dialogue went otherwise than planned (status " +
              std::to_string(status) + ")";
        return false;
    }
    return true;
}

} // namespace session
