// The program started in a child as the tests do, waited for, and read from outside.
#include "process.h"

#include <csignal>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a program in a forked child and collects its wait status, resource use and stderr. Program
// forks in its constructor and reaps in wait() or, failing that, in its destructor; runprogram
// joins the two, and runscript adds files for stdin and stdout. Output is read back once the child
// has been reaped, and since it goes to files rather than pipes, a long one can't fill up and
// block the child.
void execprogram()
{
    execl(TURBOCALC_BIN, TURBOCALC_BIN, static_cast<char *>(nullptr));
    // Reached only when execl fails; _exit skips the atexit handlers and stdio buffers inherited
    // from the parent.
    _exit(127);
}

int Ran::exitcode() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

Program::Program(const std::function<void()> &setup)
{
    err_ = tmpfile();
    // Fork copies unflushed stdio buffers, which the child could then write a second time.
    fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(fileno(err_), STDERR_FILENO);
        setup();
        execprogram();
    }
}

Program::~Program()
{
    // Once wait() has reaped the child, its pid may belong to another process and must not be
    // killed.
    if (!done_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (err_)
        fclose(err_);
}

Ran Program::wait()
{
    Ran r;
    struct rusage use = {};
    wait4(pid_, &r.status, 0, &use);
    done_ = true;
    r.maxrsskb = use.ru_maxrss;
    r.cpu = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
            static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    r.err = readall(fileno(err_));
    return r;
}

Ran runprogram(const std::function<void()> &setup) { return Program(setup).wait(); }

int textfile(const std::string &text)
{
    FILE *f = tmpfile();
    fwrite(text.data(), 1, text.size(), f);
    fflush(f);
    // The duplicate keeps the file open past fclose, but shares its offset, hence the seek.
    const int fd = dup(fileno(f));
    fclose(f);
    lseek(fd, 0, SEEK_SET);
    return fd;
}

std::string readall(int fd)
{
    std::string r;
    lseek(fd, 0, SEEK_SET);
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        r.append(buf, static_cast<size_t>(n));
    return r;
}

std::string runscript(const std::string &input, Ran &ran)
{
    const int in = textfile(input);
    const int out = textfile("");
    ran = runprogram([&] {
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
    });
    const std::string r = readall(out);
    close(in);
    close(out);
    return r;
}

char procstate(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The name in parentheses may itself hold ") ", so the last one counts: "42 (a) b) S 1" gives
    // S.
    const size_t at = text.rfind(") ");
    return at == std::string::npos || at + 2 >= text.size() ? '?' : text[at + 2];
}

const char *fulldevice()
{
    // Made on the first call; a failure is kept too and not retried.
    static const std::string path = [] {
        char folder[] = "/tmp/turbocalc-dev-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return std::string();
        const std::string p = std::string(folder) + "/full";
        if (mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
            rmdir(folder);
            return std::string();
        }
        // Gone when the tests end: the device and its folder.
        static const std::string keep = p, dir = folder;
        atexit([] {
            unlink(keep.c_str());
            rmdir(dir.c_str());
        });
        return p;
    }();
    return path.empty() ? nullptr : path.c_str();
}

int sinkfd()
{
    char name[] = "/tmp/turbocalc-sink-XXXXXX";
    const int fd = mkstemp(name);
    if (fd != -1)
        unlink(name);
    return fd;
}
