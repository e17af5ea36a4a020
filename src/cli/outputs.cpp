// The one writer of the companions' outputs: the run's files told apart before any is read, a
// regular file written beside its place and renamed in, anything else written into, standard
// output held until the run has gone through and then waited for.
#include "cli/outputs.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <climits>
#include <poll.h>
#include <unistd.h>
#endif

#include "cli/files.h"
#include "cli/paths.h"

namespace cli {

struct Output::Sink {
    int fd = -1;
    bool own = false; // closing the stream closes fd
    int err = 0;      // the errno of the first write or close that failed
};

namespace {

const char *const kStandardOutput = "standard output";

// ---- Waiting for a descriptor that does not wait (O_NONBLOCK) -------------------------------

#ifndef _WIN32
// Until fd takes (POLLOUT) or gives (POLLIN) more; false when it cannot be waited for.
bool waitfor(int fd, short events)
{
    struct pollfd p = {fd, events, 0};
    return poll(&p, 1, -1) >= 0 || errno == EINTR;
}

// All of s to fd: 0, or the errno of the write that failed.
int writeall(int fd, const char *s, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, s, n);
        if (w > 0) {
            s += w;
            n -= static_cast<size_t>(w);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitfor(fd, POLLOUT))
                return errno;
        } else {
            return w < 0 ? errno : EIO;
        }
    }
    return 0;
}
#endif

#ifdef __linux__
// The stream's bytes to its descriptor, every one or the error kept.
ssize_t sinkwrite(void *cookie, const char *buf, size_t n)
{
    auto *s = static_cast<Output::Sink *>(cookie);
    if (s->err != 0)
        return 0;
    s->err = writeall(s->fd, buf, n);
    return s->err == 0 ? static_cast<ssize_t>(n) : 0;
}

int sinkclose(void *cookie)
{
    auto *s = static_cast<Output::Sink *>(cookie);
    if (s->own && ::close(s->fd) != 0 && s->err == 0)
        s->err = errno;
    s->fd = -1;
    return s->err == 0 ? 0 : -1;
}

ssize_t sourceread(void *, char *buf, size_t n)
{
    for (;;) {
        const ssize_t r = ::read(STDIN_FILENO, buf, n);
        if (r >= 0)
            return r;
        if (errno == EINTR)
            continue;
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitfor(STDIN_FILENO, POLLIN))
            return -1;
    }
}
#endif

// ---- The scratch files a terminating signal removes ----------------------------------------

constexpr int kSlots = 16;
std::atomic<const char *> slots[kSlots];

#ifndef _WIN32
const int kEnding[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGXFSZ};

void removescratch(int sig)
{
    for (std::atomic<const char *> &slot : slots) {
        const char *name = slot.load();
        if (name != nullptr)
            ::unlink(name);
    }
    raise(sig); // the default again (SA_RESETHAND), at once (SA_NODEFER): dies by it
}

// The handler, once, on each ending signal the run was not started ignoring (as by nohup).
void handlesignals()
{
    static bool handled = false;
    if (handled)
        return;
    handled = true;
    for (const int sig : kEnding) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL)
            continue;
        struct sigaction sa {};
        sa.sa_handler = removescratch;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(sig, &sa, nullptr);
    }
}

// The ending signals held off while a scratch file is made and entered in the table.
struct Held {
    sigset_t old;
    Held()
    {
        sigset_t set;
        sigemptyset(&set);
        for (const int sig : kEnding)
            sigaddset(&set, sig);
        sigprocmask(SIG_BLOCK, &set, &old);
    }
    ~Held() { sigprocmask(SIG_SETMASK, &old, nullptr); }
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;
};
#else
void handlesignals() {}
struct Held {
    Held() {} // no signal to hold off
};
#endif

int enter(const char *name)
{
    handlesignals();
    for (int i = 0; i < kSlots; ++i) {
        const char *none = nullptr;
        if (slots[i].compare_exchange_strong(none, name))
            return i;
    }
    return -1;
}

void leave(int &slot)
{
    if (slot >= 0)
        slots[slot].store(nullptr);
    slot = -1;
}

// ---- Paths ----------------------------------------------------------------------------------

// path with the symlinks of its last part followed (a loop stays one, for open to tell).
std::string followed(const std::string &path)
{
    std::string t = path;
#ifndef _WIN32
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(t.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return t;
        std::vector<char> buf(static_cast<size_t>(st.st_size > PATH_MAX ? st.st_size : PATH_MAX) +
                              1);
        const ssize_t n = readlink(t.c_str(), buf.data(), buf.size());
        if (n < 0)
            return t;
        std::string link(buf.data(), static_cast<size_t>(n));
        const size_t slash = t.rfind('/');
        if (link[0] != '/' && slash != std::string::npos)
            link.insert(0, t, 0, slash + 1);
        t = link;
    }
#endif
    return t;
}

