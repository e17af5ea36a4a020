#include "process.h"

#include <cstdio>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

Ran runprogram(const std::function<void()> &setup)
{
    FILE *err = tmpfile();
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fileno(err), STDERR_FILENO);
        setup();
        execl(TURBOCALC_BIN, TURBOCALC_BIN, static_cast<char *>(nullptr));
        _exit(127);
    }
    Ran r;
    struct rusage use = {};
    wait4(pid, &r.status, 0, &use);
    r.maxrsskb = use.ru_maxrss;
    rewind(err);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, err)) > 0)
        r.err.append(buf, n);
    fclose(err);
    return r;
}
