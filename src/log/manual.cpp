// turbocalc-log's manual page from its template and the options' definitions (run by the
// build).
#include "cli/manual.h"
#include "log/options.h"

int main(int argc, char **argv)
{
    options::Options o;
    return cli::manualmain(options::program(), options::definitions(o), argc, argv);
}
