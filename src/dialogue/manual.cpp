// turbocalc's manual page from its template and the command line's definitions (run by the
// build).
#include "cli/manual.h"
#include "dialogue/turbocalc.h"

int main(int argc, char **argv) { return cli::manualmain(usage(), {}, argc, argv); }
