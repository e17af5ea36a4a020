// libFuzzer target: the CSV reader on arbitrary bytes, as the sweep reads a table (its first
// record the header) and as the log reads one (each record a header candidate until one is
// fixed). It must end without a crash, a hang, a leak or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "table/table.h"

namespace {

void readall(const uint8_t *data, size_t size, bool search)
{
    FILE *f = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (f == nullptr)
        return;
    table::Reader reader(f);
    if (search)
        reader.search();
    table::Record r;
    int records = 0;
    while (reader.next(r)) {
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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    readall(data, size, false);
    readall(data, size, true);
    return 0;
}
