// turbocalc-log: an engine's datalog into a table of operating points for turbocalc-sweep.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "options.h"
#include "run.h"

namespace {

const char *const kMe = "turbocalc-log";

int fail(int status, const std::string &why)
{
    fprintf(stderr, "%s: %s\n", kMe, why.c_str());
    return status;
}

// Writes text to standard output; false, with stderr told, when it cannot.
bool put(const std::string &text)
{
    errno = 0;
    if (fwrite(text.data(), 1, text.size(), stdout) == text.size() && fflush(stdout) == 0)
        return true;
    fail(2, std::string("cannot write output") + (errno != 0 ? ": " : "") +
                (errno != 0 ? strerror(errno) : ""));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
#ifdef _WIN32
    // The same bytes as on POSIX: LF line ends, and a log's CR LF read as written.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    options::Options o;
    std::string why;
    if (!options::parse(argc, argv, o, why))
        return fail(64, why);
    if (o.help)
        return put(options::usage()) ? 0 : 2;
    if (o.version)
        return put(std::string(kMe) + " " + TURBOCALC_VERSION + "\n") ? 0 : 2;

    // Every log is opened before any is read, so that a missing file is told first.
    std::vector<logrun::Input> logs;
    bool stdinused = false;
    auto closeall = [&] {
        for (const logrun::Input &l : logs)
            if (l.in != stdin)
                fclose(l.in);
    };
    if (o.logs.empty())
        o.logs.push_back("-");
    for (const std::string &name : o.logs) {
        if (name == "-") {
            if (stdinused) {
                closeall();
                return fail(64, "standard input given twice as a log");
            }
            stdinused = true;
            logs.push_back({stdin, "standard input"});
            continue;
        }
        FILE *in = fopen(name.c_str(), "rb");
        if (in == nullptr) {
            const std::string why = name + ": cannot read: " + strerror(errno);
            closeall();
            return fail(2, why);
        }
        logs.push_back({in, name});
    }
    const logrun::Result r = logrun::run(o, logs);
    closeall();
    if (r.status != 0)
        return fail(r.status, r.error);
    for (const std::string &w : r.warnings)
        fprintf(stderr, "%s: %s\n", kMe, w.c_str());
    return put(r.table) ? 0 : 2;
}
