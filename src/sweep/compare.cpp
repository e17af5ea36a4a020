// --compare: the candidates' maps read before the tables, each row judged on every one as it
// comes (in pass.cpp), and the ranking written once the tables are through.
#include <cerrno>
#include <cstdio>
#include <string>

#include "calc/floatrule.h"
#include "plan/compare.h"
#include "sweep/sweep.h"
#include "units/site.h"

namespace sweep {

bool candidates(const Settings &s, Compared &c, cli::Error &f)
{
    c.candidates.resize(s.candidates.size());
    c.all.resize(s.candidates.size());
    for (size_t i = 0; i < c.candidates.size(); ++i) {
        const Settings::Candidate &given = s.candidates[i];
        plan::Candidate &cand = c.candidates[i];
        cand.map.columns = given.columns; // before its files, as the map's own
        if (!plan::load(given.file, given.unit, given.ref, given.turbos, given.wheel, cand, f))
            return false;
        map::untaken(cand.map);
        for (const std::string &note : cand.map.notes) // what was guessed or mended
            fprintf(stderr, "%s: %s\n", kMe, note.c_str());
        c.all[i].name = cand.name;
    }
    return true;
}

void judge(Compared &c, const Worked &w)
{
    const plan::LinePoint p{widen(w.r.corrflow), widen(w.r.compratio), widen(w.in[site::kRpm])};
    for (size_t i = 0; i < c.candidates.size(); ++i)
        plan::judge(c.candidates[i], p, c.all[i]);
}

bool ranked(FILE *out, Compared &c, cli::Error &f)
{
    c.order = plan::rank(c.all);
    c.verdict = plan::verdict(c.all, c.order);
    // A choice with nothing to recommend it is told where a person running the command sees it.
    if (!c.all.empty() && !c.all[c.order.front()].holds())
        fprintf(stderr, "%s: %s\n", kMe, c.verdict.c_str());
    std::string text = "# " + c.verdict + "\n# " + plan::kRule + "\n" + plan::header() + "\n";
    for (const size_t i : c.order)
        text += plan::cells(c.all[i]) + "\n";
    if (fwrite(text.data(), 1, text.size(), out) != text.size() || fflush(out) != 0 || ferror(out))
        return fail(f, 2, "cannot write a scratch file" + reason(errno));
    return true;
}

} // namespace sweep
