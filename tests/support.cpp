// What the in-process tests share: the run's end as an exception, and stdout captured.
#include "support.h"

#include <cstdio>

#include <unistd.h>

void endinput(int status) { throw Ended{status}; }

std::string capture(const std::function<void()> &fn, int *status)
{
    fflush(stdout);
    FILE *file = tmpfile();
    const int saved = dup(STDOUT_FILENO);
    dup2(fileno(file), STDOUT_FILENO);
    int st = -1;
    try {
        fn();
    } catch (const Ended &e) {
        st = e.status;
    }
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string text;
    rewind(file);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, file)) > 0)
        text.append(buf, n);
    fclose(file);
    if (status)
        *status = st;
    else if (st != -1)
        throw Ended{st}; // a run that was not meant to end did: the test fails on it
    return text;
}
