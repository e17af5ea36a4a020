// libFuzzer target: the whole dialogue on arbitrary bytes as its scripted input. It must end
// (at a quit key or the end of the bytes) without a crash, a hang or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "console/console.h"
#include "dialogue/turbocalc.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        if (!freopen("/dev/null", "w", stdout))
            return false;
        conend(endinput);
        return true;
    }();
    (void)ready;
    coninput(reinterpret_cast<const char *>(data), size);
    try {
        char name[] = "turbocalc";
        char *argv[] = {name, nullptr};
        turbocalc_main(1, argv);
    } catch (const Ended &) {
    }
    return 0;
}