// What a file is, to tell two paths to it.
struct Id {
    bool there = false;   // it is there
    bool regular = false; // a regular file
    unsigned long long device = 0, inode = 0;
    std::string place; // not there: the folder's full path and the name, to tell new paths
};

#ifdef _WIN32
bool isdevice(const std::string &path)
{
    size_t start = path.find_last_of("/\\:");
    start = start == std::string::npos ? 0 : start + 1;
    std::string base = path.substr(start, path.find('.', start) - start);
    for (char &c : base)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    while (!base.empty() && (base.back() == ' '))
        base.pop_back();
    if (base == "NUL" || base == "CON" || base == "PRN" || base == "AUX")
        return true;
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
           base[3] >= '1' && base[3] <= '9';
}
#endif

Id identify(const std::string &path)
{
    Id id;
#ifdef _WIN32
    if (isdevice(path))
        return id; // no file: nothing to tell apart
    HANDLE h = CreateFileW(widename(path).c_str(), 0,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info;
        if (GetFileInformationByHandle(h, &info)) {
            id.there = true;
            id.regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                         GetFileType(h) == FILE_TYPE_DISK;
            id.device = info.dwVolumeSerialNumber;
            id.inode =
                (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        }
        CloseHandle(h);
    }
    if (!id.there) {
        wchar_t full[MAX_PATH + 1];
        if (_wfullpath(full, widename(path).c_str(), MAX_PATH + 1) != nullptr) {
            id.place = utf8name(full);
            for (char &c : id.place)
                c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
    }
#else
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        id.there = true;
        id.regular = S_ISREG(st.st_mode);
        id.device = static_cast<unsigned long long>(st.st_dev);
        id.inode = static_cast<unsigned long long>(st.st_ino);
        return id;
    }
    const std::string target = followed(path);
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    char *full = realpath(folder.c_str(), nullptr);
    if (full != nullptr) {
        id.place =
            std::string(full) + "/" + target.substr(slash == std::string::npos ? 0 : slash + 1);
        free(full);
    }
#endif
    return id;
}

bool same(const Id &a, const Id &b)
{
    if (a.there && b.there)
        return a.regular && b.regular && a.device == b.device && a.inode == b.inode;
    return !a.there && !b.there && !a.place.empty() && a.place == b.place;
}

// The files of a folder that a map takes from it: its .csv and .txt files, not hidden ones.
std::vector<std::string> mapfiles(const std::string &folder)
{
    std::vector<std::string> files;
    std::vector<std::string> names;
    if (!listfolder(folder, names))
        return files;
    const std::string base = folder.back() == '/' || folder.back() == '\\' ? folder : folder + "/";
    for (const std::string &listed : names) {
        std::string name;
        for (const char *c = listed.c_str(); *c != '\0'; ++c)
            if (*c != ' ' && *c != '\t')
                name.push_back(*c >= 'A' && *c <= 'Z' ? static_cast<char>(*c - 'A' + 'a') : *c);
        const auto ends = [&name](const char *tail) {
            const size_t n = strlen(tail);
            return name.size() > n && name.compare(name.size() - n, n, tail) == 0;
        };
        if (listed[0] != '.' && (ends(".csv") || ends(".txt")))
            files.push_back(base + listed);
    }
    return files;
}

struct Known {
    Id id;
    std::string said; // "the table x.csv", "--svg c.svg"
};

std::string told(const Named &n)
{
    return n.path == "-" ? std::string("standard input") : n.what + " " + n.path;
}

} // namespace

Error distinct(const std::vector<Named> &inputs, const std::vector<Named> &outputs)
{
    std::vector<Known> known;
    for (const Named &in : inputs) {
        Id id;
        if (in.path == "-") {
#ifndef _WIN32
            struct stat st {};
            if (fstat(STDIN_FILENO, &st) == 0) {
                id.there = true;
                id.regular = S_ISREG(st.st_mode);
                id.device = static_cast<unsigned long long>(st.st_dev);
                id.inode = static_cast<unsigned long long>(st.st_ino);
            }
#endif
        } else if (!in.path.empty()) {
            id = identify(in.path);
        }
        if (id.there && !id.regular) {
            for (const std::string &file : mapfiles(in.path)) // a folder's map files
                known.push_back({identify(file), in.what + " " + file});
            continue;
        }
        if (id.there)
            known.push_back({id, told(in)});
    }
    const size_t ins = known.size();
    for (const Named &out : outputs) {
        if (out.path == "-" || out.path.empty())
            continue;
        const Id id = identify(out.path);
        for (size_t i = 0; i < known.size(); ++i)
            if (same(id, known[i].id))
                return Error{64, out.what + " " + out.path + " is the same file as " +
                                     known[i].said +
                                     (i < ins ? ": an output cannot replace an input"
                                              : ": two outputs cannot share a file")};
        known.push_back({id, out.what + " " + out.path});
    }
    return Error{};
}

