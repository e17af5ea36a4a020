// Runs the program with its standard streams set up by the test: what it wrote to stderr, how
// it ended and how much memory it took, as seen from outside.
#ifndef TESTS_PROCESS_H
#define TESTS_PROCESS_H

#include <functional>
#include <string>

struct Ran {
    int status = -1;   // the wait status
    std::string err;   // what it wrote to stderr
    long maxrsskb = 0; // its peak resident memory
};

// Forks; the child runs setup (which arranges stdin and stdout) and then the program.
Ran runprogram(const std::function<void()> &setup);

#endif
