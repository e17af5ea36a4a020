// One log read as a logger writes it: its header found under a preamble, the rows of units and
// long names below it passed over, each named column found and its unit settled, and its data
// rows given a row at a time in the calculator's units.
#ifndef TURBOCALC_LOG_READER_H
#define TURBOCALC_LOG_READER_H

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "log/options.h"
#include "log/source.h"
#include "table/table.h"
#include "units/units.h"

namespace logread {

// The quantities the options name columns for.
enum Quantity { kRpm, kMap, kMaf, kIat, kBoost, kInlet, kBaro, kAmbient, kThrottle, kQuantities };

// The option's column for a quantity.
const options::Column &column(const options::Options &o, Quantity q);

// A data row's values: speed in rpm, pressures absolute in psia (a gauge reading made absolute
// with the row's own barometer, or 14.7 psia without one), temperatures in deg F, the mass
// flow in lb/min, the throttle in percent.
struct Sample {
    double v[kQuantities] = {};
};

// The rows below a candidate header up to the first with a number, as the header's separator
// splits them: its units and long names.
struct Block {
    std::vector<const table::Record *> rows;
    std::deque<table::Record> split; // rows split again with another separator than their own
};

// The header is looked for in this many lines at most.
constexpr long kHeaderLines = 200;

class Log {
  public:
    // Reads up to the header and settles the columns; a Bad when it cannot. What stderr is to
    // be told of the units is added to warnings.
    Log(const options::Options &o, FILE *in, std::string name, std::vector<std::string> &warnings);
    // The next data row without a blank or missing cell (missing()) in a column read; false at
    // the end of the log. A cell that is no number is a Bad naming its row and column.
    bool next(Sample &s);

    const std::string &name() const { return name_; }
    std::string form() const { return source_->form(); } // "" for CSV
    long headerline() const { return headerline_; }      // the header's line, from 1
    long between() const { return between_; }            // rows passed over below the header
    long rows() const { return rows_; }                  // data rows read
    long blanks() const { return blanks_; } // data rows dropped for a blank or missing cell
    units::Unit unit(Quantity q) const { return unit_[q]; }

  private:
    bool pull();
    void find(std::vector<std::string> &warnings);
    Block block();
    bool holds(const Block &rows, std::vector<size_t> (&fits)[kQuantities], size_t &found,
               std::string &missing) const;
    void settle(const Block &rows, const std::vector<size_t> (&fits)[kQuantities],
                std::vector<std::string> &warnings);
    void convert(const double (&v)[kQuantities], Sample &s) const;
    bool record(table::Record &r);

    const options::Options *o_;
    std::string name_;
    std::unique_ptr<Source> source_; // the records, whatever the log's form
    std::vector<std::string> *warnings_;
    std::deque<table::Record> held_; // read while the header was looked for, not yet given
    size_t heldbytes_ = 0;
    bool ended_ = false;
    bool data_ = false; // the first data row has been read
    size_t index_[kQuantities] = {};
    units::Unit unit_[kQuantities];
    long headerline_ = 0, between_ = 0, rows_ = 0, blanks_ = 0;
};

// Text from the log or the command line as a message shows it: control bytes made "?", and
// cut short when long.
std::string shown(const std::string &s, size_t most = 40);

} // namespace logread

#endif
