// What the map's files and names share: matching names, numbers in cells, messages.
#ifndef TURBOCALC_MAP_TEXT_H
#define TURBOCALC_MAP_TEXT_H

#include <string>

#include "map/map.h"

namespace map {
namespace text {

// Lower case, every blank taken out: how names are matched.
std::string squeeze(const std::string &s);
// Blanks (and a CR) off both ends.
std::string trim(const std::string &s);
// Whether s ends (starts) with tail (head); rest is what is left.
bool endswith(const std::string &s, const char *tail, std::string &rest);
bool startswith(const std::string &s, const char *head, std::string &rest);
// A table cell's number (digits, its decimal mark, an exponent) that is finite.
bool cellnumber(const std::string &cell, char decimal, double &v);
// The same with a point: a number in a name, an option or the calculator's output.
bool plain(const std::string &s, double &v);
// A fraction in percent, to a billionth of a percent (0.6 is 60, not 60.00000000000001).
double percent(double fraction);
const char *kindname(Kind k);
// A text that starts with a UTF-16 byte-order mark (either byte order) as UTF-8, a lone half of
// a surrogate pair or an odd last byte as U+FFFD; false, and out untouched, without the mark.
bool fromutf16(const std::string &in, std::string &out);
// Sets e and returns false.
bool fail(cli::Error &e, int status, const std::string &message);
std::string quoted(const std::string &s);

} // namespace text
} // namespace map

#endif
