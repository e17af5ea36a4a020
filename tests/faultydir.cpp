// A folder listing that fails where a test says: readdir (and readdir64, which readdir is with
// 64-bit file offsets) of the C library, interposed for the test program, hand over the first
// faultydir_entries entries and then fail with faultydir_errno, as a listing does whose folder
// was removed under it (ENOENT) or whose entries do not fit the build's types (EOVERFLOW).
// Unarmed (faultydir_entries below 0), every call goes to the C library. glibc only.
#include <cerrno>
#include <dlfcn.h>

#if defined(__GLIBC__)

struct dirent;
struct __dirstream; // glibc's DIR

namespace {

dirent *listed(__dirstream *d, const char *name);

} // namespace

extern "C" {
int faultydir_entries = -1;
int faultydir_errno = 0;
dirent *readdir(__dirstream *d) { return listed(d, "readdir"); }
dirent *readdir64(__dirstream *d) { return listed(d, "readdir64"); }
}

namespace {

dirent *listed(__dirstream *d, const char *name)
{
    if (faultydir_entries == 0) {
        errno = faultydir_errno;
        return nullptr;
    }
    if (faultydir_entries > 0)
        --faultydir_entries;
    using Readdir = dirent *(*)(__dirstream *);
    const auto real = reinterpret_cast<Readdir>(dlsym(RTLD_NEXT, name));
    return real(d);
}

} // namespace

#endif