// ---- The writer -----------------------------------------------------------------------------

FILE *scratch()
{
#ifdef _WIN32
    // tmpfile() here makes its file at the root of the drive, where users may not write.
    wchar_t dir[MAX_PATH + 1], name[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, dir);
    if (n == 0 || n > MAX_PATH || GetTempFileNameW(dir, L"tcs", 0, name) == 0)
        return nullptr;
    return _wfopen(name, L"w+bTD");
#else
    return tmpfile();
#endif
}

FILE *standardinput()
{
#ifdef __linux__
    FILE *f = fopencookie(nullptr, "r", {sourceread, nullptr, nullptr, nullptr});
    return f != nullptr ? f : stdin;
#else
    return stdin;
#endif
}

int putout(const char *s, size_t n)
{
#ifdef _WIN32
    errno = 0;
    if (fwrite(s, 1, n, stdout) == n && fflush(stdout) == 0)
        return 0;
    return errno != 0 ? errno : EIO;
#else
    if (fflush(stdout) != 0) // nothing should be waiting there; if it is, it goes first
        return errno != 0 ? errno : EIO;
    return writeall(STDOUT_FILENO, s, n);
#endif
}

namespace {

// The stream over fd, which it closes; nullptr with errno set when there is none.
FILE *streamon(int fd, Output::Sink &sink)
{
    sink.fd = fd;
    sink.own = true;
    sink.err = 0;
#ifdef __linux__
    FILE *f = fopencookie(&sink, "w", {nullptr, sinkwrite, nullptr, sinkclose});
#elif defined(_WIN32)
    FILE *f = _fdopen(fd, "wb");
#else
    FILE *f = fdopen(fd, "wb");
#endif
    if (f == nullptr) {
        const int err = errno;
#ifdef _WIN32
        _close(fd);
#else
        ::close(fd);
#endif
        errno = err;
    }
    return f;
}

} // namespace

Output::Output() : sink_(std::make_unique<Sink>()) {}

Output::~Output() { discard(); }

Error Output::failure() const
{
    const int err = sink_->err != 0 ? sink_->err : errno;
    return writeerror(path_ == "-" ? kStandardOutput : path_, err);
}

Error Output::open(const std::string &path)
{
    discard();
    path_ = path;
    target_.clear();
    copyin_ = false;
    finished_ = false;
    *sink_ = Sink();
    if (path == "-") { // held until the run has gone through
        file_ = scratch();
        return file_ != nullptr
                   ? Error{}
                   : Error{2, "cannot make a scratch file: " + std::string(strerror(errno))};
    }
    if (path.empty())
        return writeerror(path, ENOENT);
    target_ = followed(path);
#ifdef _WIN32
    constexpr int kWrite = _O_WRONLY | _O_BINARY;
    constexpr int kNew = _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY;
    const auto openfd = [](const std::string &p, int flags, int mode) {
        return cli::openfd(p, flags, mode);
    };
    const auto closefd = [](int fd) { return _close(fd); };
    const int pid = _getpid();
    if (isdevice(target_)) {
        const int fd = openfd(target_, kWrite, 0);
        if (fd == -1)
            return writeerror(path_, errno);
        file_ = streamon(fd, *sink_);
        return file_ != nullptr ? Error{} : writeerror(path_, errno);
    }
#else
    constexpr int kWrite = O_WRONLY | O_NOCTTY;
    constexpr int kNew = O_WRONLY | O_CREAT | O_EXCL;
    const auto openfd = [](const std::string &p, int flags, int mode) {
        return ::open(p.c_str(), flags, mode);
    };
    const auto closefd = [](int fd) { return ::close(fd); };
    const int pid = static_cast<int>(getpid());
#endif
    struct stat st {};
    const bool there = statpath(target_, st) == 0;
    if (!there && errno != ENOENT)
        return writeerror(path_, errno);
    if (there && S_ISDIR(st.st_mode))
        return writeerror(path_, EISDIR);
    if (there && !S_ISREG(st.st_mode)) { // a device, a FIFO: written into as it is
        const int fd = openfd(target_, kWrite, 0);
        if (fd == -1)
            return writeerror(path_, errno);
        file_ = streamon(fd, *sink_);
        return file_ != nullptr ? Error{} : writeerror(path_, errno);
    }
    if (there) { // it must take writing: opened to append, it stays as it is
        const int fd = openfd(target_, kWrite | O_APPEND, 0);
        if (fd == -1)
            return writeerror(path_, errno);
        closefd(fd);
    }
    if (there && st.st_nlink > 1) { // every name keeps the file: copied into it at the end
        file_ = scratch();
        copyin_ = true;
        return file_ != nullptr ? Error{} : writeerror(path_, errno);
    }
    // A name of this process's own beside the file; another run's leftover is passed over.
    for (int k = 0; k < 100; ++k) {
        temp_ = target_ + ".tmp-" + std::to_string(pid) + "-" + std::to_string(k);
        int fd = -1;
        {
            [[maybe_unused]] const Held
                held; // a signal now finds the file in the table, or no file
            fd = openfd(temp_, kNew, there ? 0600 : 0666);
            if (fd != -1)
                slot_ = enter(temp_.c_str());
        }
        if (fd == -1 && errno == EEXIST)
            continue;
        if (fd == -1)
            break;
#ifndef _WIN32
        if (there) { // the old file's owner and group where the process may, then its mode
            const bool owned = fchown(fd, st.st_uid, st.st_gid) == 0 ||
                               fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0;
            const bool moded = fchmod(fd, st.st_mode & 07777) == 0;
            static_cast<void>(owned);
            static_cast<void>(moded);
        }
#endif
        file_ = streamon(fd, *sink_);
        if (file_ != nullptr)
            return Error{};
        const int err = errno;
        discard();
        return writeerror(path_, err);
    }
    const int err = errno;
    temp_.clear();
    if (there && err == EACCES) { // a file that takes writing in a folder that takes no file
        file_ = scratch();
        copyin_ = true;
        return file_ != nullptr ? Error{} : writeerror(path_, errno);
    }
    return writeerror(path_, err);
}

