// Messages about files, and the standard descriptors.
#include "cli/files.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace cli {

namespace {

std::string told(const std::string &file, const char *what, int err)
{
    return (file.empty() ? std::string("\"\"") : file) + ": cannot " + what + ": " +
           strerror(err != 0 ? err : EIO);
}

} // namespace

std::string cannotread(const std::string &file, int err) { return told(file, "read", err); }
std::string cannotwrite(const std::string &file, int err) { return told(file, "write", err); }
Error readerror(const std::string &file, int err) { return Error{2, cannotread(file, err)}; }
Error writeerror(const std::string &file, int err) { return Error{2, cannotwrite(file, err)}; }

Error standard(bool readsinput, bool writesoutput)
{
    bool closed[3] = {false, false, false};
#ifndef _WIN32
    // In order, so that the null device opened for one takes that one's number.
    for (int fd = 0; fd < 3; ++fd) {
        // Only EBADF means the descriptor is closed; after another failure it is left as it is.
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Remembered here because the descriptor looks open once the null device stands in for it.
        closed[fd] = true;
        const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null == -1)
            return fd == 0 ? readerror("/dev/null", errno) : writeerror("/dev/null", errno);
        // open() gives the lowest free number, which is normally fd itself, as the lower ones are
        // filled by then. Otherwise the device is moved to fd and the spare descriptor closed.
        if (null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
#endif
    // Judged after the loop, so that standard error is already in place when the caller prints the
    // message.
    if (closed[0] && readsinput)
        return readerror("standard input", EBADF);
    if (closed[1] && writesoutput)
        return writeerror("standard output", EBADF);
    return Error{};
}

} // namespace cli
