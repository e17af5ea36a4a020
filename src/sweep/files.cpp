// The run's files: the scratch file the result is held in, the table's file opened, the outputs
// opened, and the result copied out when all has gone through.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include "cli/files.h"
#include "cli/outputs.h"
#include "cli/paths.h"
#include "sweep/sweep.h"

namespace sweep {

std::string reason(int err) { return err ? std::string(": ") + strerror(err) : std::string(); }

bool fail(cli::Error &f, int status, const std::string &message)
{
    f = {status, message};
    return false;
}

FILE *scratch() { return cli::scratch(); }

bool openinput(const std::string &input, Input &in, cli::Error &f)
{
    const bool named = !input.empty() && input != "-";
    in.unreadable = named ? input + ": cannot be read" : "standard input cannot be read";
    in.name = named ? input : "standard input";
    if (named) {
        in.file = cli::openfile(input, "rb");
        if (in.file == nullptr)
            return fail(f, 2, in.unreadable + reason(errno));
    } else {
#ifdef _WIN32
        _setmode(_fileno(stdin), _O_BINARY);
#endif
    }
    struct stat st {};
    if (fstat(named ? fileno(in.file) : 0, &st) != 0 || S_ISDIR(st.st_mode))
        return fail(f, 2, in.unreadable);
    if (!named) // one that does not wait for its writer (O_NONBLOCK) is waited for
        in.file = cli::standardinput();
    return true;
}

bool openoutputs(const Settings &s, Outputs &o, cli::Error &f)
{
    // No output may be a file the run reads, nor another output: told before anything is read.
    std::vector<cli::Named> ins, outs;
    for (const std::string &t : s.inputs)
        ins.push_back({"the table", t});
    for (const std::string &m : s.maps)
        ins.push_back({"--map", m});
    for (const Settings::Candidate &c : s.candidates)
        ins.push_back({"--candidate", c.file});
    if (!s.underlay.empty())
        ins.push_back({"--underlay", s.underlay});
    if (!s.output.empty())
        outs.push_back({"--output", s.output});
    if (s.drawing)
        outs.push_back({"--svg", s.svg});
    if (s.rpmdrawing)
        outs.push_back({"--svg-rpm", s.svgrpm});
    if (s.paging)
        outs.push_back({"--html", s.html});
    if (!s.savemap.empty())
        outs.push_back({"--save-map", s.savemap});
    f = cli::distinct(ins, outs);
    if (f)
        return false;
    const auto open = [&f](cli::Output &file, const std::string &path) {
        f = file.open(path);
        return !f;
    };
    return open(o.csv, s.output.empty() ? "-" : s.output) && (!s.drawing || open(o.svg, s.svg)) &&
           (!s.rpmdrawing || open(o.rpm, s.svgrpm)) && (!s.paging || open(o.html, s.html)) &&
           (s.savemap.empty() || open(o.map, s.savemap));
}

bool copyout(FILE *out, cli::Output &csv, cli::Error &f)
{
    rewind(out);
    char buf[65536];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, out)) > 0)
        if (fwrite(buf, 1, n, csv.file()) != n) {
            f = csv.failure();
            return false;
        }
    return !ferror(out) || fail(f, 2, "cannot read a scratch file");
}

bool commit(Outputs &o, cli::Error &f)
{
    // Every one written out before any is put in place, standard output last: a full disk,
    // device or standard output fails the run with every file as it was, and standard output
    // has nothing of a run that failed.
    const std::initializer_list<cli::Output *> all = {&o.csv, &o.svg, &o.rpm, &o.html, &o.map};
    for (const int step : {0, 1, 2})
        for (cli::Output *file : all)
            if (file->isopen() && (step == 2 || file->standard() == (step == 1))) {
                f = step == 2 ? file->commit() : file->finish();
                if (f)
                    return false;
            }
    return true;
}

} // namespace sweep
