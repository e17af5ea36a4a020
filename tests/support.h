// What the in-process tests share: the end of the run as an exception, and stdout captured.
#ifndef TESTS_SUPPORT_H
#define TESTS_SUPPORT_H

#include <functional>
#include <string>

// Thrown where the console would end the run: conend(endinput) makes it so.
struct Ended {
    int status;
};
[[noreturn]] void endinput(int status);

// What fn writes to standard output (fd 1, through stdio or not), and its end status if the
// run ended inside it (-1 when it returned).
std::string capture(const std::function<void()> &fn, int *status = nullptr);

#endif
