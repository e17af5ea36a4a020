// turbocalc: the air side of a turbocharged piston engine, one report a pass.
#include <cstdint>
#include <cstdio>

#include "cli/cli.h"
#include "cli/paths.h"
#include "console/console.h"
#include "dialogue/turbocalc.h"

// The command line, before any dialogue. The calculator has no options of its own: --help and
// --version answer on stdout and end the run (0, or 2 when that cannot be written); anything
// else ends it with one line on stderr (64). It returns -1 when the dialogue is to run.
static int commandline(int argc, char **argv)
{
    const cli::Program &program = usage();
    const cli::Result r = cli::parse(program, {}, argc, argv);
    if (r.error)
        return cli::fail(program.name, r.error);
    if (!r.answer.empty())
        return cli::answer(program.name, r.answer);
    return -1;
}

int main(int argc, char **argv)
{
    cli::utf8args(argc, argv);
    const int status = commandline(argc, argv);
    if (status >= 0)
        return status;

    // The quantities have no value until the first pass asks for them.
    float tempin, presin, presout, presman, rpm, cid, voleff, compreff, compratio, tempout, tempman,
        sucvac;
    int16_t count = 1;
    char answ1 = 'e';
    char ch1 = 'n';

    while (answ1 == 'e' || answ1 == 'E') {
        clrscr();
        querys(tempin, presin, presout, presman, rpm, cid, voleff, compreff, compratio, tempout,
               tempman, sucvac, count, ch1);
        clrscr();
        answers(tempin, presin, presout, presman, rpm, cid, voleff, compreff, compratio, tempout,
                tempman);
        answ1 = static_cast<char>(askkey("\nWould you like to quit (Q) or Edit (E) the inputs?"));
        // Only "first pass or not" matters, so the counter stops short of wrapping to negative.
        if (count < INT16_MAX)
            count = static_cast<int16_t>(count + 1);
    }
    // The question and its key stay on the screen; the shell's prompt starts on the next line
    // (an Enter echoed only a carriage return, so without this the prompt would overwrite it).
    printf("\n");
    return 0;
}
