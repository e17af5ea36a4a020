// The run's files: the scratch file the result is held in, the table's file opened, the outputs
// opened, and the result copied out when all has gone through.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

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
        in.file = stdin;
    }
    struct stat st {};
    if (fstat(fileno(in.file), &st) != 0 || S_ISDIR(st.st_mode))
        return fail(f, 2, in.unreadable);
    return true;
}

bool openoutputs(const Settings &s, Outputs &o, cli::Error &f)
{
    const auto open = [&f](cli::Output &file, const std::string &path) {
        f = file.open(path);
        return !f;
    };
    return open(o.csv, s.output.empty() ? "-" : s.output) && (!s.drawing || open(o.svg, s.svg)) &&
           (!s.rpmdrawing || open(o.rpm, s.svgrpm)) && (!s.paging || open(o.html, s.html));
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
    for (cli::Output *file : {&o.csv, &o.svg, &o.rpm, &o.html})
        if (file->isopen()) {
            f = file->commit();
            if (f)
                return false;
        }
    return true;
}

} // namespace sweep
