// The run's files: the scratch file the result is held in, the table's file opened, the charts'
// files opened beside their places, and the result copied out when all has gone through.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include "cli/files.h"
#include "sweep/sweep.h"

namespace sweep {

std::string reason(int err) { return err ? std::string(": ") + strerror(err) : std::string(); }

bool fail(cli::Error &f, int status, const std::string &message)
{
    f = {status, message};
    return false;
}

FILE *scratch()
{
#ifdef _WIN32
    // tmpfile() here makes its file at the root of the drive, where users may not write.
    wchar_t dir[MAX_PATH + 1], name[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, dir);
    if (n == 0 || n > MAX_PATH || GetTempFileNameW(dir, L"tcs", 0, name) == 0)
        return nullptr;
    return _wfopen(name, L"w+bTD");
#else
    return tmpfile();
#endif
}

bool openinput(const std::string &input, Input &in, cli::Error &f)
{
    const bool named = !input.empty() && input != "-";
    in.unreadable = named ? input + ": cannot be read" : "standard input cannot be read";
    in.name = named ? input : "standard input";
    if (named) {
        in.file = fopen(input.c_str(), "rb");
        if (in.file == nullptr)
            return fail(f, 2, in.unreadable + reason(errno));
    } else {
#ifdef _WIN32
        _setmode(_fileno(stdin), _O_BINARY);
#endif
        in.file = stdin;
    }
    struct stat st {};
    if (fstat(fileno(in.file), &st) != 0 || S_ISDIR(st.st_mode))
        return fail(f, 2, in.unreadable);
    return true;
}

bool openchartfiles(const Settings &s, cli::Replacement &svgfile, cli::Replacement &rpmfile,
                    cli::Error &f)
{
    const auto open = [&f](cli::Replacement &file, const std::string &path) {
        struct stat st {};
        const bool there = stat(path.c_str(), &st) == 0;
        if (there && S_ISDIR(st.st_mode))
            return fail(f, 2, cli::cannotwrite(path, EISDIR));
        // A file that is there must take writing (opened to append, it stays as it is).
        FILE *file0 = there ? fopen(path.c_str(), "ab") : nullptr;
        if (there && file0 == nullptr)
            return fail(f, 2, cli::cannotwrite(path, errno));
        if (file0 != nullptr)
            fclose(file0);
        return !(f = file.open(path));
    };
    return (!s.drawing || s.svg == "-" || open(svgfile, s.svg)) &&
           (!s.rpmdrawing || s.svgrpm == "-" || open(rpmfile, s.svgrpm));
}

bool copyout(FILE *out, const Settings &s, cli::Error &f)
{
    cli::Replacement file;
    if (!s.output.empty() && (f = file.open(s.output)))
        return false;
    FILE *const csv = s.output.empty() ? stdout : file.file();
    rewind(out);
    char buf[65536];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, out)) > 0)
        if (fwrite(buf, 1, n, csv) != n)
            break;
    if (ferror(out)) {
        file.discard();
        return fail(f, 2, "cannot read a scratch file");
    }
    if (!s.output.empty() && (f = file.commit()))
        return false;
    if (fflush(stdout) != 0 || ferror(stdout))
        return fail(f, 2, "standard output cannot be written" + reason(errno));
    return true;
}

} // namespace sweep
