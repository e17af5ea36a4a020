// The command line and the file system by UTF-8 names, on every system. On POSIX a name is the
// bytes it is; on Windows the command line is taken as the UTF-16 it is (whatever the console's
// code page) and turned into UTF-8 for the rest of the program, and each file is opened by its
// UTF-16 name, so that `Zugmessung ÄÖü.csv` is that file everywhere. Every program's file
// opening goes through these calls.
#ifndef TURBOCALC_CLI_PATHS_H
#define TURBOCALC_CLI_PATHS_H

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace cli {

// At the top of main: on Windows, argc and argv become the command line's own arguments in
// UTF-8 (kept for the whole run); elsewhere they stay as they are.
void utf8args(int &argc, char **&argv);

FILE *openfile(const std::string &path, const char *mode);    // fopen's
int openfd(const std::string &path, int flags, int mode = 0); // open's (_open's on Windows)
int statpath(const std::string &path, struct stat &st);       // stat's: 0, or -1 with errno
int renamepath(const std::string &from, const std::string &to);
int removepath(const std::string &path);
// The names in a folder, "." and ".." among them, in the order the system lists them. False,
// with errno, when the folder cannot be opened or its listing fails part way (a folder removed
// while it is listed, an entry whose numbers the build's types cannot hold): a listing cut
// short is never taken for the whole.
bool listfolder(const std::string &path, std::vector<std::string> &names);
#ifdef _WIN32
std::wstring widename(const std::string &path); // the UTF-16 name, for the other calls
std::string utf8name(const wchar_t *name);      // and back
#endif

} // namespace cli

#endif
