// A chart's file: written beside its place under a name of its own, and renamed into place
// only when the whole run has gone through.
#include "chart.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif
#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace chart {

namespace {

std::string reason(int err) { return err ? std::string(": ") + std::strerror(err) : ""; }

} // namespace

bool File::open(const std::string &path, std::string &why)
{
    abandon();
    const std::string shown = path.empty() ? "\"\"" : path;
    struct stat st {};
    const bool there = stat(path.c_str(), &st) == 0;
    if (there && S_ISDIR(st.st_mode)) {
        why = shown + ": cannot be written: it is a folder";
        return false;
    }
    if (path.empty() || path.back() == '/' || path.back() == '\\') {
        why = shown + ": cannot be written" + reason(path.empty() ? ENOENT : EISDIR);
        return false;
    }
    // A file that is there must take writing (it is opened to append, which leaves it as it
    // is); the temporary file beside it shows that its folder does.
    if (there) {
        FILE *f = std::fopen(path.c_str(), "ab");
        if (f == nullptr) {
            why = shown + ": cannot be written" + reason(errno);
            return false;
        }
        std::fclose(f);
    }
    // Through a symbolic link to the file it names, so that the link stays.
    std::string target = path;
#ifndef _WIN32
    struct stat link {};
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char *real = realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
#endif
    for (int k = 0;; ++k) {
        tmpname_ = target + "." + std::to_string(getpid()) + "-" + std::to_string(k) + ".tmp";
        const int fd = ::open(tmpname_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0666);
        if (fd >= 0) {
#ifndef _WIN32
            if (there) // the file that is replaced keeps its permissions
                (void)fchmod(fd, st.st_mode & 07777);
#endif
            tmp_ = fdopen(fd, "wb");
            if (tmp_ == nullptr) {
                ::close(fd);
                std::remove(tmpname_.c_str());
                break;
            }
            path_ = target;
            shown_ = shown;
            return true;
        }
        if (errno != EEXIST || k == 100)
            break;
    }
    why = shown + ": cannot be written" + reason(errno);
    tmpname_.clear();
    return false;
}

bool File::commit(std::string &why)
{
    const bool closed = tmp_ != nullptr && std::fclose(tmp_) == 0;
    const int err = errno;
    tmp_ = nullptr;
    if (!closed) {
        why = shown_ + ": cannot be written" + reason(err);
        abandon();
        return false;
    }
#ifdef _WIN32
    errno = 0; // MoveFileEx tells its reason by GetLastError, not errno
    const bool moved = MoveFileExA(tmpname_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    const bool moved = std::rename(tmpname_.c_str(), path_.c_str()) == 0;
#endif
    if (!moved) {
        why = shown_ + ": cannot be written" + reason(errno);
        abandon();
        return false;
    }
    tmpname_.clear();
    return true;
}

void File::abandon()
{
    if (tmp_ != nullptr)
        std::fclose(tmp_);
    tmp_ = nullptr;
    if (!tmpname_.empty())
        std::remove(tmpname_.c_str());
    tmpname_.clear();
}

} // namespace chart
