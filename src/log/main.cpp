// turbocalc-log: an engine's datalog into a table of operating points for turbocalc-sweep.
#include <cerrno>
#include <cstdio>
#include <string>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "cli.h"
#include "files.h"
#include "options.h"
#include "run.h"

namespace {

const char *const kMe = "turbocalc-log";

} // namespace

int main(int argc, char **argv)
{
#ifdef _WIN32
    // The same bytes as on POSIX: LF line ends, and a log's CR LF read as written.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    options::Options o;
    const cli::Result r = options::parse(argc, argv, o);
    if (r.error)
        return cli::fail(kMe, r.error);
    // Before any file is opened, so that none takes a closed standard descriptor's place.
    const cli::Error closed = cli::standard(r.answer.empty() && o.log.empty(), true);
    if (closed)
        return cli::fail(kMe, closed);
    if (!r.answer.empty())
        return cli::answer(kMe, r.answer);

    FILE *in = stdin;
    std::string name = "standard input";
    if (!o.log.empty()) {
        name = o.log;
        in = fopen(o.log.c_str(), "rb");
        if (in == nullptr)
            return cli::fail(kMe, cli::readerror(o.log, errno));
    }
    const logrun::Result res = logrun::run(o, in, name);
    if (in != stdin)
        fclose(in);
    if (res.status != 0)
        return cli::fail(kMe, cli::Error{res.status, res.error});
    for (const std::string &w : res.warnings)
        fprintf(stderr, "%s: %s\n", kMe, w.c_str());
    return cli::answer(kMe, res.table);
}
