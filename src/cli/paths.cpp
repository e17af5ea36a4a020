// The command line and the file system by UTF-8 names: on Windows through the UTF-16 calls.
#include "cli/paths.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>

#ifdef _WIN32
#include <windows.h> // before shellapi.h, which builds on it

#include <io.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

namespace cli {

#ifdef _WIN32

namespace {

std::wstring widen(const std::string &s)
{
    if (s.empty())
        return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
    return w;
}

std::string narrow(const wchar_t *w)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return std::string();
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, -1, &s[0], n, nullptr, nullptr);
    s.pop_back(); // the NUL the count took in
    return s;
}

} // namespace

std::wstring widename(const std::string &path) { return widen(path); }

std::string utf8name(const wchar_t *name) { return narrow(name); }

void utf8args(int &argc, char **&argv)
{
    int n = 0;
    wchar_t **w = CommandLineToArgvW(GetCommandLineW(), &n);
    if (w == nullptr)
        return; // the arguments as the C library gave them
    static std::vector<std::string> kept;
    static std::vector<char *> pointers;
    kept.clear();
    for (int i = 0; i < n; ++i)
        kept.push_back(narrow(w[i]));
    LocalFree(w);
    pointers.clear();
    for (std::string &s : kept)
        pointers.push_back(&s[0]);
    pointers.push_back(nullptr);
    argc = n;
    argv = pointers.data();
}

FILE *openfile(const std::string &path, const char *mode)
{
    return _wfopen(widen(path).c_str(), widen(mode).c_str());
}

int openfd(const std::string &path, int flags, int mode)
{
    return _wopen(widen(path).c_str(), flags, mode);
}

int statpath(const std::string &path, struct stat &st)
{
    return _wstat64(widen(path).c_str(), &st);
}

int renamepath(const std::string &from, const std::string &to)
{
    return _wrename(widen(from).c_str(), widen(to).c_str());
}

int removepath(const std::string &path) { return _wremove(widen(path).c_str()); }

bool listfolder(const std::string &path, std::vector<std::string> &names)
{
    _WDIR *d = _wopendir(widen(path).c_str());
    if (d == nullptr)
        return false;
    int err = 0;
    for (;;) {
        errno = 0;
        const _wdirent *de = _wreaddir(d);
        if (de == nullptr) {
            err = errno;
            break;
        }
        names.push_back(narrow(de->d_name));
    }
    _wclosedir(d);
    errno = err;
    return err == 0;
}

#else

// A folder's listing and a file's size are whole only with 64-bit offsets and inode numbers,
// which a 32-bit system gives when the build asks (CMakeLists.txt: _FILE_OFFSET_BITS=64).
static_assert(sizeof(off_t) >= 8 && sizeof(ino_t) >= 8, "build with -D_FILE_OFFSET_BITS=64");

void utf8args(int &, char **&) {}

FILE *openfile(const std::string &path, const char *mode) { return fopen(path.c_str(), mode); }

int openfd(const std::string &path, int flags, int mode) { return open(path.c_str(), flags, mode); }

int statpath(const std::string &path, struct stat &st) { return stat(path.c_str(), &st); }

int renamepath(const std::string &from, const std::string &to)
{
    return rename(from.c_str(), to.c_str());
}

int removepath(const std::string &path) { return remove(path.c_str()); }

bool listfolder(const std::string &path, std::vector<std::string> &names)
{
    DIR *d = opendir(path.c_str());
    if (d == nullptr)
        return false;
    int err = 0;
    for (;;) {
        errno = 0; // the end and a failure both give nullptr: errno tells them apart
        const dirent *de = readdir(d);
        if (de == nullptr) {
            err = errno;
            break;
        }
        names.emplace_back(de->d_name);
    }
    closedir(d);
    errno = err;
    return err == 0;
}

#endif

} // namespace cli
