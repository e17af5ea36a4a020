// A scan of the map to lay under the chart: read whole, told by its first bytes.
#include "chart/chart.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "cli/paths.h"

namespace chart {

// Reads the whole file into image.bytes and only then sets image.mime from its signature, whatever
// the path's ending says. The bytes are replaced before the type is known, so after false the
// image may hold new bytes beside its former mime: use it only after true.
bool load(const std::string &path, Image &image, std::string &why)
{
    struct stat st {};
    if (cli::statpath(path, st) == 0 && S_ISDIR(st.st_mode)) {
        why = path + ": cannot be read: it is a folder";
        return false;
    }
    FILE *f = cli::openfile(path, "rb");
    if (!f) {
        why = path + ": cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    image.bytes.clear();
    char b[65536];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, f)) > 0)
        image.bytes.append(b, n);
    // fread gives 0 at an error as at the end, so only ferror, asked before the close, tells a
    // cut-off read from a whole one.
    const bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) {
        why = path + ": cannot be read";
        return false;
    }
    // A file shorter than the signature, even an empty one, compares unequal and falls through to
    // the refusal.
    if (image.bytes.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) == 0) {
        image.mime = "image/png";
    } else if (image.bytes.compare(0, 3, "\xFF\xD8\xFF", 3) == 0) {
        image.mime = "image/jpeg";
    } else {
        why = path + ": not a PNG or JPEG image";
        return false;
    }
    return true;
}

} // namespace chart
