// libFuzzer target: the CSV reader on arbitrary bytes, as the sweep reads a table (its first
// record the header) and as the log reads one (each record a header candidate until one is
// fixed). It must end without a crash, a hang, a leak or a sanitizer report, and read the same
// records through a buffered stream (lines taken from its buffer) as through an unbuffered one
// (a byte at a time).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "table/table.h"

namespace {

// What was read, as one text; "" when no stream could be opened.
std::string readall(const uint8_t *data, size_t size, bool search, bool buffered)
{
    FILE *f = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (f == nullptr)
        return "";
    if (!buffered)
        setvbuf(f, nullptr, _IONBF, 0);
    std::string out = "read";
    table::Reader reader(f);
    if (search)
        reader.search();
    table::Record r;
    int records = 0;
    while (reader.next(r)) {
        out += std::to_string(r.line) + ' ' + std::to_string(r.toolong) + (r.open ? "o" : "c") +
               r.raw + '\0' + r.sep;
        for (const std::string &cell : r.cells)
            out += cell + '\0';
        out += '\n';
        if (search && ++records == 3)
            reader.fix(r.sep == 0 ? ',' : r.sep);
        if (!r.raw.empty())
            table::Reader::split(r.raw, ';', r);
        for (const std::string &cell : r.cells) {
            double v = 0;
            (void)table::number(cell, reader.decimal(), v);
            (void)table::utf8(cell);
            (void)table::name(cell);
        }
    }
    fclose(f);
    return out;
}

void compare(const uint8_t *data, size_t size, bool search)
{
    const std::string buffered = readall(data, size, search, true);
    const std::string bytewise = readall(data, size, search, false);
    if (!buffered.empty() && !bytewise.empty() && buffered != bytewise)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    compare(data, size, false);
    compare(data, size, true);
    return 0;
}
