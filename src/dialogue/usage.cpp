// The calculator's command line as --help and the manual page show it.
#include "cli/cli.h"
#include "dialogue/turbocalc.h"

// Holds the one description of the command line that main parses against and the manual page is
// made from, so both show the same text. It is built on the first call, and every caller shares
// that object.
const cli::Program &usage()
{
    // Filled by position, so the order must match cli::Program's fields.
    static const cli::Program program = {
        "turbocalc",
        "[-h | --help | --version]",
        "Asks for eight operating values of a turbocharged piston engine and whether it\n"
        "is intercooled, then prints the air side's report: pressure, temperature,\n"
        "density and flow at the turbo inlet, the turbo outlet and the intake manifold,\n"
        "the mass flow, the compression ratio and the corrected flow. After the report,\n"
        "E changes one input and reports again; any other key quits. Replies are typed,\n"
        "or read one a line when standard input is a file: turbocalc < session.txt\n",
        "Exit status: 0 quit, 1 the input ended first, 2 a read or write failed, 64 a\n"
        "bad argument. More in turbocalc(1).\n",
        0,
        "argument",
        {}};
    return program;
}
