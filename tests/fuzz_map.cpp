// libFuzzer target: the map reader on arbitrary bytes, in every form, then the map finished,
// points placed on it, and the map saved in the long form and read back. It must end without a
// crash, a hang or a sanitizer report, and a map it took must read back from its saved form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "map/map.h"

namespace {

// The names a file is read under: the form comes from the bytes, but a single dataset is
// named by its file.
const char *const kNames[] = {"fuzz.csv", "surge limit.csv", "120000.csv", "0.72 top.csv",
                              "315 m-s.txt"};

void one(const std::string &name, const std::string &text, double wheel,
         const std::vector<std::string> &columns = {})
{
    map::Map m;
    cli::Error e;
    m.wheel = wheel; // as the command line gives them, before the file is read
    m.columns = columns;
    if (!map::readtext(name, text, m, e))
        return;
    if (!map::finish(m, e))
        return;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            map::place(m, m.flowspan * i / 3, 1 + m.ratiospan * j / 3);
    map::Axis a;
    a.unit = map::Unit::kgs;
    if (!map::reference("298K,100kPa", a.ref))
        std::abort();
    map::Map back;
    if (!map::readtext("saved.csv", map::longform(m, a), back, e) || !map::finish(back, e))
        std::abort(); // a map that was taken must read back from its saved form
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    for (const char *name : kNames)
        one(name, text, 0);
    one("fuzz.csv", text, 50);
    one("fuzz.csv", text, 50, {"ratio", "flow", "tip"});
    one("fuzz.csv", text, 0, {"eff", "flow", "speed", "ratio"});
    return 0;
}
