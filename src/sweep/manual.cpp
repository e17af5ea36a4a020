// turbocalc-sweep's manual page from its template and the options' definitions (run by the
// build).
#include "cli/manual.h"
#include "sweep/settings.h"

int main(int argc, char **argv)
{
    sweep::Settings s;
    return cli::manualmain(sweep::program(), sweep::options(s), argc, argv);
}
