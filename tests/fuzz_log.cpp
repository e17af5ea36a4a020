// libFuzzer target: turbocalc-log's reading and binning on arbitrary bytes as the log, with one
// of a few command lines (the first byte picks it): named columns, units from the log, the two
// presets, a site and the engine's own pressures, and the names of the MLVLG, .msl and
// channel-block seeds (whose form is found from the bytes after the first). It must end with a
// table or a message, without a crash, a hang, a leak or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "log/options.h"
#include "log/run.h"

namespace {

const std::vector<std::vector<std::string>> kLines = {
    {"--rpm", "RPM", "--manifold", "MAP:kpa", "--iat", "IAT:C", "--maf", "MAF:g/s", "--cid", "100",
     "--tempin", "80", "--min-rows", "1"},
    {"--rpm",      "rpm",    "--manifold", "map",     "--iat",     "iat",     "--maf",
     "maf",        "--baro", "baro",       "--boost", "boost",     "--inlet", "inlet",
     "--throttle", "tps",    "--litres",   "2",       "--ambient", "amb",     "--no-intercooler",
     "--min-rows", "1",      "--noise",    "0"},
    {"--logger", "me7", "--litres", "1.8", "--tempin", "77", "--min-rows", "1"},
    {"--logger", "ds1", "--cid", "109", "--min-rows", "1", "--bin", "100"},
    {"--rpm", "nmot", "--manifold", "MAP:psig", "--iat", "IAT:F", "--maf", "MAF:lb/min", "--cid",
     "1", "--tempin", "1", "--header-line", "2", "--min-rows", "1"},
    // The names of the MLVLG and .msl seeds (tests/logforms.py --seeds), units from the log.
    {"--rpm", "RPM", "--throttle", "TPS", "--manifold", "MAP", "--iat", "IAT", "--maf", "MAF",
     "--baro", "Baro Pressure", "--litres", "2", "--tempin", "77", "--min-rows", "1"},
    // The channel-block seed's.
    {"--rpm", "Engine Speed", "--throttle", "Throttle", "--manifold", "Manifold Pressure", "--iat",
     "Intake Air Temp", "--maf", "Mass Air Flow", "--baro", "Barometer", "--litres", "2",
     "--tempin", "77", "--min-rows", "1"},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    std::vector<std::string> args = {"turbocalc-log"};
    const std::vector<std::string> &line = kLines[data[0] % kLines.size()];
    args.insert(args.end(), line.begin(), line.end());
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    options::Options o;
    if (options::parse(static_cast<int>(args.size()), argv.data(), o).error)
        __builtin_trap(); // the command lines above are all good
    FILE *f = fmemopen(const_cast<uint8_t *>(data + 1), size - 1, "rb");
    if (f == nullptr)
        return 0;
    const logrun::Result r = logrun::run(o, f, "log.csv");
    fclose(f);
    (void)r;
    return 0;
}
