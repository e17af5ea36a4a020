// A table as spreadsheets write it: CSV with quoted cells, CR LF or LF line ends, a UTF-8
// byte-order mark, "#" comment lines, and the ";" with decimal commas of comma-decimal locales.
#ifndef SWEEP_TABLE_H
#define SWEEP_TABLE_H

#include <cstdio>
#include <string>
#include <vector>

namespace table {

constexpr size_t kLongest = 4096; // a cell this long or longer is a bad cell

// One record of the table: its cells, blanks around them and quotes taken off.
struct Record {
    std::vector<std::string> cells;
    long line = 0;     // the line it starts on, counting from 1
    int toolong = -1;  // the first cell of kLongest bytes or more (its text is cut), or -1
    bool open = false; // it ends inside a quoted cell (the input ended first)
};

// Reads records one at a time from a stream, never holding more than one.
class Reader {
  public:
    explicit Reader(FILE *in) : in_(in) {}
    // The next record that is neither blank nor a comment; false at the end of the input. The
    // first record is the header: a ";" in it (outside quotes) makes ";" the separator of the
    // whole table and "," its decimal mark.
    bool next(Record &r);
    char separator() const { return sep_; }
    char decimal() const { return sep_ == ';' ? ',' : '.'; }
    bool failed() const { return ferror(in_) != 0; } // a read error ended the input

  private:
    int get();
    void unget(int c);
    void skipline(int c);
    void endline(int c);
    FILE *in_;
    int back_[4] = {};
    int nback_ = 0;
    char sep_ = 0; // 0 until the header is read
    long line_ = 1;
    bool started_ = false;
};

// A header name as it is matched: lower case, blanks taken off.
std::string name(const std::string &cell);

// Whether a cell is a plain decimal number ([+-] digits [. digits] [e [+-] digits]) with the
// given decimal mark, and its value. No hex, no inf or nan, no blanks inside.
bool number(const std::string &cell, char decimal, double &value);

// The cell as the calculator reads a number: the decimal mark made a point.
std::string reply(const std::string &cell, char decimal);

// A figure for an output cell: any finite double in full (up to 309 digits before the point) to
// the given decimals, with no minus on a figure that rounds to zero.
std::string fixed(double v, int decimals);

} // namespace table

#endif
