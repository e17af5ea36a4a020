// The MLVLG binary log of open-source ECUs, versions 1 and 2: its field table made the header
// and the units row, each data block's record a row, every value (raw + transform) x scale.
#ifndef TURBOCALC_LOG_MLVLG_H
#define TURBOCALC_LOG_MLVLG_H

#include <cstdio>
#include <memory>
#include <string>

#include "log/source.h"

namespace mlvlg {

// The log in, its signature ("MLVLG" and a NUL) read already. A header this reader cannot
// follow is a Bad. Of the data blocks, a record whose checksum is wrong is passed over, and so
// is a last block cut short by the end of the file: both are counted and told at the end. A
// block of a type neither a record nor a marker is a Bad (the blocks after it cannot be found).
std::unique_ptr<logread::Source> open(FILE *in, const std::string &name);

} // namespace mlvlg

#endif
