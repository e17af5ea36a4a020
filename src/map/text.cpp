// What the map's files and names share: matching names, numbers in cells, messages.
#include "map/text.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "table/table.h"

namespace map {
namespace text {

std::string squeeze(const std::string &s)
{
    std::string t;
    for (char c : s) {
        if (c == ' ' || c == '\t')
            continue;
        t.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return t;
}

std::string trim(const std::string &s)
{
    size_t from = 0, to = s.size();
    while (from < to && (s[from] == ' ' || s[from] == '\t'))
        ++from;
    while (to > from && (s[to - 1] == ' ' || s[to - 1] == '\t' || s[to - 1] == '\r'))
        --to;
    return s.substr(from, to - from);
}

bool endswith(const std::string &s, const char *tail, std::string &rest)
{
    const size_t n = std::strlen(tail);
    if (s.size() < n || s.compare(s.size() - n, n, tail) != 0)
        return false;
    rest = s.substr(0, s.size() - n);
    return true;
}

bool startswith(const std::string &s, const char *head, std::string &rest)
{
    const size_t n = std::strlen(head);
    if (s.compare(0, n, head) != 0)
        return false;
    rest = s.substr(n);
    return true;
}

bool cellnumber(const std::string &cell, char decimal, double &v)
{
    return table::number(cell, decimal, v) && std::isfinite(v);
}

bool plain(const std::string &s, double &v) { return cellnumber(s, '.', v); }

double percent(double fraction) { return std::round(fraction * 100 * 1e9) / 1e9; }

const char *kindname(Kind k)
{
    switch (k) {
    case Kind::surge:
        return "surge";
    case Kind::choke:
        return "choke";
    case Kind::speed:
        return "speed";
    case Kind::island:
        return "island";
    }
    return "";
}

bool fail(cli::Error &e, int status, const std::string &message)
{
    e.status = status;
    e.message = message;
    return false;
}

std::string quoted(const std::string &s) { return "\"" + s + "\""; }

} // namespace text
} // namespace map