Error Output::finish()
{
    const std::string name = path_ == "-" ? kStandardOutput : path_;
    if (finished_)
        return Error{};
    if (file_ == nullptr)
        return writeerror(name, EBADF);
    const bool flushed = fflush(file_) == 0 && !ferror(file_);
    int err = sink_->err != 0 ? sink_->err : errno;
    if (!flushed) {
        discard();
        return writeerror(name, err);
    }
    if (path_ == "-") { // the held bytes to standard output
        rewind(file_);
        char buf[65536];
        size_t n = 0;
        err = 0;
        while (err == 0 && (n = fread(buf, 1, sizeof buf, file_)) > 0)
            err = putout(buf, n);
        if (err == 0 && ferror(file_))
            err = errno != 0 ? errno : EIO;
        discard();
        finished_ = err == 0;
        return err == 0 ? Error{} : writeerror(name, err);
    }
    if (!copyin_) { // the scratch file beside it, or the device, closed
        const bool closed = fclose(file_) == 0;
        file_ = nullptr;
        if (!closed) {
            err = sink_->err != 0 ? sink_->err : errno;
            discard();
            return writeerror(name, err);
        }
    }
    finished_ = true;
    return Error{};
}

Error Output::commit()
{
    const std::string name = path_ == "-" ? kStandardOutput : path_;
    Error e = finish();
    if (e || path_ == "-" || (temp_.empty() && !copyin_))
        return e;
    int err = 0;
    if (copyin_) { // the held bytes into the file of many names
        rewind(file_);
#ifdef _WIN32
        const int fd = cli::openfd(target_, _O_WRONLY | _O_TRUNC | _O_BINARY);
#else
        const int fd = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY);
#endif
        err = fd == -1 ? errno : 0;
        char buf[65536];
        size_t n = 0;
        while (err == 0 && (n = fread(buf, 1, sizeof buf, file_)) > 0) {
#ifdef _WIN32
            err = _write(fd, buf, static_cast<unsigned>(n)) == static_cast<int>(n)
                      ? 0
                      : (errno != 0 ? errno : EIO);
#else
            err = writeall(fd, buf, n);
#endif
        }
        if (err == 0 && ferror(file_))
            err = errno != 0 ? errno : EIO;
#ifdef _WIN32
        if (fd != -1 && _close(fd) != 0 && err == 0)
#else
        if (fd != -1 && ::close(fd) != 0 && err == 0)
#endif
            err = errno;
        discard();
        return err == 0 ? Error{} : writeerror(name, err);
    }
#ifdef _WIN32
    const bool moved = MoveFileExW(widename(temp_).c_str(), widename(target_).c_str(),
                                   MOVEFILE_REPLACE_EXISTING) != 0;
    err = moved ? 0 : (GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO);
#else
    const bool moved = rename(temp_.c_str(), target_.c_str()) == 0;
    err = errno;
#endif
    if (!moved) {
        discard();
        return writeerror(name, err);
    }
    leave(slot_);
    temp_.clear();
    return Error{};
}

void Output::discard()
{
    if (file_ != nullptr)
        fclose(file_);
    file_ = nullptr;
    if (!temp_.empty())
        removepath(temp_);
    leave(slot_);
    temp_.clear();
}

} // namespace cli
