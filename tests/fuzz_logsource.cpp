// libFuzzer target: the log's form found from arbitrary bytes and read through to its end, as
// turbocalc-log's reader takes it (every record, each column's note), whatever the form: CSV,
// the MLVLG binary log, the channel-block export. It must end, or fail with a message, without
// a crash, a hang, a leak or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "log/source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FILE *f = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (f == nullptr)
        return 0;
    try {
        std::unique_ptr<logread::Source> source = logread::open(f, "log");
        table::Record r;
        size_t records = 0, widest = 0;
        while (source->next(r)) {
            // As the reader does once it has a header: the rest split with its separator.
            if (++records == 1 && r.sep != 0)
                source->fix(r.sep);
            for (const std::string &cell : r.cells)
                (void)logread::missing(cell);
            widest = r.cells.size() > widest ? r.cells.size() : widest;
        }
        for (size_t k = 0; k < widest; ++k)
            (void)source->note(k);
        std::vector<std::string> warnings;
        source->ended(warnings);
    } catch (const logread::Bad &) {
    }
    fclose(f);
    return 0;
}
