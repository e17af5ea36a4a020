// turbocalc-log: engine datalogs into a table of operating points for turbocalc-sweep.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "cli/cli.h"
#include "cli/files.h"
#include "cli/outputs.h"
#include "cli/paths.h"
#include "log/options.h"
#include "log/run.h"

namespace {

const char *const kMe = "turbocalc-log";

} // namespace

int main(int argc, char **argv)
{
    cli::utf8args(argc, argv);
#ifdef _WIN32
    // The same bytes as on POSIX: LF line ends, messages too, and a log's CR LF read as written.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    options::Options o;
    const cli::Result r = options::parse(argc, argv, o);
    if (r.error)
        return cli::fail(kMe, r.error);
    if (o.logs.empty())
        o.logs.push_back("-");
    const bool readsinput = std::count(o.logs.begin(), o.logs.end(), "-") > 0;
    // Before any file is opened, so that none takes a closed standard descriptor's place.
    const cli::Error closed = cli::standard(r.answer.empty() && readsinput, true);
    if (closed)
        return cli::fail(kMe, closed);
    if (!r.answer.empty())
        return cli::answer(kMe, r.answer);
    if (std::count(o.logs.begin(), o.logs.end(), "-") > 1)
        return cli::fail(kMe, cli::usage("standard input given twice as a log"));

    // Every log is opened before any is read, so that a missing one is told first.
    std::vector<logrun::Input> logs;
    auto closeall = [&logs] {
        for (const logrun::Input &l : logs)
            if (l.in != stdin)
                fclose(l.in);
    };
    for (const std::string &name : o.logs) {
        if (name == "-") { // one that does not wait for its writer (O_NONBLOCK) is waited for
            logs.push_back({cli::standardinput(), "standard input"});
            continue;
        }
        FILE *in = cli::openfile(name, "rb");
        if (in == nullptr) {
            const cli::Error e = cli::readerror(name, errno);
            closeall();
            return cli::fail(kMe, e);
        }
        logs.push_back({in, name});
    }
    const logrun::Result res = logrun::run(o, logs);
    closeall();
    if (res.status != 0)
        return cli::fail(kMe, cli::Error{res.status, res.error});
    for (const std::string &n : res.notes)
        fprintf(stderr, "%s: %s\n", kMe, n.c_str());
    for (const std::string &w : res.warnings)
        fprintf(stderr, "%s: %s\n", kMe, w.c_str());
    return cli::answer(kMe, res.table); // waited for, when it does not wait (O_NONBLOCK)
}
