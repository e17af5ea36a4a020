// A table as spreadsheets and loggers write it: CSV with quoted cells, CR LF or LF line ends, a
// UTF-8 byte-order mark, UTF-16 with its byte-order mark (read as UTF-8), "#" comment lines, the
// ";" with decimal commas of comma-decimal locales, and tab-separated text.
#ifndef TURBOCALC_TABLE_TABLE_H
#define TURBOCALC_TABLE_TABLE_H

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace table {

constexpr size_t kLongest = 4096; // a cell this long or longer is a bad cell

// One record of the table: its cells, blanks around them and quotes taken off.
struct Record {
    std::vector<std::string> cells;
    long line = 0;     // the line it starts on, counting from 1
    int toolong = -1;  // the first cell of kLongest bytes or more (its text is cut), or -1
    bool open = false; // it ends inside a quoted cell (the input ended first)
    // Read as a header candidate (Reader::search): the line as written, and the separator it
    // suggests.
    std::string raw;
    char sep = 0;
};

// Reads records one at a time from a stream, never holding more than one.
class Reader {
  public:
    explicit Reader(FILE *in) : in_(in) {}
    // A reader whose input begins with ahead, bytes already taken from in (to learn its form),
    // then goes on with in.
    Reader(FILE *in, std::string ahead) : in_(in), ahead_(std::move(ahead)) {}
    // The next record that is neither blank, nor a comment, nor of empty cells only; false at
    // the end of the input. The first record is the header: a ";" in it (outside quotes) makes
    // ";" the separator of the whole table and "," its decimal mark; tabs and no comma in it
    // make a tab the separator.
    bool next(Record &r);
    // From now on every record is read as a header candidate (its raw text and separator kept),
    // until fix() names the table's separator: for a log whose header is below a preamble.
    void search() { search_ = true; }
    void fix(char sep)
    {
        sep_ = sep;
        search_ = false;
    }
    char separator() const { return sep_; }
    char decimal() const { return sep_ == ';' ? ',' : '.'; }
    bool failed() const { return ferror(in_) != 0; } // a read error ended the input

    // A candidate's raw text split again with the separator sep.
    static void split(const std::string &raw, char sep, Record &r);

  private:
    bool quick(Record &r);
    void header(Record &r);
    bool headerquote(std::string &text);
    int get();
    int raw();
    int byte();
    int utf16();
    void unget(int c);
    void skipline(int c);
    void endline(int c);
    FILE *in_;
    std::string ahead_; // read before the reader was made: given first
    size_t atahead_ = 0;
    int back_[4] = {};
    int nback_ = 0;
    char sep_ = 0; // 0 until the header is read
    long line_ = 1;
    bool started_ = false;
    bool search_ = false;
    int wide_ = 0;         // 0 for bytes, 1 for UTF-16 little-endian, 2 big-endian
    unsigned char out_[4]; // a UTF-16 character's UTF-8 bytes not yet given
    int nout_ = 0, atout_ = 0;
    static constexpr long kNoUnit = -3;
    long held_ = kNoUnit; // a code unit read after a lone high surrogate, given next
};

// Whether a record's cells are all empty (and it is neither open nor cut).
bool empty(const Record &r);

// The text as UTF-8: itself when it is valid UTF-8, else its bytes read as Windows-1252 (as a
// logger on Windows writes a header: "\xb0C").
std::string utf8(const std::string &text);

// The cell with the blanks (spaces and tabs) at either end taken off.
std::string trim(const std::string &cell);

// A header name as it is matched: lower case, blanks taken off.
std::string name(const std::string &cell);

// Whether a cell is a plain decimal number ([+-] digits [. digits] [e [+-] digits]) with the
// given decimal mark, and its value. No hex, no inf or nan, no blanks inside. With single, also
// the float nearest the decimal, as strtof reads the digits (not the double's nearest float:
// the two differ when the double lies halfway between two floats).
bool number(const std::string &cell, char decimal, double &value, float *single = nullptr);

// The cell as the calculator reads a number: the decimal mark made a point.
std::string reply(const std::string &cell, char decimal);

} // namespace table

#endif
