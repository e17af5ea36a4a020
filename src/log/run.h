// Datalogs turned into a turbocalc-sweep table: the logs read, their pulls binned, each bin's
// volumetric efficiency worked out in the calculator's frame.
#ifndef TURBOCALC_LOG_RUN_H
#define TURBOCALC_LOG_RUN_H

#include <cstdio>
#include <string>
#include <vector>

#include "log/options.h"

namespace logrun {

struct Result {
    int status = 0;                    // 0; 1 a bad log; 2 a log could not be read
    std::string table;                 // the table, when status is 0
    std::vector<std::string> notes;    // what stderr is told of the columns chosen, and why
    std::vector<std::string> warnings; // what stderr is to be told even so
    std::string error;                 // why, when status is not 0
};

// A log to read: its stream, and what the comment line and the messages call it.
struct Input {
    FILE *in;
    std::string name;
};

// Reads the logs in turn, their pulls into the same bins, and makes the table. Nothing is
// written anywhere: the caller writes the result.
Result run(const options::Options &o, const std::vector<Input> &logs);
// One log.
Result run(const options::Options &o, FILE *in, const std::string &name);

} // namespace logrun

#endif
