// The map's file forms, each read from records already split: what read.cpp hands each one.
#ifndef TURBOCALC_MAP_FORMS_H
#define TURBOCALC_MAP_FORMS_H

#include <string>
#include <vector>

#include "map/map.h"

namespace map {

// One record of a file: its cells, blanks around them and quotes taken off.
struct Record {
    std::vector<std::string> cells;
    long line = 0; // the line it starts on, counting from 1
};

// A file's records as spreadsheets write them: a UTF-8 byte-order mark passed over, quoted
// cells, "\n", "\r\n" or a lone "\r" at the ends, blank, "#" and "%" lines passed over; a ";" in
// the first record makes ";" the separator and "," the decimal mark, tabs and no comma in it a
// tab the separator. Empty cells at a record's end are dropped.
struct Records {
    std::string path;
    std::vector<Record> all;
    char decimal = '.';
};

// False with e (status 1) for a cell of table::kLongest characters or more.
bool split(const std::string &path, const std::string &text, Records &out, cli::Error &e);

// "PATH, line N".
std::string at(const std::string &path, long line);

// A dataset's name read into l (kind, value, part, tip); false with e naming where.
bool named(const std::string &name, const std::string &where, Line &l, cli::Error &e);
// Whether l has points enough for its kind; false with e.
bool enough(const Line &l, cli::Error &e);

// The forms. Each adds its datasets to m; false with e.
bool longform(const Records &rs, Map &m, cli::Error &e); // kind,label,flow,ratio[,eff]
bool exportall(const Records &rs, Map &m, cli::Error &e);
bool single(const Records &rs, Map &m, cli::Error &e);
// Three or four columns of flow, ratio and a speed (rpm or tip) or an efficiency, with a header
// or without; false with status 1 and want set to "" when rs is no such file.
bool columns(const Records &rs, Map &m, cli::Error &e, bool &form);
// The SAE-style text map: a name line, two numbers, rows of rpm, flow, ratio and efficiency,
// and a "Surge Line" section of rpm, flow and ratio; form false when text is not one.
bool saetext(const std::string &path, const std::string &text, Map &m, cli::Error &e, bool &form);
// "# map-unit:" and "# map-ref:" lines.
bool declarations(const std::string &path, const std::string &text, Map &m, cli::Error &e);

} // namespace map

#endif
