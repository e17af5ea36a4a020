// Messages about files, the standard descriptors, and a file replaced only on success.
#include "cli/files.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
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
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        closed[fd] = true;
        const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null == -1)
            return fd == 0 ? readerror("/dev/null", errno) : writeerror("/dev/null", errno);
        if (null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
#endif
    if (closed[0] && readsinput)
        return readerror("standard input", EBADF);
    if (closed[1] && writesoutput)
        return writeerror("standard output", EBADF);
    return Error{};
}

Replacement::~Replacement() { discard(); }

Error Replacement::open(const std::string &path)
{
    discard();
    path_ = path;
    if (path.empty())
        return writeerror(path, ENOENT);
#ifdef _WIN32
    const int pid = _getpid();
    constexpr int kFlags = _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY;
    constexpr int kMode = _S_IREAD | _S_IWRITE;
#else
    const int pid = static_cast<int>(getpid());
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL;
    constexpr int kMode = 0666;
#endif
    // A name of this process's own beside the file; another run's leftover is passed over.
    for (int k = 0; k < 100; ++k) {
        temp_ = path + ".tmp-" + std::to_string(pid) + "-" + std::to_string(k);
#ifdef _WIN32
        const int fd = _open(temp_.c_str(), kFlags, kMode);
#else
        const int fd = ::open(temp_.c_str(), kFlags, kMode);
#endif
        if (fd == -1 && errno == EEXIST)
            continue;
        if (fd == -1)
            break;
#ifdef _WIN32
        file_ = _fdopen(fd, "wb");
#else
        file_ = fdopen(fd, "wb");
#endif
        if (file_ != nullptr)
            return Error{};
        const int err = errno;
#ifdef _WIN32
        _close(fd);
#else
        close(fd);
#endif
        remove(temp_.c_str());
        temp_.clear();
        return writeerror(path, err);
    }
    const int err = errno;
    temp_.clear();
    return writeerror(path, err);
}

Error Replacement::commit()
{
    if (file_ == nullptr)
        return writeerror(path_, EBADF);
    errno = 0;
    const bool flushed = fflush(file_) == 0 && !ferror(file_);
    int err = errno;
    const bool closed = fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed || !closed) {
        err = err != 0 ? err : errno;
        discard();
        return writeerror(path_, err);
    }
#ifdef _WIN32
    const bool moved = MoveFileExA(temp_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    err = moved ? 0 : (GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO);
#else
    const bool moved = rename(temp_.c_str(), path_.c_str()) == 0;
    err = errno;
#endif
    if (!moved) {
        discard();
        return writeerror(path_, err);
    }
    temp_.clear();
    return Error{};
}

void Replacement::discard()
{
    if (file_ != nullptr)
        fclose(file_);
    file_ = nullptr;
    if (!temp_.empty())
        remove(temp_.c_str());
    temp_.clear();
}

} // namespace cli
