// What a chart calls a file it names: a descriptor the shell made for "<(...)" is no name a
// reader knows.
#include "chart/chart.h"

#include <cctype>
#include <string>

#ifndef _WIN32
#include <climits>
#include <unistd.h>
#endif

namespace chart {

namespace {

// The descriptor a path names ("/dev/fd/63", "/proc/self/fd/63", "/dev/stdin"), or -1.
long descriptor(const std::string &path)
{
    if (path == "-" || path == "/dev/stdin")
        return 0;
    for (const char *dir : {"/dev/fd/", "/proc/self/fd/"}) {
        const std::string d = dir;
        if (path.compare(0, d.size(), d) != 0 || path.size() == d.size() ||
            path.size() - d.size() > 9)
            continue;
        long n = 0;
        for (size_t i = d.size(); i < path.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(path[i])))
                return -1;
            n = n * 10 + (path[i] - '0');
        }
        return n;
    }
    return -1;
}

} // namespace

std::string filename(const std::string &path, const std::string &what)
{
    const long fd = descriptor(path);
    if (fd < 0)
        return path;
    std::string target;
#ifndef _WIN32
    // The file behind the descriptor, where the system says and it is one with a path.
    char buf[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
    if (n > 0)
        target.assign(buf, static_cast<size_t>(n));
#endif
    if (!target.empty() && target[0] == '/' && target.compare(0, 5, "/dev/") != 0 &&
        target.find(" (deleted)") == std::string::npos)
        return target;
    return fd == 0 ? what + " from standard input" : what + " from a pipe";
}

} // namespace chart
