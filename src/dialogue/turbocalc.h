// The calculator's logic: the input dialogue of one pass and the report, and the whole run as a
// function.
#ifndef TURBOCALC_DIALOGUE_TURBOCALC_H
#define TURBOCALC_DIALOGUE_TURBOCALC_H

#include <cstdint>

// Asks the inputs of one pass (all of them on the first pass, the line chosen from the edit list
// on a later one), derives the compressor state and settles the manifold temperature.
void querys(float &ptempin, float &ppresin, float &ppresout, float &ppresman, float &prpm,
            float &pcid, float &pvoleff, float &pcompreff, float &pcompratio, float &ptempout,
            float &ptempman, float &psucvac, int16_t &pcount, char &pch1);

// Computes the densities, flows and corrected flow of the current quantities and prints the
// report. Keeps nothing.
void answers(float tempin, float presin, float presout, float presman, float rpm, float cid,
             float voleff, float compreff, float compratio, float tempout, float tempman);

// The whole run (the program's main, built under this name as the turbocalc_calcmain library),
// for a program that runs the calculator's dialogue in its own process with the replies and the
// output in memory (console.h): call it with argc 1, and it runs the dialogue as `turbocalc`
// does. Its return is the run's status.
int turbocalc_main(int argc, char **argv);

// The calculator's command line as --help and its manual page show it: it has no options of
// its own, only --help and --version.
namespace cli {
struct Program;
}
const cli::Program &usage();

#endif
